/*
 * Keeps the clipboard text and the screen-on setting in file-wide variables and also passes them
 * to SDL once a window has loaded it, so both work in headless runs too.
 */
#include "CCDevice.h"

#include "CCSdlVideo.h"

NS_CC_BEGIN

namespace {
std::string s_clipboard;
bool s_keepScreenOn = false;
}  // namespace

void CCDevice::setClipboardText(const std::string& text) {
    s_clipboard = text;
    if (const CCSdlVideo* sdl = ccSdlVideoIfLoaded()) {
        sdl->SDL_SetClipboardText(text.c_str());
    }
}

std::string CCDevice::clipboardText() {
    if (const CCSdlVideo* sdl = ccSdlVideoIfLoaded()) {
        char* text = sdl->SDL_GetClipboardText();
        std::string out = text ? text : "";
        // SDL hands over ownership of the text, so it is copied first and then freed with SDL's
        // own function.
        sdl->SDL_free(text);
        return out;
    }
    return s_clipboard;
}

void CCDevice::setKeepScreenOn(bool on) {
    s_keepScreenOn = on;
    if (const CCSdlVideo* sdl = ccSdlVideoIfLoaded()) {
        if (on) {
            sdl->SDL_DisableScreenSaver();
        } else {
            sdl->SDL_EnableScreenSaver();
        }
    }
}

bool CCDevice::isKeepScreenOn() {
    return s_keepScreenOn;
}

NS_CC_END
