/*
 * Stands in for real audio by appending each command to m_calls, in the order it arrives, and
 * making no sound. Beside that log it keeps a small model of the music track (its name, playing,
 * paused), so that isBackgroundMusicPlaying can follow the calls. Effects have no such model: they
 * get an id and a log entry, and later calls on an id are logged without checking that it was
 * handed out.
 */
#include "NullAudioBackend.h"

namespace CocosDenshion {

void NullAudioBackend::record(const char* op, const std::string& path, unsigned int id, bool flag,
                              float value) {
    AudioCall call;
    call.op = op;
    call.path = path;
    call.id = id;
    call.flag = flag;
    call.value = value;
    m_calls.push_back(call);
}

std::vector<std::string> NullAudioBackend::playedEffects() const {
    std::vector<std::string> names;
    for (const AudioCall& call : m_calls) {
        // Names come in playing order with repeats kept: playing a, b and a again gives three
        // entries, whether or not they were stopped since.
        if (call.op == "playEffect") {
            names.push_back(call.path);
        }
    }
    return names;
}

void NullAudioBackend::preloadBackgroundMusic(const std::string& path) {
    record("preloadBackgroundMusic", path);
}

void NullAudioBackend::playBackgroundMusic(const std::string& path, bool loop) {
    record("playBackgroundMusic", path, 0, loop);
    m_music = path;
    // An empty name is logged but leaves the music silent, and it replaces the previous track's
    // name.
    m_musicPlaying = !path.empty();
    m_musicPaused = false;
}

void NullAudioBackend::stopBackgroundMusic(bool releaseData) {
    record("stopBackgroundMusic", std::string(), 0, releaseData);
    m_musicPlaying = false;
    m_musicPaused = false;
    // Without releaseData the name survives the stop, so a later rewind can start the track again.
    if (releaseData) {
        m_music.clear();
    }
}

void NullAudioBackend::pauseBackgroundMusic() {
    record("pauseBackgroundMusic");
    // Pausing stopped music does not set the paused flag, so a resume afterwards cannot start it.
    if (m_musicPlaying) {
        m_musicPlaying = false;
        m_musicPaused = true;
    }
}

void NullAudioBackend::resumeBackgroundMusic() {
    record("resumeBackgroundMusic");
    if (m_musicPaused) {
        m_musicPlaying = true;
        m_musicPaused = false;
    }
}

void NullAudioBackend::rewindBackgroundMusic() {
    record("rewindBackgroundMusic");
    // Rewinding also starts a paused or stopped track, as long as its name is still known.
    if (!m_music.empty()) {
        m_musicPlaying = true;
        m_musicPaused = false;
    }
}

void NullAudioBackend::setBackgroundMusicVolume(float volume) {
    record("setBackgroundMusicVolume", std::string(), 0, false, volume);
}

unsigned int NullAudioBackend::playEffect(const std::string& path, bool loop, float, float, float) {
    // Each call takes a fresh id, even for a repeated name. Pitch, pan and gain are not logged.
    unsigned int id = m_nextEffectId++;
    record("playEffect", path, id, loop);
    return id;
}

void NullAudioBackend::pauseEffect(unsigned int id) {
    record("pauseEffect", std::string(), id);
}
void NullAudioBackend::pauseAllEffects() {
    record("pauseAllEffects");
}
void NullAudioBackend::resumeEffect(unsigned int id) {
    record("resumeEffect", std::string(), id);
}
void NullAudioBackend::resumeAllEffects() {
    record("resumeAllEffects");
}
void NullAudioBackend::stopEffect(unsigned int id) {
    record("stopEffect", std::string(), id);
}
void NullAudioBackend::stopAllEffects() {
    record("stopAllEffects");
}
void NullAudioBackend::preloadEffect(const std::string& path) {
    record("preloadEffect", path);
}
void NullAudioBackend::unloadEffect(const std::string& path) {
    record("unloadEffect", path);
}

void NullAudioBackend::setEffectsVolume(float volume) {
    record("setEffectsVolume", std::string(), 0, false, volume);
}

}  // namespace CocosDenshion
