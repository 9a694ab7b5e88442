// The SDL2 and SDL2_mixer entry points of the audio back end, loaded at the first use of the
// SDL2_mixer backend: runs with the recording backend (headless, tests) never load either.
#ifndef __SDL_MIXER_API_H__
#define __SDL_MIXER_API_H__

#include <SDL.h>
#include <SDL_mixer.h>

namespace CocosDenshion {

#define BM_SDL_AUDIO_FUNCTIONS(X) \
    X(SDL_InitSubSystem)          \
    X(SDL_QuitSubSystem)          \
    X(SDL_GetError)

#define BM_MIXER_FUNCTIONS(X) \
    X(Mix_Init)               \
    X(Mix_Quit)               \
    X(Mix_OpenAudio)          \
    X(Mix_CloseAudio)         \
    X(Mix_AllocateChannels)   \
    X(Mix_LoadWAV)            \
    X(Mix_LoadMUS)            \
    X(Mix_FreeChunk)          \
    X(Mix_FreeMusic)          \
    X(Mix_GetChunk)           \
    X(Mix_PlayChannel)        \
    X(Mix_PlayMusic)          \
    X(Mix_HaltChannel)        \
    X(Mix_HaltMusic)          \
    X(Mix_Pause)              \
    X(Mix_Resume)             \
    X(Mix_Playing)            \
    X(Mix_PauseMusic)         \
    X(Mix_ResumeMusic)        \
    X(Mix_RewindMusic)        \
    X(Mix_PausedMusic)        \
    X(Mix_PlayingMusic)       \
    X(Mix_SetPanning)         \
    X(Mix_Volume)             \
    X(Mix_VolumeMusic)

struct SdlMixerApi {
#define BM_DECLARE(name) decltype(&::name) name;
    BM_SDL_AUDIO_FUNCTIONS(BM_DECLARE)
    BM_MIXER_FUNCTIONS(BM_DECLARE)
#undef BM_DECLARE
};

// The table, loaded on the first call; null (logged) when a library or an entry point is
// missing, and the engine then keeps the recording backend.
const SdlMixerApi* sdlMixerApi();

}  // namespace CocosDenshion

#endif
