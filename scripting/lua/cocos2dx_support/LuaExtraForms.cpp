/*
 * Each swap in a class table replaces the current function with a C closure holding that function
 * as its upvalue, so prepending to one method twice chains the forms.
 */
#include "LuaExtraForms.h"

namespace cocos2d {

void register_extra_forms(lua_State* L) {
    register_list_forms(L);
    register_dictionary_forms(L);
    register_draw_node_forms(L);
}

void luaPrependForm(lua_State* L, const char* className, const char* method, lua_CFunction form) {
    luaL_getmetatable(L, className);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushstring(L, method);
    lua_rawget(L, -2);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 2);
        return;
    }
    // The closure consumes the function on top of the stack, leaving it just above the class
    // table; the name must then go beneath it for lua_rawset.
    lua_pushcclosure(L, form, 1);
    lua_pushstring(L, method);
    lua_insert(L, -2);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

int luaCallDeclaredForm(lua_State* L) {
    int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, n, LUA_MULTRET);
    return lua_gettop(L);
}

int luaArgumentError(lua_State* L, const char* function, int argument, const char* what) {
    return luaL_error(L, "error in function '%s'.\n     argument #%d %s", function, argument, what);
}

}  // namespace cocos2d
