// Number keys of CCDictionary for the scripts. The declared functions take the key as a
// string, and a Lua number passes as one ("7"), so an integer-keyed dictionary could not be
// reached. Here the key's Lua type decides: a number goes to the engine's integer-key
// functions, anything else to the declared string forms. A dictionary keeps one kind of key;
// the engine refuses the other kind with a log line and no change.
#include <cmath>
#include <cstdint>

#include "CCDictionary.h"
#include "LuaBinding.h"
#include "LuaExtraForms.h"

namespace cocos2d {

namespace {

// allKeys gives integer keys back as CCInteger objects, so a key must fit one.
intptr_t numberKeyAt(lua_State* L, int i, const char* function) {
    lua_Number n = lua_tonumber(L, i);
    if (n != std::floor(n) || n < INT32_MIN || n > INT32_MAX) {
        lua_pushfstring(L, "is %s; a whole number within 32 bits expected as a key.",
                        lua_tostring(L, i));
        luaArgumentError(L, function, i, lua_tostring(L, -1));
    }
    return static_cast<intptr_t>(n);
}

// The dictionary at index 1 when the key at keyIndex is a number, else null (the call goes to
// the declared string form, which also reports a wrong self).
CCDictionary* dictionaryForNumberKey(lua_State* L, int keyIndex) {
    tolua_Error err;
    if (lua_type(L, keyIndex) != LUA_TNUMBER || !tolua_isusertype(L, 1, "CCDictionary", 0, &err))
        return nullptr;
    return static_cast<CCDictionary*>(tolua_tousertype(L, 1, nullptr));
}

int setObject(lua_State* L) {
    tolua_Error err;
    CCDictionary* self = dictionaryForNumberKey(L, 3);
    if (!self || lua_gettop(L) != 3 || !tolua_isusertype(L, 2, "CCObject", 0, &err) ||
        !tolua_tousertype(L, 2, nullptr))
        return luaCallDeclaredForm(L);
    intptr_t key = numberKeyAt(L, 3, "setObject");
    self->setObject(static_cast<CCObject*>(tolua_tousertype(L, 2, nullptr)), key);
    return 0;
}

int objectForKey(lua_State* L) {
    CCDictionary* self = dictionaryForNumberKey(L, 2);
    if (!self || lua_gettop(L) != 2)
        return luaCallDeclaredForm(L);
    toluafix_pushusertype(L, self->objectForKey(numberKeyAt(L, 2, "objectForKey")), "CCObject");
    return 1;
}

int valueForKey(lua_State* L) {
    CCDictionary* self = dictionaryForNumberKey(L, 2);
    if (!self || lua_gettop(L) != 2)
        return luaCallDeclaredForm(L);
    const CCString* value = self->valueForKey(numberKeyAt(L, 2, "valueForKey"));
    toluafix_pushusertype(L, const_cast<CCString*>(value), "CCString");
    return 1;
}

int removeObjectForKey(lua_State* L) {
    CCDictionary* self = dictionaryForNumberKey(L, 2);
    if (!self || lua_gettop(L) != 2)
        return luaCallDeclaredForm(L);
    self->removeObjectForKey(numberKeyAt(L, 2, "removeObjectForKey"));
    return 0;
}

}  // namespace

void register_dictionary_forms(lua_State* L) {
    luaPrependForm(L, "CCDictionary", "setObject", setObject);
    luaPrependForm(L, "CCDictionary", "objectForKey", objectForKey);
    luaPrependForm(L, "CCDictionary", "valueForKey", valueForKey);
    luaPrependForm(L, "CCDictionary", "removeObjectForKey", removeObjectForKey);
}

}  // namespace cocos2d
