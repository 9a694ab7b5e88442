// Classes registered with a namespaced base name ("cocos2d::CCLayer") would otherwise see an
// empty base: tolua++ knows that name only as a type of its own. This links such a name to the
// engine class it stands for, once the game's package is open, so lookups and type checks of
// the derived class follow the engine's chain.
#include "GameScriptApi.h"

#include <string>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

struct NamespacedBase {
    const char* alias;
    const char* engineName;
    const char* derived;
};

const NamespacedBase kBases[] = {
    {"cocos2d::CCLayer", "CCLayer", "CCNoticeLayer"},
};

// Adds every name the engine class passes checks for (and the class itself) to the derived
// class's super table, for the plain and the const type.
void copySupers(lua_State* L, const char* derived, const char* engineName) {
    lua_pushstring(L, "tolua_super");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    for (int constant = 0; constant < 2; ++constant) {
        std::string prefix = constant ? "const " : "";
        luaL_getmetatable(L, (prefix + derived).c_str());
        lua_rawget(L, -2);
        luaL_getmetatable(L, (prefix + engineName).c_str());
        lua_rawget(L, -3);
        if (lua_istable(L, -2) && lua_istable(L, -1)) {
            lua_pushnil(L);
            while (lua_next(L, -2)) {
                lua_pushvalue(L, -2);
                lua_insert(L, -2);
                lua_rawset(L, -5);
            }
            lua_pushstring(L, (prefix + engineName).c_str());
            lua_pushboolean(L, 1);
            lua_rawset(L, -4);
        }
        lua_pop(L, 2);
    }
    lua_pop(L, 1);
}

}  // namespace

int tolua_namespaced_bases_open(lua_State* L) {
    for (const NamespacedBase& base : kBases) {
        luaL_getmetatable(L, base.alias);
        luaL_getmetatable(L, base.engineName);
        if (lua_istable(L, -2) && lua_istable(L, -1))
            lua_setmetatable(L, -2);
        else
            lua_pop(L, 1);
        lua_pop(L, 1);
        copySupers(L, base.derived, base.engineName);
    }
    return 0;
}
