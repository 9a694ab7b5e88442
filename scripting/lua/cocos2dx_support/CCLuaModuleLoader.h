// The module searcher that CCLuaStack installs at position 2 of package.loaders.
#ifndef __CC_LUA_MODULE_LOADER_H__
#define __CC_LUA_MODULE_LOADER_H__

extern "C" {
#include "lua.h"
}

// Finds a module by its name (normalised: "a.b", "a.b.lua" and "a/b" name a/b) in each
// package.path entry, then in the engine's search paths; leaves the compiled chunk (decrypted
// when signed) on the stack and returns 1, or returns 0 when there is no such module.
extern "C" int scriptModuleLoader(lua_State* L);

#endif
