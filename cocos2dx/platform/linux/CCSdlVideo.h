// The SDL2 entry points of the windowed back end (the window, its GLES2 context, its events),
// loaded from libSDL2 at the first window: headless runs never load SDL2.
#ifndef __CC_SDL_VIDEO_H__
#define __CC_SDL_VIDEO_H__

#include <SDL.h>

#include "CCPlatformMacros.h"

NS_CC_BEGIN

#define CC_SDL_VIDEO_FUNCTIONS(X) \
    X(SDL_InitSubSystem)          \
    X(SDL_QuitSubSystem)          \
    X(SDL_GetError)               \
    X(SDL_GL_LoadLibrary)         \
    X(SDL_GL_SetAttribute)        \
    X(SDL_CreateWindow)           \
    X(SDL_DestroyWindow)          \
    X(SDL_GL_CreateContext)       \
    X(SDL_GL_DeleteContext)       \
    X(SDL_GL_MakeCurrent)         \
    X(SDL_GL_SetSwapInterval)     \
    X(SDL_GL_SwapWindow)          \
    X(SDL_PollEvent)              \
    X(SDL_GetModState)            \
    X(SDL_SetClipboardText)       \
    X(SDL_GetClipboardText)       \
    X(SDL_free)                   \
    X(SDL_DisableScreenSaver)     \
    X(SDL_EnableScreenSaver)

struct CCSdlVideo {
#define CC_SDL_DECLARE(name) decltype(&::name) name;
    CC_SDL_VIDEO_FUNCTIONS(CC_SDL_DECLARE)
#undef CC_SDL_DECLARE
};

// The table, loaded on the first call; null (logged once) when libSDL2 or one of its entry
// points is missing.
const CCSdlVideo* ccSdlVideo();
// The table when a window has loaded it already, else null: never loads libSDL2 itself.
const CCSdlVideo* ccSdlVideoIfLoaded();

NS_CC_END

#endif
