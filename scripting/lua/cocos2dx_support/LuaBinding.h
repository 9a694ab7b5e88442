// Included first by every generated binding file (through the master package). It gives
// tolua++'s generated code the project's conventions:
// - object results of engine classes (anything derived from CCObject) are pushed through the
//   engine object map, so the engine can invalidate the userdata when it destroys the object;
// - `delete` and the collectors of script-owned objects make the script's userdata read as
//   null and then destroy the object: plain classes are deleted, CCObject-derived ones give
//   up the script's reference;
// - a handler parameter (LUA_FUNCTION) becomes a registry id.
#ifndef __LUA_BINDING_H__
#define __LUA_BINDING_H__

#include <string>
#include <type_traits>

#include "CCObject.h"

// Generated files and hand-written wrappers may have included tolua++.h (and its stock
// definition) first.
#undef Mtolua_delete
#define Mtolua_delete(EXP) toluafix_delete_object(tolua_S, EXP)

#include "tolua++.h"
#include "tolua_fix.h"

// A script function handed to native code, as the registry id it is stored under.
typedef int LUA_FUNCTION;

template <class T>
inline void toluafix_pushusertype(lua_State* L, T* value, const char* type) {
    typedef typename std::remove_cv<T>::type Plain;
    if constexpr (std::is_base_of<cocos2d::CCObject, Plain>::value) {
        if (!value) {
            lua_pushnil(L);
            return;
        }
        cocos2d::CCObject* object =
            const_cast<cocos2d::CCObject*>(static_cast<const cocos2d::CCObject*>(value));
        toluafix_pushusertype_ccobject(L, static_cast<int>(object->m_uID), &object->m_nLuaID,
                                       const_cast<void*>(static_cast<const void*>(value)), type);
    } else {
        tolua_pushusertype(L, const_cast<void*>(static_cast<const void*>(value)), type);
    }
}

// The userdata at index 1 is the script's view of the object (the `delete` method's self, or
// the userdata being collected).
template <class T>
inline void toluafix_delete_object(lua_State* L, T* self) {
    typedef typename std::remove_cv<T>::type Plain;
    if (!self)
        return;
    toluafix_invalidate_userdata(L, 1, const_cast<void*>(static_cast<const void*>(self)));
    if constexpr (std::is_base_of<cocos2d::CCObject, Plain>::value) {
        const_cast<Plain*>(self)->release();
    } else {
        delete self;
    }
}

#endif
