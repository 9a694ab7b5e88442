// The engine's audio layer: one background music track and any number of short effects.
// Every call goes to the installed backend; the null backend (the default, used headless and in
// tests) only records the calls, the SDL2_mixer backend plays them in windowed runs.
#ifndef _SIMPLE_AUDIO_ENGINE_H_
#define _SIMPLE_AUDIO_ENGINE_H_

#include <functional>
#include <memory>
#include <string>

#include "AudioBackend.h"

namespace CocosDenshion {

class NullAudioBackend;

class SimpleAudioEngine {
public:
    static SimpleAudioEngine* sharedEngine();
    // Stops everything, closes the backend and forgets the volumes. The engine object itself
    // stays (scripts and natives keep pointers to it); the next call on it opens the backend
    // kind selected last, as a new engine would.
    static void end();

    // Chooses the backend of the shared engine. Takes effect at once: the previous backend is
    // stopped and destroyed. The SDL2_mixer backend falls back to the null one when no audio
    // device can be opened.
    static void selectBackend(AudioBackendKind kind);
    static AudioBackendKind selectedBackend();

    // Turns a file name into the path the backend opens (the file utilities' search paths).
    // Without a resolver the name is used as it is.
    static void setPathResolver(std::function<std::string(const char*)> resolver);
    static std::string resolvePath(const std::string& name);

    AudioBackend* getBackend() { return m_backend.get(); }
    // The recording backend when it is the active one, else null.
    NullAudioBackend* getNullBackend();

    void preloadBackgroundMusic(const char* pszFilePath);
    void playBackgroundMusic(const char* pszFilePath, bool bLoop = false);
    void stopBackgroundMusic(bool bReleaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool willPlayBackgroundMusic();
    bool isBackgroundMusicPlaying();

    float getBackgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    float getEffectsVolume();
    void setEffectsVolume(float volume);

    // Returns the id of the effect instance (never 0 for a played effect; 0 when nothing plays).
    unsigned int playEffect(const char* pszFilePath, bool bLoop = false, float pitch = 1.0f,
                            float pan = 0.0f, float gain = 1.0f);
    void pauseEffect(unsigned int nSoundId);
    void pauseAllEffects();
    void resumeEffect(unsigned int nSoundId);
    void resumeAllEffects();
    void stopEffect(unsigned int nSoundId);
    void stopAllEffects();
    void preloadEffect(const char* pszFilePath);
    void unloadEffect(const char* pszFilePath);

private:
    SimpleAudioEngine();
    ~SimpleAudioEngine();
    void installBackend(AudioBackendKind kind);
    // The active backend, opened again after end().
    AudioBackend* backend();

    std::unique_ptr<AudioBackend> m_backend;
    float m_musicVolume = 1.0f;
    float m_effectsVolume = 1.0f;
};

}  // namespace CocosDenshion

#endif
