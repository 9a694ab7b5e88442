// The testkit module. See TestKit.h for what scripts see.
//
// Hooks (TestKitHooks) — who fills what:
//   touch       the touch dispatcher side of the view: world point -> CCTouch delivery
//   pixel       the GL view: glReadPixels of the last frame at a world point
//   screenshot  the GL view: the last frame as PNG
//   sounds      the audio layer's recording backend (filled here when it is the active one)
// An empty hook makes the matching functions raise "testkit: ... is not available in this
// build" — a test that needs it fails with that reason instead of passing silently.
#include "TestKit.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "CCClock.h"
#include "CCCommon.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
}

extern char** environ;

namespace brightmoor {

namespace {

std::mutex g_logMutex;

// Frames one t.step call may run; keeps a mistyped count from hanging the run.
const lua_Number kMaxStepFrames = 1000000;
const int kDefaultDragSteps = 10;
// Frames t.waitUntil runs when no limit is given: ten seconds of game time.
const int kDefaultWaitFrames = 600;
// How long a dev server may take to say its ports, and to end once asked to.
const int kDevServerStartMs = 10000;
const int kDevServerStopMs = 3000;

TestKit* kitOf(lua_State* L) {
    return static_cast<TestKit*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Lua raises errors with longjmp, which skips C++ destructors: every function below builds its
// error message on the Lua stack first, lets its C++ objects go, and only then calls lua_error.

// Pushes `message` with the caller's "file:line: " in front, as error(message, 2) would.
void pushFailure(lua_State* L, const std::string& message) {
    luaL_where(L, 1);
    lua_pushlstring(L, message.data(), message.size());
    lua_concat(L, 2);
}

std::string describe(lua_State* L, int index, int depth = 2);

// A table as {v1, v2, key = v, ...}: array part first, at most a few dozen entries.
std::string describeTable(lua_State* L, int index, int depth) {
    if (depth <= 0)
        return "{...}";
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    std::string out = "{";
    int shown = 0;
    size_t n = lua_objlen(L, index);
    for (size_t i = 1; i <= n && shown < 32; ++i, ++shown) {
        lua_rawgeti(L, index, static_cast<int>(i));
        out += (shown ? ", " : "") + describe(L, -1, depth - 1);
        lua_pop(L, 1);
    }
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        bool inArray = lua_type(L, -2) == LUA_TNUMBER && lua_tonumber(L, -2) >= 1 &&
                       lua_tonumber(L, -2) <= static_cast<lua_Number>(n) &&
                       lua_tonumber(L, -2) ==
                           static_cast<lua_Number>(static_cast<size_t>(lua_tonumber(L, -2)));
        if (!inArray) {
            if (shown >= 32) {
                lua_pop(L, 2);
                out += ", ...";
                break;
            }
            std::string key = lua_type(L, -2) == LUA_TSTRING ? std::string(lua_tostring(L, -2))
                                                             : "[" + describe(L, -2, 0) + "]";
            out += (shown ? ", " : "") + key + " = " + describe(L, -1, depth - 1);
            ++shown;
        }
        lua_pop(L, 1);
    }
    return out + "}";
}

std::string describe(lua_State* L, int index, int depth) {
    index = index < 0 ? lua_gettop(L) + index + 1 : index;
    int t = lua_type(L, index);
    switch (t) {
        case LUA_TSTRING: {
            size_t len = 0;
            const char* s = lua_tolstring(L, index, &len);
            std::string text(s, len > 200 ? 200 : len);
            return "\"" + text + (len > 200 ? "...\"" : "\"");
        }
        case LUA_TNUMBER: {
            lua_pushvalue(L, index);
            std::string s = lua_tostring(L, -1);
            lua_pop(L, 1);
            return s;
        }
        case LUA_TBOOLEAN:
            return lua_toboolean(L, index) ? "true" : "false";
        case LUA_TNIL:
            return "nil";
        case LUA_TTABLE:
            if (!lua_getmetatable(L, index))
                return describeTable(L, index, depth);
            lua_pop(L, 1);
            [[fallthrough]];
        default: {
            lua_getglobal(L, "tostring");
            lua_pushvalue(L, index);
            if (lua_pcall(L, 1, 1, 0) != 0 || !lua_isstring(L, -1)) {
                lua_pop(L, 1);
                return lua_typename(L, t);
            }
            std::string s = lua_tostring(L, -1);
            lua_pop(L, 1);
            return s;
        }
    }
}

// Equality of two values; tables compare by content (same keys, equal values), to `depth`.
bool deepEqual(lua_State* L, int a, int b, int depth) {
    a = a < 0 ? lua_gettop(L) + a + 1 : a;
    b = b < 0 ? lua_gettop(L) + b + 1 : b;
    if (lua_rawequal(L, a, b))
        return true;
    if (lua_type(L, a) != LUA_TTABLE || lua_type(L, b) != LUA_TTABLE)
        return false;
    if (depth <= 0)
        return false;
    luaL_checkstack(L, 6, "testkit: tables nested too deep");
    // Every key of a is in b with an equal value...
    lua_pushnil(L);
    while (lua_next(L, a) != 0) {
        lua_pushvalue(L, -2);
        lua_rawget(L, b);
        bool same = deepEqual(L, -2, -1, depth - 1);
        lua_pop(L, 2);
        if (!same) {
            lua_pop(L, 1);
            return false;
        }
    }
    // ...and b has no key that a lacks.
    lua_pushnil(L);
    while (lua_next(L, b) != 0) {
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        lua_rawget(L, a);
        bool missing = lua_isnil(L, -1);
        lua_pop(L, 1);
        if (missing) {
            lua_pop(L, 1);
            return false;
        }
    }
    return true;
}

int messageHandler(lua_State* L) {
    if (!lua_isstring(L, 1)) {
        std::string d = describe(L, 1);
        lua_pushstring(L, ("error object " + d).c_str());
    }
    return 1;
}

int kitTest(lua_State* L) {
    TestKit* kit = kitOf(L);
    const char* name = luaL_checkstring(L, 1);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    if (kit->inTest) {
        luaL_where(L, 1);
        lua_pushstring(L, "testkit: t.test cannot run inside another test");
        lua_concat(L, 2);
        return lua_error(L);
    }
    std::string testName = name;
    // The fresh state runs a frame, and the engine's script calls of that frame empty this
    // function's stack: the test function waits in the registry meanwhile.
    lua_settop(L, 2);
    int function = luaL_ref(L, LUA_REGISTRYINDEX);
    kit->beginTest();
    lua_settop(L, 0);
    lua_pushcfunction(L, messageHandler);
    lua_rawgeti(L, LUA_REGISTRYINDEX, function);
    luaL_unref(L, LUA_REGISTRYINDEX, function);
    int status = lua_pcall(L, 0, 0, 1);
    kit->endTest();
    if (status == 0) {
        kit->recordResult(testName, true, std::string());
    } else {
        const char* why = lua_tostring(L, -1);
        kit->recordResult(testName, false, why ? why : "error");
    }
    lua_settop(L, 0);
    return 0;
}

int kitOk(lua_State* L) {
    if (lua_toboolean(L, 1))
        return 0;
    const char* message = luaL_optstring(L, 2, "assertion failed");
    luaL_where(L, 1);
    lua_pushstring(L, message);
    lua_concat(L, 2);
    return lua_error(L);
}

int kitEq(lua_State* L) {
    lua_settop(L, 3);
    if (deepEqual(L, 1, 2, 32))
        return 0;
    const char* given = luaL_optstring(L, 3, "values differ");
    {
        std::string message =
            std::string(given) + ": expected " + describe(L, 2) + ", got " + describe(L, 1);
        pushFailure(L, message);
    }
    return lua_error(L);
}

// Raises a "file:line: " + message error; for C texts only (nothing to destroy).
int failWith(lua_State* L, const char* message) {
    luaL_where(L, 1);
    lua_pushstring(L, message);
    lua_concat(L, 2);
    return lua_error(L);
}

int kitStep(lua_State* L) {
    lua_Number n = luaL_optnumber(L, 1, 1);
    if (n < 0 || n > kMaxStepFrames || n != std::floor(n)) {
        return failWith(L, "testkit: t.step needs a whole number of frames from 0 to 1000000");
    }
    lua_settop(L, 0);
    kitOf(L)->stepFrames(static_cast<int>(n));
    return 0;
}

int kitAdvance(lua_State* L) {
    lua_Number ms = luaL_checknumber(L, 1);
    if (ms < 0 || ms > 1e12)
        return failWith(L, "testkit: t.advance needs milliseconds from 0 on");
    cocos2d::CCClock::advanceMilliseconds(static_cast<int64_t>(ms));
    return 0;
}

bool touchPhase(const char* text, TouchPhase& phase) {
    struct Name {
        const char* name;
        TouchPhase phase;
    } names[] = {{"began", TouchPhase::Began},
                 {"moved", TouchPhase::Moved},
                 {"ended", TouchPhase::Ended},
                 {"cancelled", TouchPhase::Cancelled}};
    for (const Name& n : names) {
        if (std::string(text) == n.name) {
            phase = n.phase;
            return true;
        }
    }
    return false;
}

// False with the error message pushed when the touch could not be sent.
bool sendTouch(lua_State* L, TouchPhase phase, int id, float x, float y) {
    auto& hook = testKitHooks().touch;
    if (!hook) {
        lua_pushstring(L, "testkit: touch input is not available in this build");
        return false;
    }
    std::string error;
    if (!hook(phase, id, x, y, error)) {
        pushFailure(L, "testkit: touch not delivered: " + error);
        return false;
    }
    return true;
}

int kitTouch(lua_State* L) {
    const char* phaseName = luaL_checkstring(L, 1);
    int id = luaL_checkint(L, 2);
    float x = static_cast<float>(luaL_checknumber(L, 3));
    float y = static_cast<float>(luaL_checknumber(L, 4));
    TouchPhase phase;
    if (!touchPhase(phaseName, phase)) {
        luaL_where(L, 1);
        lua_pushfstring(L, "testkit: unknown touch phase '%s' (began, moved, ended or cancelled)",
                        phaseName);
        lua_concat(L, 2);
        return lua_error(L);
    }
    if (!sendTouch(L, phase, id, x, y))
        return lua_error(L);
    return 0;
}

// A tap: began, one frame, ended, one frame.
int kitTap(lua_State* L) {
    float x = static_cast<float>(luaL_checknumber(L, 1));
    float y = static_cast<float>(luaL_checknumber(L, 2));
    lua_settop(L, 0);
    if (!sendTouch(L, TouchPhase::Began, 1, x, y))
        return lua_error(L);
    kitOf(L)->stepFrames(1);
    if (!sendTouch(L, TouchPhase::Ended, 1, x, y))
        return lua_error(L);
    kitOf(L)->stepFrames(1);
    return 0;
}

// A drag: began at the start, `steps` moves of one frame each ending at the end point, ended.
int kitDrag(lua_State* L) {
    float x1 = static_cast<float>(luaL_checknumber(L, 1));
    float y1 = static_cast<float>(luaL_checknumber(L, 2));
    float x2 = static_cast<float>(luaL_checknumber(L, 3));
    float y2 = static_cast<float>(luaL_checknumber(L, 4));
    lua_Number steps = luaL_optnumber(L, 5, kDefaultDragSteps);
    if (steps < 1 || steps > 100000 || steps != std::floor(steps)) {
        return failWith(L, "testkit: t.drag needs a whole number of steps from 1 on");
    }
    int n = static_cast<int>(steps);
    lua_settop(L, 0);
    if (!sendTouch(L, TouchPhase::Began, 1, x1, y1))
        return lua_error(L);
    for (int i = 1; i <= n; ++i) {
        kitOf(L)->stepFrames(1);
        float f = static_cast<float>(i) / n;
        if (!sendTouch(L, TouchPhase::Moved, 1, x1 + (x2 - x1) * f, y1 + (y2 - y1) * f)) {
            return lua_error(L);
        }
    }
    kitOf(L)->stepFrames(1);
    if (!sendTouch(L, TouchPhase::Ended, 1, x2, y2))
        return lua_error(L);
    kitOf(L)->stepFrames(1);
    return 0;
}

int kitPixel(lua_State* L) {
    float x = static_cast<float>(luaL_checknumber(L, 1));
    float y = static_cast<float>(luaL_checknumber(L, 2));
    auto& hook = testKitHooks().pixel;
    if (!hook) {
        lua_pushstring(L, "testkit: pixel reading is not available in this build");
        return lua_error(L);
    }
    unsigned char rgba[4] = {0, 0, 0, 0};
    bool ok;
    {
        std::string error;
        ok = hook(x, y, rgba, error);
        if (!ok)
            pushFailure(L, "testkit: t.pixel failed: " + error);
    }
    if (!ok)
        return lua_error(L);
    for (unsigned char c : rgba)
        lua_pushinteger(L, c);
    return 4;
}

int kitScreenshot(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    auto& hook = testKitHooks().screenshot;
    if (!hook) {
        lua_pushstring(L, "testkit: screenshots are not available in this build");
        return lua_error(L);
    }
    bool ok;
    {
        std::string error;
        ok = hook(path, error);
        if (!ok)
            pushFailure(L, "testkit: t.screenshot failed: " + error);
    }
    if (!ok)
        return lua_error(L);
    return 0;
}

void pushLines(lua_State* L, const std::vector<std::string>& lines) {
    lua_createtable(L, static_cast<int>(lines.size()), 0);
    int i = 1;
    for (const std::string& line : lines) {
        lua_pushlstring(L, line.data(), line.size());
        lua_rawseti(L, -2, i++);
    }
}

int kitLog(lua_State* L) {
    pushLines(L, kitOf(L)->logLines());
    return 1;
}

int kitClearLog(lua_State* L) {
    kitOf(L)->clearLog();
    return 0;
}

int kitSounds(lua_State* L) {
    auto& hook = testKitHooks().sounds;
    if (!hook) {
        lua_pushstring(L, "testkit: sound recording is not available in this build");
        return lua_error(L);
    }
    pushLines(L, hook());
    return 1;
}

// Steps frames until fn() gives a true value, which it returns. Between frames the worker
// threads (network, downloads) get a millisecond of real time to answer; the test clock moves
// only with the frames. An error in fn fails the test as it stands. Frames empty this
// function's stack (see kitTest), so fn waits in the registry.
int kitWaitUntil(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_Number limit = luaL_optnumber(L, 2, kDefaultWaitFrames);
    char what[256];
    snprintf(what, sizeof(what), "%s", luaL_optstring(L, 3, "the condition"));
    if (limit < 0 || limit > kMaxStepFrames || limit != std::floor(limit)) {
        return failWith(L, "testkit: t.waitUntil needs a whole number of frames from 0 to 1000000");
    }
    int frames = static_cast<int>(limit);
    lua_settop(L, 1);
    int function = luaL_ref(L, LUA_REGISTRYINDEX);
    for (int i = 0;; ++i) {
        lua_settop(L, 0);
        lua_rawgeti(L, LUA_REGISTRYINDEX, function);
        if (lua_pcall(L, 0, 1, 0) != 0) {
            luaL_unref(L, LUA_REGISTRYINDEX, function);
            return lua_error(L);  // fn's own error, as fn raised it
        }
        if (lua_toboolean(L, -1)) {
            luaL_unref(L, LUA_REGISTRYINDEX, function);
            return 1;
        }
        if (i == frames)
            break;
        lua_settop(L, 0);
        kitOf(L)->stepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    luaL_unref(L, LUA_REGISTRYINDEX, function);
    luaL_where(L, 1);
    lua_pushfstring(L, "testkit: t.waitUntil: %s did not hold within %d frames", what, frames);
    lua_concat(L, 2);
    return lua_error(L);
}

// The dev server's command-line options from the options table; false with the error message
// pushed when the table holds something else.
bool devServerArguments(lua_State* L, int index, std::vector<std::string>& arguments) {
    if (lua_isnoneornil(L, index))
        return true;
    if (!lua_istable(L, index)) {
        lua_pushstring(L, "testkit: t.devserver takes a table of options");
        return false;
    }
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        const char* key = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : "";
        if (std::strcmp(key, "httpRoot") == 0 && lua_type(L, -1) == LUA_TSTRING) {
            arguments.push_back("--http-root");
            arguments.push_back(lua_tostring(L, -1));
        } else if (std::strcmp(key, "clockOffset") == 0 && lua_type(L, -1) == LUA_TNUMBER) {
            arguments.push_back("--clock-offset");
            arguments.push_back(std::to_string(static_cast<long long>(lua_tonumber(L, -1))));
        } else if (std::strcmp(key, "updates") == 0 && lua_type(L, -1) == LUA_TSTRING) {
            arguments.push_back("--updates");
            arguments.push_back(lua_tostring(L, -1));
        } else if (std::strcmp(key, "updates") == 0 && lua_type(L, -1) == LUA_TBOOLEAN) {
            if (lua_toboolean(L, -1))
                arguments.push_back("--demo-updates");
        } else {
            lua_pop(L, 2);
            lua_pushfstring(L,
                            "testkit: t.devserver: unknown option '%s' or a value of the wrong "
                            "type (httpRoot = folder, clockOffset = milliseconds, updates = "
                            "folder or true)",
                            key);
            return false;
        }
        lua_pop(L, 1);
    }
    return true;
}

int kitDevserver(lua_State* L) {
    lua_settop(L, 1);
    bool ok;
    int port = 0, httpPort = 0;
    {
        std::vector<std::string> arguments;
        ok = devServerArguments(L, 1, arguments);
        if (ok) {
            std::string error;
            ok = kitOf(L)->startDevServer(arguments, port, httpPort, error);
            if (!ok)
                pushFailure(L, "testkit: t.devserver: " + error);
        } else {
            pushFailure(L, lua_tostring(L, -1));
        }
    }
    if (!ok)
        return lua_error(L);
    lua_pushstring(L, "127.0.0.1");
    lua_pushinteger(L, port);
    lua_pushinteger(L, httpPort);
    return 3;
}

int kitStopDevserver(lua_State* L) {
    int port = luaL_checkint(L, 1);
    if (!kitOf(L)->stopDevServer(port))
        return failWith(L,
                        "testkit: t.stopDevserver: no dev server of this test run has that port");
    return 0;
}

int openTestKit(lua_State* L) {
    const luaL_Reg functions[] = {{"test", kitTest},
                                  {"ok", kitOk},
                                  {"eq", kitEq},
                                  {"step", kitStep},
                                  {"advance", kitAdvance},
                                  {"touch", kitTouch},
                                  {"tap", kitTap},
                                  {"drag", kitDrag},
                                  {"pixel", kitPixel},
                                  {"screenshot", kitScreenshot},
                                  {"log", kitLog},
                                  {"clearLog", kitClearLog},
                                  {"sounds", kitSounds},
                                  {"waitUntil", kitWaitUntil},
                                  {"devserver", kitDevserver},
                                  {"stopDevserver", kitStopDevserver},
                                  {nullptr, nullptr}};
    void* kit = lua_touserdata(L, lua_upvalueindex(1));
    lua_newtable(L);
    for (const luaL_Reg* f = functions; f->name; ++f) {
        lua_pushlightuserdata(L, kit);
        lua_pushcclosure(L, f->func, 1);
        lua_setfield(L, -2, f->name);
    }
    return 1;
}

}  // namespace

TestKitHooks& testKitHooks() {
    static TestKitHooks hooks;
    return hooks;
}

TestKit::TestKit(std::function<void(int)> stepFrames, std::function<void()> freshState)
    : m_stepFrames(std::move(stepFrames)), m_freshState(std::move(freshState)) {}

TestKit::~TestKit() {
    stopDevServers(false);
    cocos2d::CCLogSetSink(nullptr);
}

void TestKit::install(lua_State* L) {
    cocos2d::CCLogSetSink([this](const std::string& line) {
        std::lock_guard<std::mutex> lock(g_logMutex);
        m_log.push_back(line);
    });
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, "preload");
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, openTestKit, 1);
        lua_setfield(L, -2, "testkit");
    }
    lua_pop(L, 2);
}

void TestKit::clearState() {
    if (m_freshState)
        m_freshState();
    clearLog();
    if (testKitHooks().clearSounds)
        testKitHooks().clearSounds();
}

void TestKit::beginFile() {
    clearState();
}

void TestKit::endFile() {
    stopDevServers(false);
}

void TestKit::beginTest() {
    clearState();
    inTest = true;
}

void TestKit::endTest() {
    inTest = false;
    stopDevServers(true);
}

namespace {

// The dev server of the same build sits beside the client.
std::string devServerPath() {
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0)
        return std::string();
    std::string path(exe, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1) + "brightmoor-devserver";
}

std::string readWhole(const std::string& path) {
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        text.append(buf, n);
    fclose(f);
    return text;
}

// The number after `label` at the start of a line of `text`; 0 when there is none yet.
int portAfter(const std::string& text, const char* label) {
    size_t at = 0;
    std::string prefix = std::string(label) + " ";
    while ((at = text.find(prefix, at)) != std::string::npos) {
        if (at == 0 || text[at - 1] == '\n') {
            size_t end = text.find('\n', at);
            if (end == std::string::npos)
                return 0;  // the line is not complete yet
            return std::atoi(text.c_str() + at + prefix.size());
        }
        at += prefix.size();
    }
    return 0;
}

// Ends a process: SIGTERM, then SIGKILL when it has not ended within the limit.
void endProcess(int pid) {
    kill(pid, SIGTERM);
    for (int waited = 0; waited < kDevServerStopMs; waited += 5) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace

// The server's output goes to a file of its own (unlinked once the ports are read), so it can
// write its log for as long as it runs without anyone reading a pipe.
bool TestKit::startDevServer(const std::vector<std::string>& arguments, int& port, int& httpPort,
                             std::string& error) {
    std::string server = devServerPath();
    if (server.empty() || access(server.c_str(), X_OK) != 0) {
        error = "no dev server beside the client (" + server + ")";
        return false;
    }
    const char* tmp = getenv("TMPDIR");
    std::string output = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/bm_devserver_XXXXXX";
    int fd = mkstemp(&output[0]);
    if (fd < 0) {
        error = std::string("cannot make a file for its output: ") + strerror(errno);
        return false;
    }
    std::vector<std::string> args = {server, "--port", "0", "--http-port", "0"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    posix_spawn_file_actions_adddup2(&actions, fd, 2);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, server.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    if (rc != 0) {
        unlink(output.c_str());
        error = "cannot start " + server + ": " + strerror(rc);
        return false;
    }
    port = httpPort = 0;
    std::string text;
    for (int waited = 0; waited < kDevServerStartMs; waited += 5) {
        text = readWhole(output);
        port = portAfter(text, "listening on");
        httpPort = portAfter(text, "http on");
        if (port > 0 && httpPort > 0)
            break;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            unlink(output.c_str());
            error = "the dev server ended before it listened: " + text.substr(0, 400);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    unlink(output.c_str());
    if (port <= 0 || httpPort <= 0) {
        endProcess(pid);
        error = "the dev server did not say its ports within 10 s: " + text.substr(0, 400);
        return false;
    }
    m_servers.push_back({pid, port, inTest});
    return true;
}

bool TestKit::stopDevServer(int port) {
    for (auto it = m_servers.begin(); it != m_servers.end(); ++it) {
        if (it->port == port) {
            endProcess(it->pid);
            m_servers.erase(it);
            return true;
        }
    }
    return false;
}

void TestKit::stopDevServers(bool onlyTests) {
    for (auto it = m_servers.begin(); it != m_servers.end();) {
        if (!onlyTests || it->ownedByTest) {
            endProcess(it->pid);
            it = m_servers.erase(it);
        } else {
            ++it;
        }
    }
}

void TestKit::failFile(const std::string& name, const std::string& why) {
    recordResult(name, false, why);
}

// One line per test: a multi-line reason (tolua's argument errors) is joined with " | ".
void TestKit::recordResult(const std::string& name, bool ok, const std::string& why) {
    if (ok) {
        ++m_passed;
        printf("ok %s\n", name.c_str());
    } else {
        ++m_failed;
        std::string line;
        size_t start = 0;
        while (start <= why.size()) {
            size_t end = why.find('\n', start);
            if (end == std::string::npos)
                end = why.size();
            std::string part = why.substr(start, end - start);
            size_t a = part.find_first_not_of(" \t");
            size_t b = part.find_last_not_of(" \t");
            if (a != std::string::npos) {
                if (!line.empty())
                    line += " | ";
                line += part.substr(a, b - a + 1);
            }
            start = end + 1;
        }
        printf("FAIL %s: %s\n", name.c_str(), line.c_str());
    }
    fflush(stdout);
}

std::vector<std::string> TestKit::logLines() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    return m_log;
}

void TestKit::clearLog() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    m_log.clear();
}

}  // namespace brightmoor
