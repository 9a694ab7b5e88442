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

#include <cmath>
#include <cstdio>
#include <mutex>

#include "CCClock.h"
#include "CCCommon.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
}

namespace brightmoor {

namespace {

std::mutex g_logMutex;

// Frames one t.step call may run; keeps a mistyped count from hanging the run.
const lua_Number kMaxStepFrames = 1000000;
const int kDefaultDragSteps = 10;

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
    lua_settop(L, 2);
    lua_pushcfunction(L, messageHandler);
    lua_insert(L, 2);
    kit->inTest = true;
    int status = lua_pcall(L, 0, 0, 2);
    kit->inTest = false;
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

int openTestKit(lua_State* L) {
    const luaL_Reg functions[] = {{"test", kitTest},       {"ok", kitOk},
                                  {"eq", kitEq},           {"step", kitStep},
                                  {"advance", kitAdvance}, {"touch", kitTouch},
                                  {"tap", kitTap},         {"drag", kitDrag},
                                  {"pixel", kitPixel},     {"screenshot", kitScreenshot},
                                  {"log", kitLog},         {"clearLog", kitClearLog},
                                  {"sounds", kitSounds},   {nullptr, nullptr}};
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

TestKit::TestKit(std::function<void(int)> stepFrames) : m_stepFrames(std::move(stepFrames)) {}

TestKit::~TestKit() {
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

void TestKit::beginFile() {
    clearLog();
    if (testKitHooks().clearSounds)
        testKitHooks().clearSounds();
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
