// Argument-list forms of the engine's create functions, as C++ callers write them with a
// null-terminated list: CCSequence:create(a1, a2, ...), CCSpawn:create(a1, a2, ...),
// CCMenu:create(item1, item2, ...), CCMenuItemToggle:create(item1, item2, ...) and
// CCArray:create(o1, o2, ...). The entries are gathered into an array and built as the declared
// array forms build them. A call whose first entry is no list entry (an array, or nothing at
// all) goes to the declared forms as it is.
//
// Nils: nils at the end of the list are dropped (the C++ list's closing NULL, carried over by
// scripts written from C++ code); a nil with entries after it is refused with an error, since
// quietly dropping what follows it would run half a sequence or show half a menu.
#include "CCActionInterval.h"
#include "CCArray.h"
#include "CCMenu.h"
#include "CCMenuItem.h"
#include "LuaBinding.h"
#include "LuaExtraForms.h"

namespace cocos2d {

namespace {

CCArray* theArray(CCArray* entries) {
    return entries;
}

// A toggle showing the first item, the others to switch through.
CCMenuItemToggle* toggleOf(CCArray* items) {
    CCMenuItemToggle* toggle =
        CCMenuItemToggle::create(static_cast<CCMenuItem*>(items->objectAtIndex(0)));
    for (unsigned int i = 1; toggle && i < items->count(); ++i)
        toggle->addSubItem(static_cast<CCMenuItem*>(items->objectAtIndex(i)));
    return toggle;
}

// The entry at index i as the engine object it is, or null when it is not one of the list's
// entry type (or its object is gone).
template <class Entry>
CCObject* entryAt(lua_State* L, int i, const char* entryType) {
    tolua_Error err;
    if (!tolua_isusertype(L, i, entryType, 0, &err))
        return nullptr;
    return static_cast<Entry*>(tolua_tousertype(L, i, nullptr));
}

// className:create(entry, ...) built by make from the entries, each an entryType.
template <class Entry, class Result, Result* (*make)(CCArray*)>
int createFromList(lua_State* L, const char* className, const char* entryType) {
    tolua_Error err;
    int last = lua_gettop(L);
    while (last > 2 && lua_isnil(L, last))
        --last;
    if (!tolua_isusertable(L, 1, className, 0, &err) || last < 2 ||
        !entryAt<Entry>(L, 2, entryType))
        return luaCallDeclaredForm(L);
    for (int i = 3; i <= last; ++i) {
        if (lua_isnil(L, i))
            return luaArgumentError(L, "create", i,
                                    "is nil and entries follow it; a nil may only end the list.");
        if (!entryAt<Entry>(L, i, entryType)) {
            lua_pushfstring(L, "is '%s'; '%s' expected.", tolua_typename(L, i), entryType);
            return luaArgumentError(L, "create", i, lua_tostring(L, -1));
        }
    }
    CCArray* entries = CCArray::createWithCapacity(static_cast<unsigned int>(last - 1));
    for (int i = 2; i <= last; ++i)
        entries->addObject(entryAt<Entry>(L, i, entryType));
    toluafix_pushusertype(L, make(entries), className);
    return 1;
}

int sequenceFromList(lua_State* L) {
    return createFromList<CCFiniteTimeAction, CCSequence, &CCSequence::create>(
        L, "CCSequence", "CCFiniteTimeAction");
}

int spawnFromList(lua_State* L) {
    return createFromList<CCFiniteTimeAction, CCSpawn, &CCSpawn::create>(L, "CCSpawn",
                                                                         "CCFiniteTimeAction");
}

int menuFromList(lua_State* L) {
    return createFromList<CCMenuItem, CCMenu, &CCMenu::createWithArray>(L, "CCMenu", "CCMenuItem");
}

int toggleFromList(lua_State* L) {
    return createFromList<CCMenuItem, CCMenuItemToggle, &toggleOf>(L, "CCMenuItemToggle",
                                                                   "CCMenuItem");
}

int arrayFromList(lua_State* L) {
    return createFromList<CCObject, CCArray, &theArray>(L, "CCArray", "CCObject");
}

}  // namespace

void register_list_forms(lua_State* L) {
    luaPrependForm(L, "CCSequence", "create", sequenceFromList);
    luaPrependForm(L, "CCSpawn", "create", spawnFromList);
    luaPrependForm(L, "CCMenu", "create", menuFromList);
    luaPrependForm(L, "CCMenuItemToggle", "create", toggleFromList);
    luaPrependForm(L, "CCArray", "create", arrayFromList);
}

}  // namespace cocos2d
