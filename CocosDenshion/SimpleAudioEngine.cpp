#include "SimpleAudioEngine.h"

#include <algorithm>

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
}  // namespace

SimpleAudioEngine* SimpleAudioEngine::sharedEngine() {
    if (!s_sharedEngine) {
        s_sharedEngine = new SimpleAudioEngine();
    }
    return s_sharedEngine;
}

void SimpleAudioEngine::end() {
    delete s_sharedEngine;
    s_sharedEngine = nullptr;
}

void SimpleAudioEngine::selectBackend(AudioBackendKind kind) {
    s_selectedKind = kind;
    if (s_sharedEngine) {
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
    if (!s_resolver || name.empty()) {
        return name;
    }
    std::string full = s_resolver(name.c_str());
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
    if (m_backend) {
        m_backend->stopAllEffects();
        m_backend->stopBackgroundMusic(true);
        m_backend.reset();
    }
    if (kind == AudioBackendKind::SdlMixer) {
        m_backend = SdlMixerAudioBackend::open();
    }
    if (!m_backend) {
        m_backend.reset(new NullAudioBackend());
    }
    m_backend->setBackgroundMusicVolume(m_musicVolume);
    m_backend->setEffectsVolume(m_effectsVolume);
    if (NullAudioBackend* null = getNullBackend()) {
        null->clear();  // a fresh recording starts with the backend, not with its setup
    }
}

NullAudioBackend* SimpleAudioEngine::getNullBackend() {
    if (m_backend && m_backend->kind() == AudioBackendKind::Null) {
        return static_cast<NullAudioBackend*>(m_backend.get());
    }
    return nullptr;
}

void SimpleAudioEngine::preloadBackgroundMusic(const char* pszFilePath) {
    m_backend->preloadBackgroundMusic(nameOf(pszFilePath));
}

void SimpleAudioEngine::playBackgroundMusic(const char* pszFilePath, bool bLoop) {
    m_backend->playBackgroundMusic(nameOf(pszFilePath), bLoop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool bReleaseData) {
    m_backend->stopBackgroundMusic(bReleaseData);
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    m_backend->pauseBackgroundMusic();
}
void SimpleAudioEngine::resumeBackgroundMusic() {
    m_backend->resumeBackgroundMusic();
}
void SimpleAudioEngine::rewindBackgroundMusic() {
    m_backend->rewindBackgroundMusic();
}
bool SimpleAudioEngine::willPlayBackgroundMusic() {
    return false;
}
bool SimpleAudioEngine::isBackgroundMusicPlaying() {
    return m_backend->isBackgroundMusicPlaying();
}

float SimpleAudioEngine::getBackgroundMusicVolume() {
    return m_musicVolume;
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    m_musicVolume = std::clamp(volume, 0.0f, 1.0f);
    m_backend->setBackgroundMusicVolume(m_musicVolume);
}

float SimpleAudioEngine::getEffectsVolume() {
    return m_effectsVolume;
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    m_effectsVolume = std::clamp(volume, 0.0f, 1.0f);
    m_backend->setEffectsVolume(m_effectsVolume);
}

unsigned int SimpleAudioEngine::playEffect(const char* pszFilePath, bool bLoop, float pitch,
                                           float pan, float gain) {
    if (!pszFilePath || !*pszFilePath) {
        return 0;
    }
    return m_backend->playEffect(pszFilePath, bLoop, pitch, pan, gain);
}

void SimpleAudioEngine::pauseEffect(unsigned int nSoundId) {
    m_backend->pauseEffect(nSoundId);
}
void SimpleAudioEngine::pauseAllEffects() {
    m_backend->pauseAllEffects();
}
void SimpleAudioEngine::resumeEffect(unsigned int nSoundId) {
    m_backend->resumeEffect(nSoundId);
}
void SimpleAudioEngine::resumeAllEffects() {
    m_backend->resumeAllEffects();
}
void SimpleAudioEngine::stopEffect(unsigned int nSoundId) {
    m_backend->stopEffect(nSoundId);
}
void SimpleAudioEngine::stopAllEffects() {
    m_backend->stopAllEffects();
}

void SimpleAudioEngine::preloadEffect(const char* pszFilePath) {
    m_backend->preloadEffect(nameOf(pszFilePath));
}

void SimpleAudioEngine::unloadEffect(const char* pszFilePath) {
    m_backend->unloadEffect(nameOf(pszFilePath));
}

}  // namespace CocosDenshion
