// The recording backend: plays nothing, remembers every call in order (headless runs, tests).
#ifndef _NULL_AUDIO_BACKEND_H_
#define _NULL_AUDIO_BACKEND_H_

#include <vector>

#include "AudioBackend.h"

namespace CocosDenshion {

struct AudioCall {
    std::string op;       // the SimpleAudioEngine operation, e.g. "playEffect"
    std::string path;     // file name as passed, empty when the call has none
    unsigned int id = 0;  // effect id passed or returned
    bool flag = false;    // loop (play calls) or release data (stopBackgroundMusic)
    float value = 0.0f;   // volume of the volume calls
};

class NullAudioBackend : public AudioBackend {
public:
    AudioBackendKind kind() const override { return AudioBackendKind::Null; }

    const std::vector<AudioCall>& calls() const { return m_calls; }
    // File names given to playEffect, in order.
    std::vector<std::string> playedEffects() const;
    void clear() { m_calls.clear(); }

    void preloadBackgroundMusic(const std::string& path) override;
    void playBackgroundMusic(const std::string& path, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void rewindBackgroundMusic() override;
    bool isBackgroundMusicPlaying() override { return m_musicPlaying; }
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
    void record(const char* op, const std::string& path = std::string(), unsigned int id = 0,
                bool flag = false, float value = 0.0f);

    std::vector<AudioCall> m_calls;
    std::string m_music;
    bool m_musicPlaying = false;
    bool m_musicPaused = false;
    unsigned int m_nextEffectId = 1;
};

}  // namespace CocosDenshion

#endif
