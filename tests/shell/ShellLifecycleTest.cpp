// The shell's frame loop with a scripted window: desktop events reach the director and the
// audio engine as the lifecycle table says, and the loop ends when it should.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "CCDirector.h"
#include "NullAudioBackend.h"
#include "Shell.h"
#include "ShellWindow.h"
#include "SimpleAudioEngine.h"
#include "TestEnv.h"

using namespace brightmoor;
USING_NS_CC;

namespace {

// None also stands for the frames after the end of a script.
enum class Event { None, FocusLost, FocusBack, Minimise, Restore, Close };

// A snapshot of the director taken at the end of a frame.
struct FrameState {
    bool paused;
    bool animating;
};

// Delivers one scripted event per frame (by frame number, counted from 1) and records what
// the director looked like when the frame ran.
class ScriptedWindow : public ShellWindow {
public:
    // The states are held by reference, so the vector must outlive the window. This lets the
    // fixture read them after the shell has finished with the window.
    ScriptedWindow(std::vector<Event> script, std::vector<FrameState>& states)
        : m_script(std::move(script)), m_states(states) {}
    bool open() override { return true; }
    void pollEvents(ShellLifecycle& lifecycle) override {
        // m_frame counts from 0, so entry 0 is delivered in frame 1. Past the end of the script
        // nothing happens, and an empty script gives a window without events.
        Event e = m_frame < m_script.size() ? m_script[m_frame] : Event::None;
        ++m_frame;
        switch (e) {
            case Event::FocusLost:
                lifecycle.resignActive();
                break;
            case Event::FocusBack:
                lifecycle.becomeActive();
                break;
            case Event::Minimise:
                lifecycle.enterBackground();
                break;
            case Event::Restore:
                lifecycle.enterForeground();
                break;
            case Event::Close:
                // Closing makes no lifecycle call; it sets a flag that the loop reads through
                // shouldClose.
                m_closed = true;
                break;
            case Event::None:
                break;
        }
    }
    // Adds one record for each call, so the size of the vector is also the number of frames the
    // loop completed. The tests count frames this way.
    void swap() override {
        CCDirector* d = CCDirector::sharedDirector();
        m_states.push_back({d->isPaused(), d->isAnimating()});
    }
    bool shouldClose() override { return m_closed; }
    bool saveScreenshot(const std::string&) override { return false; }
    const char* name() const override { return "scripted"; }

private:
    std::vector<Event> m_script;
    std::vector<FrameState>& m_states;
    size_t m_frame = 0;
    bool m_closed = false;
};

// A test registers a scripted window, starts the whole shell with run, and then checks the
// recorded frame states or the calls logged by the silent audio backend.
class ShellLifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name into its argument, so this has to be a modifiable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/bm_shell_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        // Keeps the client's cache inside the temporary root, where it is removed with the test
        // and where the shader cache test expects it.
        setTestFolderEnv("XDG_CACHE_HOME", m_root + "/caches");
        m_bundle = BM_TEST_DATA_DIR_BUNDLE;
    }
    void TearDown() override {
        std::error_code ec;
        // With the error code argument a failed removal does not throw out of TearDown.
        std::filesystem::remove_all(m_root, ec);
    }
    void useWindow(ShellWindowKind kind, std::vector<Event> script) {
        // The factory runs later, inside runShell, so it takes its own copy of the script. It also
        // holds this fixture's pointer, so each test must register its own factory before calling
        // run.
        registerShellWindowFactory(kind, [this, script](const ShellWindowConfig&) {
            return std::make_unique<ScriptedWindow>(script, m_states);
        });
    }
    int run(std::vector<const char*> args) {
        args.insert(args.begin(), "brightmoor");
        return runShell(static_cast<int>(args.size()), args.data(), m_app);
    }
    std::vector<std::string> audioCalls() {
        std::vector<std::string> ops;
        auto* backend = CocosDenshion::SimpleAudioEngine::sharedEngine()->getNullBackend();
        // Without a null backend there is no log, and the list stays empty.
        if (backend) {
            for (const auto& c : backend->calls())
                ops.push_back(c.op);
        }
        return ops;
    }

    std::string m_root, m_bundle;
    std::vector<FrameState> m_states;
    AppDelegate m_app;
};

TEST_F(ShellLifecycleTest, FocusPausesAndMinimiseStopsTheAnimation) {
    // One event per frame: focus is lost in frame 2 and returns in frame 3, the window is
    // minimised in frame 4 and restored in frame 5.
    useWindow(ShellWindowKind::Headless, {Event::None, Event::FocusLost, Event::FocusBack,
                                          Event::Minimise, Event::Restore, Event::None});
    ASSERT_EQ(run({"--headless", "--fixed-dt", "--frames", "6", "--bundle", m_bundle.c_str()}), 0);
    // Six records show that the loop keeps turning in frame 4, although the animation is stopped
    // there.
    ASSERT_EQ(m_states.size(), 6u);
    struct Expected {
        bool paused, animating;
    } expected[] = {{false, true},  {true, true},  {false, true},
                    {false, false}, {false, true}, {false, true}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(m_states[i].paused, expected[i].paused) << "frame " << i + 1;
        EXPECT_EQ(m_states[i].animating, expected[i].animating) << "frame " << i + 1;
    }
    // Background pauses the music, foreground resumes it; focus changes leave it alone.
    std::vector<std::string> music;
    // Other audio calls may be in the log, so only those on the music are kept. The exact
    // comparison below then fails if a focus change adds a pause or resume.
    for (const std::string& op : audioCalls()) {
        if (op.find("BackgroundMusic") != std::string::npos)
            music.push_back(op);
    }
    EXPECT_EQ(music, (std::vector<std::string>{"pauseBackgroundMusic", "resumeBackgroundMusic"}));
}

TEST_F(ShellLifecycleTest, HeadlessRunsStopAfterTheirFrames) {
    useWindow(ShellWindowKind::Headless, {});
    ASSERT_EQ(run({"--headless", "--fixed-dt", "--frames", "4", "--bundle", m_bundle.c_str()}), 0);
    EXPECT_EQ(m_states.size(), 4u);
}

TEST_F(ShellLifecycleTest, HeadlessRunsWithoutFramesStopAtTheDefault) {
    useWindow(ShellWindowKind::Headless, {});
    ASSERT_EQ(run({"--headless", "--fixed-dt", "--bundle", m_bundle.c_str()}), 0);
    // A headless window gets no close event here, so without --frames the default limit of 120
    // frames has to end the run.
    EXPECT_EQ(m_states.size(), 120u);
}

// The GL driver's shader cache goes into the client's cache folder unless the user chose one.
TEST_F(ShellLifecycleTest, ShaderCacheGoesIntoTheClientsCacheFolder) {
    const char* before = getenv("MESA_SHADER_CACHE_DIR");
    // Copied because the pointer from getenv may not survive the setenv calls below. Afterwards
    // before serves only to tell whether the variable was set.
    std::string saved = before ? before : "";
    std::string own = m_root + "/caches/brightmoor";
    struct Case {
        const char* preset;  // null: not set
        // An empty value counts as not set and gives the client's own folder, while a real path is
        // left as the user chose it.
        std::string expected;
    } cases[] = {{nullptr, own}, {"", own}, {"/elsewhere/shaders", "/elsewhere/shaders"}};
    for (const Case& c : cases) {
        // Each case sets the variable again, since the previous run changed it in this same
        // process.
        if (c.preset)
            setenv("MESA_SHADER_CACHE_DIR", c.preset, 1);
        else
            unsetenv("MESA_SHADER_CACHE_DIR");
        useWindow(ShellWindowKind::Headless, {});
        ASSERT_EQ(run({"--headless", "--fixed-dt", "--frames", "1", "--bundle", m_bundle.c_str()}),
                  0);
        const char* now = getenv("MESA_SHADER_CACHE_DIR");
        EXPECT_EQ(now ? std::string(now) : "(unset)", c.expected);
    }
    // The root is new for this test, so the folder can exist only because the runs created it.
    EXPECT_TRUE(std::filesystem::is_directory(own));
    if (before)
        setenv("MESA_SHADER_CACHE_DIR", saved.c_str(), 1);
    else
        unsetenv("MESA_SHADER_CACHE_DIR");
}

TEST_F(ShellLifecycleTest, WindowedRunsEndWhenTheWindowCloses) {
    // Close is the fourth entry. The loop sees the flag after polling and leaves before that frame
    // runs, so three frames are recorded. No --frames is given, so the close event has to end the
    // run.
    useWindow(ShellWindowKind::Windowed,
              {Event::None, Event::None, Event::None, Event::Close, Event::None});
    ASSERT_EQ(run({"--fixed-dt", "--bundle", m_bundle.c_str()}), 0);
    EXPECT_EQ(m_states.size(), 3u) << "the frame of the close event is not run";
}

// The scripts end the director: the loop stops after that pass, window or not.
TEST_F(ShellLifecycleTest, RunsEndWhenTheScriptsEndTheDirector) {
    std::string bundle = m_root + "/ending_bundle";
    std::filesystem::create_directories(bundle);
    FILE* f = fopen((bundle + "/main.lua").c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The method is called as d['end'](d) because end is a reserved word in Lua and d:end() would
    // not compile.
    fputs(
        "local d = CCDirector:sharedDirector()\n"
        "d:runWithScene(CCScene:create())\n"
        "local frames = 0\n"
        "d:getScheduler():scheduleScriptFunc(function()\n"
        "  frames = frames + 1\n"
        "  if frames == 5 then d['end'](d) end\n"
        "end, 0, false)\n",
        f);
    fclose(f);
    // The window has no events and there is no frame limit, so the script's call has to stop the
    // loop.
    useWindow(ShellWindowKind::Windowed, {});
    ASSERT_EQ(run({"--fixed-dt", "--bundle", bundle.c_str()}), 0);
    // Five calls after the timer's priming frame; the end takes effect at the next pass.
    EXPECT_EQ(m_states.size(), 6u);
}

}  // namespace
