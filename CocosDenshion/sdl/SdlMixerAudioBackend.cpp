/*
 * Turns audio engine calls into SDL2_mixer calls made through a table of loaded function pointers.
 * open() fetches the table and brings up the device before it creates an object, so the methods
 * use the table unchecked. Music keeps one loaded track, while an effect goes from its path to a
 * cached chunk, then to a mixer channel and an id for the caller. Two maps, id to channel and
 * channel to id, must agree before an id may control a channel, because the mixer reuses channels.
 */
#include "SdlMixerAudioBackend.h"

#include <algorithm>
#include <cmath>

#include "CCCommon.h"
#include "SdlMixerApi.h"
#include "SimpleAudioEngine.h"

namespace CocosDenshion {

namespace {
// Loaded at the first open; every backend object exists only after that succeeded.
const SdlMixerApi* s_api = nullptr;

// The float-to-int conversion is defined only for finite numbers in range; a NaN is silence.
int toMixerVolume(float volume) {
    // The negated test also catches NaN, whose comparisons are false.
    if (!(volume >= 0.0f))
        return 0;
    // Capping first keeps infinity out of the cast. Adding 0.5 rounds to nearest: 0.3 becomes 38.9
    // and so 38, 1.0 becomes 128.
    return static_cast<int>(std::min(volume, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}
}  // namespace

std::unique_ptr<SdlMixerAudioBackend> SdlMixerAudioBackend::open() {
    s_api = sdlMixerApi();
    if (!s_api) {
        cocos2d::CCLog("audio: SDL2_mixer is not available");
        return nullptr;
    }
    if (s_api->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        cocos2d::CCLog("audio: no audio subsystem (%s)", s_api->SDL_GetError());
        return nullptr;
    }
    s_api->Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // A failure here has to undo the earlier steps by hand, mixer first and then the subsystem,
    // since no object exists yet whose destructor would do it.
    if (s_api->Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        cocos2d::CCLog("audio: cannot open the audio device (%s)", s_api->SDL_GetError());
        s_api->Mix_Quit();
        s_api->SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    s_api->Mix_AllocateChannels(32);
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<SdlMixerAudioBackend>(new SdlMixerAudioBackend());
}

// Playback stops before the music and chunks it reads are freed; the last three calls then undo
// open() in reverse order.
SdlMixerAudioBackend::~SdlMixerAudioBackend() {
    s_api->Mix_HaltChannel(-1);
    s_api->Mix_HaltMusic();
    if (m_music) {
        s_api->Mix_FreeMusic(m_music);
    }
    for (auto& entry : m_chunks) {
        s_api->Mix_FreeChunk(entry.second);
    }
    s_api->Mix_CloseAudio();
    s_api->Mix_Quit();
    s_api->SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Loads the new file before dropping the old track, so a failed load leaves the current music
// loaded and playing. Asking for the loaded path again returns at once.
bool SdlMixerAudioBackend::loadMusic(const std::string& path) {
    if (m_music && m_musicPath == path) {
        return true;
    }
    std::string full = SimpleAudioEngine::resolvePath(path);
    Mix_Music* music = s_api->Mix_LoadMUS(full.c_str());
    if (!music) {
        cocos2d::CCLog("audio: cannot load music %s (%s)", path.c_str(), s_api->SDL_GetError());
        return false;
    }
    if (m_music) {
        s_api->Mix_HaltMusic();
        s_api->Mix_FreeMusic(m_music);
    }
    m_music = music;
    m_musicPath = path;
    return true;
}

void SdlMixerAudioBackend::preloadBackgroundMusic(const std::string& path) {
    loadMusic(path);
}

void SdlMixerAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    if (!loadMusic(path)) {
        return;
    }
    // For music the count is the number of plays, so 1 means once; -1 repeats until halted.
    s_api->Mix_PlayMusic(m_music, loop ? -1 : 1);
}

void SdlMixerAudioBackend::stopBackgroundMusic(bool releaseData) {
    s_api->Mix_HaltMusic();
    // Pointer and path are cleared together so that the next play loads the file again.
    if (releaseData && m_music) {
        s_api->Mix_FreeMusic(m_music);
        m_music = nullptr;
        m_musicPath.clear();
    }
}

void SdlMixerAudioBackend::pauseBackgroundMusic() {
    s_api->Mix_PauseMusic();
}
void SdlMixerAudioBackend::resumeBackgroundMusic() {
    s_api->Mix_ResumeMusic();
}

void SdlMixerAudioBackend::rewindBackgroundMusic() {
    if (m_music) {
        s_api->Mix_RewindMusic();
        // A track that has already ended has to be started again, here for a single pass.
        if (!s_api->Mix_PlayingMusic()) {
            s_api->Mix_PlayMusic(m_music, 1);
        }
    }
}

bool SdlMixerAudioBackend::isBackgroundMusicPlaying() {
    // The mixer reports paused music as playing, so the pause is ruled out separately.
    return s_api->Mix_PlayingMusic() && !s_api->Mix_PausedMusic();
}

void SdlMixerAudioBackend::setBackgroundMusicVolume(float volume) {
    s_api->Mix_VolumeMusic(toMixerVolume(volume));
}

Mix_Chunk* SdlMixerAudioBackend::loadChunk(const std::string& path) {
    auto found = m_chunks.find(path);
    if (found != m_chunks.end()) {
        return found->second;
    }
    std::string full = SimpleAudioEngine::resolvePath(path);
    Mix_Chunk* chunk = s_api->Mix_LoadWAV(full.c_str());
    if (!chunk) {
        cocos2d::CCLog("audio: cannot load effect %s (%s)", path.c_str(), s_api->SDL_GetError());
        return nullptr;
    }
    // Only successful loads are cached, so a failed path is tried again on the next request.
    m_chunks[path] = chunk;
    return chunk;
}

int SdlMixerAudioBackend::channelOf(unsigned int id) {
    auto found = m_channels.find(id);
    if (found == m_channels.end()) {
        return -1;
    }
    int channel = found->second;
    auto owner = m_idOnChannel.find(channel);
    // A finished sound keeps its map entries, so the id is checked against the channel's latest
    // owner and the mixer's state. A stale id is dropped here, which keeps it from controlling a
    // newer sound.
    if (owner == m_idOnChannel.end() || owner->second != id || !s_api->Mix_Playing(channel)) {
        m_channels.erase(found);
        return -1;
    }
    return channel;
}

unsigned int SdlMixerAudioBackend::playEffect(const std::string& path, bool loop, float, float pan,
                                              float gain) {
    Mix_Chunk* chunk = loadChunk(path);
    if (!chunk) {
        return 0;
    }
    // Here the count is of extra repeats, so 0 plays once, unlike music. Channel -1 picks a free
    // one, and the call fails when there is none.
    int channel = s_api->Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
        return 0;
    }
    // Both factors run from 0 to 128, hence the division: effects volume 64 with gain 0.5 gives 64
    // * 64 / 128 = 32.
    s_api->Mix_Volume(channel, m_effectsVolume * toMixerVolume(gain) / MIX_MAX_VOLUME);
    // A pan that is not finite counts as centre. Centre gives 127 on both sides, -1 gives 254 left
    // and 0 right.
    float p = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    s_api->Mix_SetPanning(channel, static_cast<Uint8>(254 * (1.0f - p) / 2 + 0.5f),
                          static_cast<Uint8>(254 * (1.0f + p) / 2 + 0.5f));
    unsigned int id = m_nextEffectId++;
    // 0 is the failure result, so the counter skips it after wrapping.
    if (m_nextEffectId == 0) {
        m_nextEffectId = 1;
    }
    // The channel's former sound is over; forgetting its id keeps m_channels from growing with
    // each effect played.
    auto previous = m_idOnChannel.find(channel);
    if (previous != m_idOnChannel.end()) {
        m_channels.erase(previous->second);
    }
    m_channels[id] = channel;
    m_idOnChannel[channel] = id;
    return id;
}

void SdlMixerAudioBackend::pauseEffect(unsigned int id) {
    int channel = channelOf(id);
    if (channel >= 0) {
        s_api->Mix_Pause(channel);
    }
}

void SdlMixerAudioBackend::pauseAllEffects() {
    s_api->Mix_Pause(-1);
}

void SdlMixerAudioBackend::resumeEffect(unsigned int id) {
    int channel = channelOf(id);
    if (channel >= 0) {
        s_api->Mix_Resume(channel);
    }
}

void SdlMixerAudioBackend::resumeAllEffects() {
    s_api->Mix_Resume(-1);
}

void SdlMixerAudioBackend::stopEffect(unsigned int id) {
    int channel = channelOf(id);
    if (channel >= 0) {
        s_api->Mix_HaltChannel(channel);
    }
    // Does nothing if channelOf() already dropped the id.
    m_channels.erase(id);
}

void SdlMixerAudioBackend::stopAllEffects() {
    s_api->Mix_HaltChannel(-1);
    m_channels.clear();
    m_idOnChannel.clear();
}

void SdlMixerAudioBackend::preloadEffect(const std::string& path) {
    loadChunk(path);
}

void SdlMixerAudioBackend::unloadEffect(const std::string& path) {
    auto found = m_chunks.find(path);
    if (found == m_chunks.end()) {
        return;
    }
    // A chunk must not be freed while a channel still plays it.
    for (int channel = 0; channel < s_api->Mix_AllocateChannels(-1); ++channel) {
        if (s_api->Mix_GetChunk(channel) == found->second) {
            s_api->Mix_HaltChannel(channel);
        }
    }
    s_api->Mix_FreeChunk(found->second);
    m_chunks.erase(found);
}

void SdlMixerAudioBackend::setEffectsVolume(float volume) {
    m_effectsVolume = toMixerVolume(volume);
    s_api->Mix_Volume(-1, m_effectsVolume);
}

}  // namespace CocosDenshion
