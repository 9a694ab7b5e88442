// require names reach the module searcher from scripts, and scripts build them from server data
// (a map's or a quest's module). Any name with any package.path must either load a chunk or
// answer "not found", leave the Lua stack as it was, and follow the naming rule: "a.b",
// "a/b" and "a.b.lua" name the same module.
//
// The bundle holds a/b.lua, a/b.luac (preferred), top.lua, a broken chunk and a folder named like
// a module. Input: the name (up to the first line feed), then package.path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

#include "CCFileUtils.h"
#include "CCLuaStack.h"
#include "FuzzSupport.h"

USING_NS_CC;

namespace {

const std::string& bundle() {
    static const std::string* dir = [] {
        auto* d = new std::string(bmfuzz::scratchDir() + "/bundle");
        std::error_code ec;
        std::filesystem::create_directories(*d + "/a/c.lua", ec);
        std::filesystem::create_directories(*d + "/scripts", ec);
        auto put = [&](const char* name, const char* text) {
            std::string path = *d + "/" + name;
            bmfuzz::writeFile(path, reinterpret_cast<const uint8_t*>(text),
                              std::string(text).size());
        };
        put("a/b.lua", "return 'a.b plain'");
        put("a/b.luac", "return 'a.b compiled'");
        put("top.lua", "return 1");
        put("broken.lua", "return (");
        put("scripts/inner.lua", "return 'inner'");
        CCFileUtils::sharedFileUtils()->setDefaultResourceRootPath(*d + "/");
        return d;
    }();
    return *dir;
}

// Runs the searcher on `name`; returns the chunk's name ("" when nothing was found, "?" when
// the search raised an error).
std::string search(lua_State* L, const std::string& name) {
    int top = lua_gettop(L);
    lua_pushcfunction(L, scriptModuleLoader);
    lua_pushlstring(L, name.data(), name.size());
    std::string found;
    if (lua_pcall(L, 1, 1, 0) != 0) {
        found = "?";
    } else if (lua_isfunction(L, -1)) {
        lua_Debug ar;
        lua_pushvalue(L, -1);
        lua_getinfo(L, ">S", &ar);
        found = ar.source;
    } else if (!lua_isnil(L, -1) && !lua_isstring(L, -1)) {
        abort();  // a searcher answers a loader, a message, or nothing
    }
    lua_settop(L, top);
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    (void)bundle();
    bmfuzz::Input in(data, size);
    std::string name = in.until('\n');
    std::string path = in.rest();

    // The searcher reads nothing but package.path: a bare state with that table will do.
    lua_State* L = luaL_newstate();
    lua_newtable(L);
    lua_pushlstring(L, path.data(), path.size());
    lua_setfield(L, -2, "path");
    lua_setglobal(L, "package");

    std::string found = search(L, name);
    if (lua_gettop(L) != 0)
        abort();
    // The same module under its other spellings (names with ".luac" in them, or already ending in
    // ".lua", follow their own rule).
    bool endsInLua = name.size() >= 4 && name.compare(name.size() - 4, 4, ".lua") == 0;
    if (!endsInLua && name.find(".luac") == std::string::npos &&
        name.find('\0') == std::string::npos) {
        if (search(L, name + ".lua") != found)
            abort();
        std::string slashed = name;
        for (char& c : slashed)
            if (c == '.')
                c = '/';
        if (search(L, slashed) != found)
            abort();
    }
    lua_close(L);
    return 0;
}
