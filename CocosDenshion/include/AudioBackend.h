// What a sound backend does for SimpleAudioEngine. File names arrive as the caller gave them
// (a backend that opens files resolves them with SimpleAudioEngine::resolvePath); volumes 0..1.
#ifndef _AUDIO_BACKEND_H_
#define _AUDIO_BACKEND_H_

#include <string>

namespace CocosDenshion {

// SdlMixer is a wish: SimpleAudioEngine installs the Null kind when it cannot be opened.
enum class AudioBackendKind { Null, SdlMixer };

class AudioBackend {
public:
    // Virtual because the engine owns and deletes its backend through this base class.
    virtual ~AudioBackend() {}
    // Only NullAudioBackend may answer Null, since the engine casts to that class on the strength
    // of it.
    virtual AudioBackendKind kind() const = 0;

    virtual void preloadBackgroundMusic(const std::string& path) = 0;
    // The path is empty when the caller passed a null name.
    virtual void playBackgroundMusic(const std::string& path, bool loop) = 0;
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void rewindBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() = 0;
    // Both volume setters are called right after installation, before any sound is requested.
    virtual void setBackgroundMusicVolume(float volume) = 0;

    // The engine sends a non-empty path and finite numbers, but does not limit the range of pitch,
    // pan or gain.
    virtual unsigned int playEffect(const std::string& path, bool loop, float pitch, float pan,
                                    float gain) = 0;
    virtual void pauseEffect(unsigned int id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeEffect(unsigned int id) = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopEffect(unsigned int id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    virtual void unloadEffect(const std::string& path) = 0;
    virtual void setEffectsVolume(float volume) = 0;
};

}  // namespace CocosDenshion

#endif
