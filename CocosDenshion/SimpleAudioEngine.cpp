/*
 * Forwards audio calls to one replaceable backend owned by a shared engine object. Forwarding goes
 * through backend(), which installs the selected kind if none is open, so playback calls work
 * again after end(). The engine cleans the arguments on the way: null names, volumes out of range
 * and numbers that are not finite are dealt with here. It also keeps both volumes itself, so they
 * can be read without a backend and handed to the next one. The selected kind and the path
 * resolver are file-wide and outlive end(). Nothing here takes a lock.
 */
#include "SimpleAudioEngine.h"

#include <algorithm>
#include <cmath>

#include "CCCommon.h"

#include "NullAudioBackend.h"
#include "SdlMixerAudioBackend.h"

namespace CocosDenshion {

namespace {
SimpleAudioEngine* s_sharedEngine = nullptr;
AudioBackendKind s_selectedKind = AudioBackendKind::Null;
std::function<std::string(const char*)> s_resolver;

const std::string kEmpty;

// Null file names reach the backends as empty names, which they treat as "nothing".
std::string nameOf(const char* pszFilePath) {
    return pszFilePath ? pszFilePath : kEmpty;
}

// A volume from a script: clamped to 0..1. A NaN or infinite number is no volume at all; it
// is refused with a log line so that the stored volume (and the backend) keep the last one.
bool acceptVolume(const char* what, float volume, float& stored) {
    // Tested before the clamp because NaN compares false with both bounds and would pass through
    // it unchanged.
    if (!std::isfinite(volume)) {
        cocos2d::CCLog("audio: %s volume %f ignored", what, volume);
        return false;
    }
    // For example 1.5 is stored as 1.0 and -0.2 as 0.0, and the setters then pass on this stored
    // value, not the caller's.
    stored = std::clamp(volume, 0.0f, 1.0f);
    return true;
}

// Effect parameters that are not finite numbers take their neutral values.
float finiteOr(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}
}  // namespace

SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
    if (!s_sharedEngine) {
        s_sharedEngine = new SimpleAudioEngine();
    }
    // Reopens the backend when end() has closed it; on a new engine the constructor has already
    // done so.
    s_sharedEngine->backend();
    return s_sharedEngine;
}

// The engine is never deleted: a script's userdata or a native pointer taken before end()
// would otherwise point at freed memory.
void SimpleAudioEngine::end() {
    SimpleAudioEngine* engine = s_sharedEngine;
    // A second end(), or one before the first use, changes nothing.
    if (!engine || !engine->m_backend) {
        return;
    }
    engine->m_backend->stopAllEffects();
    engine->m_backend->stopBackgroundMusic(true);
    engine->m_backend.reset();
    // The next installBackend() hands these to the new backend, so it starts at full volume.
    engine->m_musicVolume = 1.0f;
    engine->m_effectsVolume = 1.0f;
}

AudioBackend* SimpleAudioEngine::backend() {
    if (!m_backend) {
        installBackend(s_selectedKind);
    }
    return m_backend.get();
}

void SimpleAudioEngine::selectBackend(AudioBackendKind kind) {
    s_selectedKind = kind;
    // Without an open backend only the kind is remembered, and the next call that needs a backend
    // opens it. With one open it is replaced even if the kind is the same, which ends all sounds.
    if (s_sharedEngine && s_sharedEngine->m_backend) {
        s_sharedEngine->installBackend(kind);
    }
}

AudioBackendKind SimpleAudioEngine::selectedBackend() {
    return s_selectedKind;
}

void SimpleAudioEngine::setPathResolver(std::function<std::string(const char*)> resolver) {
    s_resolver = std::move(resolver);
}

std::string SimpleAudioEngine::resolvePath(const std::string& name) {
    // An empty name means "nothing" and stays empty, so the resolver cannot turn it into a real
    // path.
    if (!s_resolver || name.empty()) {
        return name;
    }
    std::string full = s_resolver(name.c_str());
    // If the resolver finds nothing, the caller's name is kept, so opening can still be tried with
    // it.
    return full.empty() ? name : full;
}

SimpleAudioEngine::SimpleAudioEngine() {
    installBackend(s_selectedKind);
}

SimpleAudioEngine::~SimpleAudioEngine() {
    if (m_backend) {
        m_backend->stopAllEffects();
        m_backend->stopBackgroundMusic(true);
    }
}

void SimpleAudioEngine::installBackend(AudioBackendKind kind) {
    // The old backend is stopped and destroyed before the new one is opened, so the two never
    // exist side by side.
    if (m_backend) {
        m_backend->stopAllEffects();
        m_backend->stopBackgroundMusic(true);
        m_backend.reset();
    }
    if (kind == AudioBackendKind::SdlMixer) {
        m_backend = SdlMixerAudioBackend::open();
    }
    // Reached for the Null kind and also when SdlMixer could not be opened, so m_backend is set
    // from here on. In the second case selectedBackend() still answers SdlMixer while the active
    // kind is Null.
    if (!m_backend) {
        m_backend.reset(new NullAudioBackend());
    }
    // Carries the volumes over, so switching backends in mid-run does not change the loudness.
    m_backend->setBackgroundMusicVolume(m_musicVolume);
    m_backend->setEffectsVolume(m_effectsVolume);
    if (NullAudioBackend* null = getNullBackend()) {
        null->clear();  // a fresh recording starts with the backend, not with its setup
    }
}

NullAudioBackend* SimpleAudioEngine::getNullBackend() {
    // The kind check is what makes the static_cast valid. Unlike backend(), this does not open
    // anything, so after end() the result is null.
    if (m_backend && m_backend->kind() == AudioBackendKind::Null) {
        return static_cast<NullAudioBackend*>(m_backend.get());
    }
    return nullptr;
}

void SimpleAudioEngine::preloadBackgroundMusic(const char* pszFilePath) {
    backend()->preloadBackgroundMusic(nameOf(pszFilePath));
}

void SimpleAudioEngine::playBackgroundMusic(const char* pszFilePath, bool bLoop) {
    backend()->playBackgroundMusic(nameOf(pszFilePath), bLoop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool bReleaseData) {
    backend()->stopBackgroundMusic(bReleaseData);
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    backend()->pauseBackgroundMusic();
}
void SimpleAudioEngine::resumeBackgroundMusic() {
    backend()->resumeBackgroundMusic();
}
void SimpleAudioEngine::rewindBackgroundMusic() {
    backend()->rewindBackgroundMusic();
}
bool SimpleAudioEngine::willPlayBackgroundMusic() {
    return false;
}
bool SimpleAudioEngine::isBackgroundMusicPlaying() {
    return backend()->isBackgroundMusicPlaying();
}

float SimpleAudioEngine::getBackgroundMusicVolume() {
    // Answers from the stored value, so it gives 1.0 after end() and does not reopen the backend.
    return m_musicVolume;
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    if (acceptVolume("music", volume, m_musicVolume))
        backend()->setBackgroundMusicVolume(m_musicVolume);
}

float SimpleAudioEngine::getEffectsVolume() {
    return m_effectsVolume;
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    if (acceptVolume("effects", volume, m_effectsVolume))
        backend()->setEffectsVolume(m_effectsVolume);
}

unsigned int SimpleAudioEngine::playEffect(const char* pszFilePath, bool bLoop, float pitch,
                                           float pan, float gain) {
    // Returns before the backend is touched, so a missing name is not recorded and uses up no id.
    if (!pszFilePath || !*pszFilePath) {
        return 0;
    }
    // Only NaN and infinities are replaced; a finite value such as a pitch of 3.0 goes to the
    // backend as it is.
    return backend()->playEffect(pszFilePath, bLoop, finiteOr(pitch, 1.0f), finiteOr(pan, 0.0f),
                                 finiteOr(gain, 1.0f));
}

void SimpleAudioEngine::pauseEffect(unsigned int nSoundId) {
    backend()->pauseEffect(nSoundId);
}
void SimpleAudioEngine::pauseAllEffects() {
    backend()->pauseAllEffects();
}
void SimpleAudioEngine::resumeEffect(unsigned int nSoundId) {
    backend()->resumeEffect(nSoundId);
}
void SimpleAudioEngine::resumeAllEffects() {
    backend()->resumeAllEffects();
}
void SimpleAudioEngine::stopEffect(unsigned int nSoundId) {
    backend()->stopEffect(nSoundId);
}
void SimpleAudioEngine::stopAllEffects() {
    backend()->stopAllEffects();
}

void SimpleAudioEngine::preloadEffect(const char* pszFilePath) {
    backend()->preloadEffect(nameOf(pszFilePath));
}

void SimpleAudioEngine::unloadEffect(const char* pszFilePath) {
    backend()->unloadEffect(nameOf(pszFilePath));
}

}  // namespace CocosDenshion
