// Plays music and effects through SDL2_mixer (windowed runs). Effects are cached per file; an
// effect id names one playing instance on one mixer channel.
#ifndef _SDL_MIXER_AUDIO_BACKEND_H_
#define _SDL_MIXER_AUDIO_BACKEND_H_

#include <map>
#include <memory>

#include "AudioBackend.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace CocosDenshion {

class SdlMixerAudioBackend : public AudioBackend {
public:
    // Opens the audio device; null when there is none (the caller keeps the null backend).
    static std::unique_ptr<SdlMixerAudioBackend> open();
    ~SdlMixerAudioBackend() override;

    AudioBackendKind kind() const override { return AudioBackendKind::SdlMixer; }

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void rewindBackgroundMusic() override;
    bool isBackgroundMusicPlaying() override;
    void setBackgroundMusicVolume(float volume) override;

    unsigned int playEffect(const std::string& path, bool loop, float pitch, float pan,
                            float gain) override;
    void pauseEffect(unsigned int id) override;
    void pauseAllEffects() override;
    void resumeEffect(unsigned int id) override;
    void resumeAllEffects() override;
    void stopEffect(unsigned int id) override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;
    void setEffectsVolume(float volume) override;

private:
    SdlMixerAudioBackend() = default;
    Mix_Chunk* loadChunk(const std::string& path);
    bool loadMusic(const std::string& path);
    // The channel of a still playing effect instance, or -1.
    int channelOf(unsigned int id);

    Mix_Music* m_music = nullptr;
    std::string m_musicPath;
    std::map<std::string, Mix_Chunk*> m_chunks;
    std::map<unsigned int, int> m_channels;  // effect id -> mixer channel
    std::map<int, unsigned int> m_idOnChannel;
    unsigned int m_nextEffectId = 1;
    int m_effectsVolume = 128;
};

}  // namespace CocosDenshion

#endif
