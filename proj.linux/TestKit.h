// The `testkit` Lua module of `brightmoor --test` runs (require "testkit").
//
//   local t = require "testkit"
//   t.test("name", function() ... end)   -- a failing assertion or error fails this test only
//   t.ok(value, message) ; t.eq(actual, expected, message)
//   t.step(n)                 -- n frames of 1/60 s; the test clock moves with them
//   t.advance(ms)             -- move only the wall clock (double taps, timestamps)
//   t.touch(phase, id, x, y)  -- phase "began" | "moved" | "ended" | "cancelled"; world points
//   t.tap(x, y) ; t.drag(x1, y1, x2, y2, steps)
//   t.pixel(x, y)             -- r, g, b, a of the last drawn frame, world points
//   t.screenshot(path)
//   t.log() ; t.clearLog()    -- engine log lines captured so far
//   t.sounds()                -- effect files played so far
//   t.waitUntil(fn, maxFrames) -- step frames until fn() is true (returns what it returned);
//                                 fails at the limit (default 600 frames)
//   t.devserver(options)      -- start the dev server on free ports for this test: host, game
//                                port, HTTP port; options.httpRoot, options.clockOffset (ms),
//                                options.updates (a folder of version folders, or true for
//                                the demo game's update), served at /update/
//   t.stopDevserver(port)     -- stop that dev server now (a server that goes away)
//
// Every t.test starts in a fresh client state: a new empty running scene with nothing scheduled,
// and an empty log and sound list. A dev server started in a test is stopped when the test ends
// (one started outside any test, when the file ends). The runner puts the test file's folder
// first on package.path, so a file can require its helpers ("support.x" is support/x.lua).
//
// What the kit cannot do by itself goes through TestKitHooks, filled in by the parts of the
// client that own it (the touch dispatcher, the GL view, the audio layer). A hook left empty
// makes its Lua functions raise "testkit: <what> is not available in this build".
#ifndef __BRIGHTMOOR_TEST_KIT_H__
#define __BRIGHTMOOR_TEST_KIT_H__

#include <functional>
#include <string>
#include <vector>

struct lua_State;

namespace brightmoor {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct TestKitHooks {
    // Delivers one touch at world point (x, y) as the desktop would. False + `error` when it
    // could not be delivered.
    std::function<bool(TouchPhase phase, int id, float x, float y, std::string& error)> touch;
    // Reads the pixel at world point (x, y) of the last drawn frame into rgba (0..255 each).
    std::function<bool(float x, float y, unsigned char rgba[4], std::string& error)> pixel;
    // Writes the last drawn frame as a PNG file.
    std::function<bool(const std::string& path, std::string& error)> screenshot;
    // The effect files played so far, in order, and forgetting them.
    std::function<std::vector<std::string>()> sounds;
    std::function<void()> clearSounds;
};

// The process's hooks; fill them before the tests run.
TestKitHooks& testKitHooks();

// One kit per --test run. `stepFrames(n)` runs n frames of the client, each advancing the
// test clock by 1/60 s.
class TestKit {
public:
    // `freshState` gives the client a new empty scene with nothing scheduled; it runs before
    // every test file and every t.test.
    TestKit(std::function<void(int frames)> stepFrames, std::function<void()> freshState);
    ~TestKit();

    // Makes require "testkit" return the kit in this Lua state (package.preload) and starts
    // capturing the engine log.
    void install(lua_State* L);

    // A new test file begins: fresh state, the captured log and the played sounds cleared.
    void beginFile();
    // The file ended: dev servers it started outside its tests are stopped.
    void endFile();
    // Records a failure outside any t.test (a file that does not load or raises at top level).
    void failFile(const std::string& name, const std::string& why);

    int passed() const { return m_passed; }
    int failed() const { return m_failed; }

    // Lua-side entry points (public so the C functions of the module can reach them).
    void stepFrames(int frames) { m_stepFrames(frames); }
    void recordResult(const std::string& name, bool ok, const std::string& why);
    std::vector<std::string> logLines();
    void clearLog();
    // A t.test begins or ends (fresh state before; its dev servers stopped after).
    void beginTest();
    void endTest();
    // Starts a dev server (see t.devserver); false with `error` set when it does not come up.
    bool startDevServer(const std::vector<std::string>& arguments, int& port, int& httpPort,
                        std::string& error);
    // Stops the dev server with this game port now; false when the kit started none on it.
    bool stopDevServer(int port);
    bool inTest = false;

private:
    struct DevServer {
        int pid;
        int port;
        bool ownedByTest;
    };
    void stopDevServers(bool onlyTests);
    void clearState();

    std::function<void(int)> m_stepFrames;
    std::function<void()> m_freshState;
    std::vector<DevServer> m_servers;
    std::vector<std::string> m_log;
    int m_passed = 0;
    int m_failed = 0;
};

}  // namespace brightmoor

#endif
