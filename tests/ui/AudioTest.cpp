// The audio layer with its recording backend: calls arrive in order with their arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "NullAudioBackend.h"
#include "SimpleAudioEngine.h"

using namespace CocosDenshion;

namespace {
// Drives SimpleAudioEngine through its calls and checks two things: what the engine reports back
// (ids, volumes, playing state) and what the recording backend noted down. The fixture ends and
// fetches the shared engine anew around each test. `recorder` belongs to the backend chosen during
// set-up, so the tests that switch to SdlMixer ask the engine for its backend again instead of
// using that pointer. One of them also plays real files, from a temporary directory reached
// through the engine's static path resolver.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The recording backend is selected before sharedEngine() is called, with end() in between
        // to drop an engine left from earlier.
        SimpleAudioEngine::selectBackend(AudioBackendKind::Null);
        SimpleAudioEngine::end();
        engine = SimpleAudioEngine::sharedEngine();
        recorder = engine->getNullBackend();
        // A fatal failure in SetUp() keeps gtest from running the test body, so the tests use
        // `recorder` without checking it.
        ASSERT_NE(recorder, nullptr);
    }
    void TearDown() override { SimpleAudioEngine::end(); }
    SimpleAudioEngine* engine = nullptr;
    NullAudioBackend* recorder = nullptr;
};
}  // namespace

TEST_F(AudioTest, RecordsEveryCallInOrder) {
    engine->playBackgroundMusic("Music/town.mp3", true);
    unsigned int first = engine->playEffect("Sound/UI001.mp3");
    unsigned int second = engine->playEffect("Sound/hit.wav", true);
    engine->stopEffect(first);
    engine->setEffectsVolume(0.25f);
    engine->pauseBackgroundMusic();

    const auto& calls = recorder->calls();
    // Fatal, because the lines below index up to calls[5]. Six calls went in, so reading or
    // assigning the ids must not add entries.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].op, "playBackgroundMusic");
    EXPECT_EQ(calls[0].path, "Music/town.mp3");
    EXPECT_TRUE(calls[0].flag);
    EXPECT_EQ(calls[1].op, "playEffect");
    EXPECT_EQ(calls[1].id, first);
    // The second argument was left out for this effect, and the recorded loop flag must then be
    // false.
    EXPECT_FALSE(calls[1].flag);
    EXPECT_EQ(calls[2].path, "Sound/hit.wav");
    EXPECT_TRUE(calls[2].flag);
    EXPECT_EQ(calls[3].op, "stopEffect");
    EXPECT_EQ(calls[3].id, first);
    EXPECT_EQ(calls[4].op, "setEffectsVolume");
    EXPECT_FLOAT_EQ(calls[4].value, 0.25f);
    EXPECT_EQ(calls[5].op, "pauseBackgroundMusic");

    // 0 is what playEffect() returns when nothing plays, so a real id must differ from it, and two
    // running effects need distinct ids for stopEffect() to pick one.
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(recorder->playedEffects(),
              (std::vector<std::string>{"Sound/UI001.mp3", "Sound/hit.wav"}));
}

// Paused and stopped both report "not playing", so the test tells them apart by what resuming or
// rewinding does next.
TEST_F(AudioTest, MusicStateFollowsPlayPauseResumeStop) {
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->resumeBackgroundMusic();  // nothing paused: stays silent
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->playBackgroundMusic("Music/town.mp3");
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    engine->pauseBackgroundMusic();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->resumeBackgroundMusic();
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    engine->stopBackgroundMusic();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->rewindBackgroundMusic();  // the track is kept: rewinding plays it from the start
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    engine->stopBackgroundMusic(true);
    engine->rewindBackgroundMusic();  // released: nothing to rewind
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
}

TEST_F(AudioTest, EmptyOrNullEffectPlaysNothingAndVolumesAreClamped) {
    EXPECT_EQ(engine->playEffect(nullptr), 0u);
    EXPECT_EQ(engine->playEffect(""), 0u);
    EXPECT_TRUE(recorder->playedEffects().empty());
    engine->setBackgroundMusicVolume(3.0f);
    EXPECT_FLOAT_EQ(engine->getBackgroundMusicVolume(), 1.0f);
    engine->setEffectsVolume(-1.0f);
    EXPECT_FLOAT_EQ(engine->getEffectsVolume(), 0.0f);
}

TEST_F(AudioTest, VolumesThatAreNoNumbersAreRefusedAndTheLastOneKept) {
    engine->setBackgroundMusicVolume(0.5f);
    engine->setEffectsVolume(0.25f);
    // Drops the records of the two valid volumes above, so that the final check sees just what the
    // refused ones caused.
    recorder->clear();
    // Infinity is refused, not clamped like the 3.0 and -1.0 of the previous test: clamping would
    // turn it into 1.0 or 0.0 and lose the 0.5 and 0.25 set before.
    for (float bad : {std::nanf(""), INFINITY, -INFINITY}) {
        engine->setBackgroundMusicVolume(bad);
        engine->setEffectsVolume(bad);
        EXPECT_FLOAT_EQ(engine->getBackgroundMusicVolume(), 0.5f) << bad;
        EXPECT_FLOAT_EQ(engine->getEffectsVolume(), 0.25f) << bad;
    }
    EXPECT_TRUE(recorder->calls().empty()) << "a refused volume reached the backend";
}

TEST_F(AudioTest, SdlBackendWithoutDeviceFallsBackToRecording) {
    // With the dummy driver SDL opens a device that plays into nothing; either way the engine
    // keeps a working backend and effects return ids.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SimpleAudioEngine::selectBackend(AudioBackendKind::SdlMixer);
    ASSERT_NE(engine->getBackend(), nullptr);
    // The id is not checked because it depends on the backend that came up: SdlMixer gives 0 for a
    // missing file, while the recording one hands out ids without the test supplying a file.
    engine->playEffect("no/such/file.wav");  // a missing file is logged, not fatal
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    SimpleAudioEngine::selectBackend(AudioBackendKind::Null);
    EXPECT_NE(engine->getNullBackend(), nullptr);
}

namespace {
// A short mono 16-bit PCM WAV file of silence.
std::string writeWav(const std::string& dir) {
    std::string path = dir + "/click.wav";
    // 2205 samples at 22050 per second last 0.1 s and take 4410 bytes at two bytes each.
    const uint32_t rate = 22050, samples = 2205, bytes = samples * 2;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        return "";
    }
    // Both helpers write in the host's byte order, which matches the little-endian WAV fields on a
    // little-endian machine.
    auto u32 = [f](uint32_t v) { fwrite(&v, 4, 1, f); };
    auto u16 = [f](uint16_t v) { fwrite(&v, 2, 1, f); };
    fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, so 36 + 4410 = 4446 in a file of 4454 bytes.
    u32(36 + bytes);
    fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    fwrite("data", 1, 4, f);
    u32(bytes);
    std::vector<char> silence(bytes, 0);
    fwrite(silence.data(), 1, silence.size(), f);
    fclose(f);
    return path;
}
}  // namespace

TEST_F(AudioTest, SdlBackendPlaysResolvedFilesWithTheDummyDevice) {
    char tmpl[] = "/tmp/bm_audio_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    ASSERT_FALSE(writeWav(dir).empty());
    // SDL reads this variable when it opens audio, so it has to be set before the backend is
    // selected.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The lambda keeps its own copy of `dir`. The resolver is static and outlives this test unless
    // it is reset, hence the nullptr on both ways out.
    SimpleAudioEngine::setPathResolver([dir](const char* name) { return dir + "/" + name; });
    SimpleAudioEngine::selectBackend(AudioBackendKind::SdlMixer);
    if (engine->getBackend()->kind() != AudioBackendKind::SdlMixer) {
        SimpleAudioEngine::setPathResolver(nullptr);
        GTEST_SKIP() << "no SDL audio device, even the dummy one";
    }
    engine->preloadEffect("click.wav");
    unsigned int first = engine->playEffect("click.wav");
    unsigned int second = engine->playEffect("click.wav", true);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(engine->playEffect("missing.wav"), 0u);  // logged, nothing plays
    engine->pauseEffect(second);
    engine->resumeEffect(second);
    engine->stopEffect(second);
    engine->stopEffect(12345);  // unknown ids are ignored
    // Only `second` was stopped; the 0.1 s `first` may still be sounding, so unloading has to cope
    // with that.
    engine->unloadEffect("click.wav");
    engine->playBackgroundMusic("click.wav", true);
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    engine->pauseBackgroundMusic();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    // Releases the track and then leaves the SDL backend, so the file is let go before its
    // directory is deleted.
    engine->stopBackgroundMusic(true);
    SimpleAudioEngine::selectBackend(AudioBackendKind::Null);
    SimpleAudioEngine::setPathResolver(nullptr);
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
}
