/*
 * Collects the Lua test files of a path and runs them one after another in the launched client,
 * all in a single Lua state. Before each file the script globals and loaded modules go back to
 * their state at launch, package.path is rebuilt, and the kit supplies an empty scene. Every frame
 * a test steps goes through one closure, which moves the test clock, runs the frame hooks and the
 * director, and swaps the window. Failures to load or at top level are counted in the kit along
 * with the test results, and its failure count decides the exit code.
 */
#include "TestRunner.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>

#include "CCDirector.h"
#include "CCEGLView.h"
#include "CCLuaEngine.h"
#include "CCLuaStack.h"
#include "CCScene.h"
#include "CCScheduler.h"
#include "FrameClock.h"
#include "FrameHooks.h"
#include "NullAudioBackend.h"
#include "ShellWindow.h"
#include "SimpleAudioEngine.h"
#include "TestKit.h"
#include "CCTouchInjector.h"

USING_NS_CC;

namespace brightmoor {

namespace {

// Remembers the script globals and loaded modules as the launch left them, and puts them back
// before each test file, so no file sees what an earlier one defined.
const char* const kBaselineChunk =
    "local G, loaded = _G, package.loaded\n"
    "local baseG, baseLoaded = {}, {}\n"
    "for k, v in pairs(G) do baseG[k] = v end\n"
    "for k, v in pairs(loaded) do baseLoaded[k] = v end\n"
    "local function restore(t, base)\n"
    "  for k in pairs(t) do if base[k] == nil then t[k] = nil end end\n"
    "  for k, v in pairs(base) do t[k] = v end\n"
    "end\n"
    "return function() restore(G, baseG) restore(loaded, baseLoaded) end\n";

std::string baseName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Fills the hooks the shell itself can serve.
void installShellHooks() {
    // Only empty hooks are filled, so one set earlier by another part of the client stays in
    // place. The pixel and screenshot hooks are not set here.
    TestKitHooks& hooks = testKitHooks();
    if (!hooks.touch) {
        // World point -> view frame pixels -> the view's touch handling -> touch dispatcher.
        hooks.touch = [](TouchPhase phase, int id, float x, float y, std::string& error) {
            // The phase crosses as a plain number, Began 0 to Cancelled 3, so reordering
            // TouchPhase changes what the injector receives.
            return ccInjectTouch(static_cast<int>(phase), id, x, y, error);
        };
    }
    if (!hooks.sounds) {
        hooks.sounds = []() {
            auto* backend = CocosDenshion::SimpleAudioEngine::sharedEngine()->getNullBackend();
            // Without a null backend the list is empty rather than an error.
            return backend ? backend->playedEffects() : std::vector<std::string>();
        };
    }
    if (!hooks.clearSounds) {
        hooks.clearSounds = []() {
            auto* backend = CocosDenshion::SimpleAudioEngine::sharedEngine()->getNullBackend();
            if (backend)
                backend->clear();
        };
    }
}

// A new, empty running scene; the previous one exits and is cleaned up within the frame.
// Whatever an earlier file scheduled (script functions, timers, updates) is dropped; the
// engine's own system-priority updates (the action manager) stay.
void freshScene(const std::function<void(int)>& stepFrames) {
    CCDirector* director = CCDirector::sharedDirector();
    director->getScheduler()->unscheduleAllWithMinPriority(kCCPriorityNonSystemMin);
    CCScene* scene = CCScene::create();
    // runWithScene is only for a director that has no scene yet; later calls must replace the
    // running one.
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    // The director switches scenes inside its main loop, so without this frame the old scene would
    // still be running on return. It also moves the test clock by one frame.
    stepFrames(1);
}

// The test file's folder goes first on package.path, so the file can require its own helpers.
void putFolderOnPath(lua_State* L, const std::string& file, const std::string& basePath) {
    // Made absolute so that lookups don't depend on the working directory: tests/menu.lua run from
    // /work puts "/work/tests/?.lua;" in front of basePath. The path is built from basePath each
    // time, so folders of earlier files do not pile up.
    std::string folder = std::filesystem::absolute(file).parent_path().string();
    std::string path = folder + "/?.lua;" + basePath;
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_pushlstring(L, path.data(), path.size());
        lua_setfield(L, -2, "path");
    }
    lua_pop(L, 1);
}

std::string packagePath(lua_State* L) {
    std::string path;
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "path");
        if (lua_isstring(L, -1))
            path = lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return path;
}

}  // namespace

std::vector<std::string> collectTestFiles(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        // A path naming a file is taken whatever its extension; the .lua filter applies to folders
        // only.
        files.push_back(path);
        return files;
    }
    if (!fs::is_directory(path, ec)) {
        error = "no test file or folder '" + path + "'";
        return files;
    }
    // Subfolders are not entered, so helpers kept in one are not run as tests.
    for (const auto& entry : fs::directory_iterator(path, ec)) {
        if (entry.path().extension() == ".lua" && entry.is_regular_file(ec)) {
            files.push_back(entry.path().string());
        }
    }
    // Directory order is unspecified. The sort compares characters, so test10.lua runs before
    // test2.lua.
    std::sort(files.begin(), files.end());
    if (files.empty())
        error = "no *.lua test files in '" + path + "'";
    return files;
}

int runTests(const std::string& path, ShellWindow& window, FrameClock& clock) {
    std::string error;
    std::vector<std::string> files = collectTestFiles(path, error);
    // Having nothing to run counts as a failure, although the summary shows 0 failed.
    if (files.empty()) {
        fprintf(stderr, "brightmoor: %s\n", error.c_str());
        printf("0 passed, 0 failed\n");
        return 1;
    }

    installShellHooks();
    lua_State* L = CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    std::function<void(int)> stepFrames = [&window, &clock](int frames) {
        for (int i = 0; i < frames; ++i) {
            // The clock moves first, so hooks and scheduled code in this frame already see the new
            // time.
            clock.advanceFrame();
            runBeforeFrameHooks();
            CCDirector::sharedDirector()->mainLoop();
            runAfterFrameHooks();
            window.swap();
        }
    };
    // The kit's callback holds stepFrames by reference; stepFrames is declared first and so
    // outlives the kit.
    TestKit kit(stepFrames, [&stepFrames] { freshScene(stepFrames); });
    kit.install(L);
    // Read once, before any test folder is added, as the common tail of every file's path.
    const std::string basePath = packagePath(L);

    int restoreRef = LUA_NOREF;
    if (luaL_loadstring(L, kBaselineChunk) == 0 && lua_pcall(L, 0, 1, 0) == 0) {
        // The restore function is kept in the registry, outside the two tables it resets. If the
        // chunk fails, the reference stays LUA_NOREF and the files run without the reset.
        restoreRef = luaL_ref(L, LUA_REGISTRYINDEX);
    } else {
        lua_pop(L, 1);
    }

    for (const std::string& file : files) {
        lua_settop(L, 0);
        if (restoreRef != LUA_NOREF) {
            // Modules loaded since the launch leave package.loaded here, so a helper required by
            // two files is loaded anew for the second.
            lua_rawgeti(L, LUA_REGISTRYINDEX, restoreRef);
            if (lua_pcall(L, 0, 0, 0) != 0)
                lua_pop(L, 1);
        }
        putFolderOnPath(L, file, basePath);
        kit.beginFile();

        int status = luaL_loadfile(L, file.c_str());
        if (status == 0)
            status = lua_pcall(L, 0, 0, 0);
        if (status != 0) {
            // An error value that is neither string nor number, such as a table, gives null here.
            // The text belongs to the Lua stack, so it must be used before the settop below.
            const char* why = lua_tostring(L, -1);
            kit.failFile(baseName(file), why ? why : "error");
        }
        lua_settop(L, 0);
        kit.endFile();
    }
    if (restoreRef != LUA_NOREF)
        luaL_unref(L, LUA_REGISTRYINDEX, restoreRef);

    printf("%d passed, %d failed\n", kit.passed(), kit.failed());
    fflush(stdout);
    return kit.failed() == 0 ? 0 : 1;
}

}  // namespace brightmoor
