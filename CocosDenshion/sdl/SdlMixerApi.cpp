/*
 * Fills one function table from the SDL2 and SDL2_mixer shared libraries; a static initialiser
 * runs the lookup once, so later calls reuse its result, success or failure.
 */
#include "SdlMixerApi.h"

#include "CCDynamicLibrary.h"

namespace CocosDenshion {

const SdlMixerApi* sdlMixerApi() {
    static SdlMixerApi table;
    static const bool s_loaded = [] {
        void* sdl = cocos2d::CCDynamicLibrary::open("libSDL2-2.0.so.0");
        void* mixer = sdl ? cocos2d::CCDynamicLibrary::open("libSDL2_mixer-2.0.so.0") : nullptr;
        bool ok = mixer != nullptr;
// Once ok is false, && skips the remaining lookups.
#define BM_RESOLVE_SDL(name) ok = ok && CC_RESOLVE_SYMBOL(sdl, table, name);
#define BM_RESOLVE_MIXER(name) ok = ok && CC_RESOLVE_SYMBOL(mixer, table, name);
        BM_SDL_AUDIO_FUNCTIONS(BM_RESOLVE_SDL)
        BM_MIXER_FUNCTIONS(BM_RESOLVE_MIXER)
#undef BM_RESOLVE_SDL
#undef BM_RESOLVE_MIXER
        return ok;
    }();
    return s_loaded ? &table : nullptr;
}

}  // namespace CocosDenshion
