// Argument forms of the engine's script API that a declaration cannot give: argument lists
// (CCSequence:create(a, b, c)), Lua tables (a polygon's corners) and number keys told apart
// from numeric strings (CCDictionary). Each form sits in front of the declared function of
// the same name and hands every call it does not take on to it, so the declared forms and
// their error texts stay as they are.
#ifndef __LUA_EXTRA_FORMS_H__
#define __LUA_EXTRA_FORMS_H__

#include "tolua++.h"

namespace cocos2d {

// Installs every extra form; CCLuaStack::init calls it after the declared API is registered.
void register_extra_forms(lua_State* L);

// Puts form in front of className.method (a function of the class table). The form is called
// with the declared function as its upvalue 1 and hands a call on with
// luaCallDeclaredForm. Nothing happens when the class or the method is not registered.
void luaPrependForm(lua_State* L, const char* className, const char* method, lua_CFunction form);

// Calls the declared function (upvalue 1 of the running form) with the form's arguments and
// returns all its results.
int luaCallDeclaredForm(lua_State* L);

// tolua++'s shape of an argument error: "error in function 'NAME'.\n     argument #N ...".
int luaArgumentError(lua_State* L, const char* function, int argument, const char* what);

// The forms, one register function per package that needs them.
void register_list_forms(lua_State* L);
void register_dictionary_forms(lua_State* L);
void register_draw_node_forms(lua_State* L);

}  // namespace cocos2d

#endif
