/*
 * Ties engine objects and Lua functions to numeric ids through tables in the Lua registry. Pushing
 * an object records its pointer and type under its id; removing that id uses the type to find
 * tolua++'s userdata box, and the pointer to find the userdata to empty. Functions get their ids
 * from a counter shared by all Lua states in the process and are fetched or forgotten by id.
 * Separately, the class-call patch replaces tolua++'s __call in the class metatables already
 * registered.
 */
#include "tolua_fix.h"

#include <cstdlib>
#include <string>

#include "CCCommon.h"

// tolua++ keeps the userdata of every pushed pointer in a weak table ("tolua_ubox") shared by
// a class hierarchy, remembers collectable pointers in "tolua_gc", and marks "no peer table"
// by giving the userdata the registry as its environment.

static int s_function_ref_id = 0;

// A handler id returned to the script (a LUA_FUNCTION result) is boxed by the generated code
// in an int made with new; without a collector of its own tolua++ would free() it.
static int collect_function_box(lua_State* L) {
    int* box = static_cast<int*>(tolua_tousertype(L, 1, nullptr));
    if (box) {
        // The userdata and tolua++'s tables let go of the address before it is freed, because a
        // later allocation may get the same one.
        toluafix_invalidate_userdata(L, 1, box);
        delete box;
    }
    return 0;
}

// tolua++'s __call of class tables, found on its common class metatable the first time.
static lua_CFunction s_stock_class_call = nullptr;

// The class's ".call" (its constructor) with every result; anything else that is called goes
// to tolua++'s own event.
static int class_call_all_results(lua_State* L) {
    if (lua_istable(L, 1)) {
        lua_pushstring(L, ".call");
        lua_rawget(L, 1);
        if (lua_isfunction(L, -1)) {
            // The constructor goes beneath the class table, which thus becomes its first argument:
            // calling C(a, b) runs .call(C, a, b).
            lua_insert(L, 1);
            lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
            return lua_gettop(L);
        }
        lua_pop(L, 1);
    }
    lua_pushcfunction(L, s_stock_class_call);
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

void toluafix_fix_class_calls(lua_State* L) {
    if (!s_stock_class_call) {
        luaL_getmetatable(L, "tolua_commonclass");
        if (lua_istable(L, -1)) {
            lua_pushstring(L, "__call");
            lua_rawget(L, -2);
            s_stock_class_call = lua_tocfunction(L, -1);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        // Taking class_call_all_results itself for the stock function would make its fallback call
        // itself without end, so nothing is kept in that case.
        if (!s_stock_class_call || s_stock_class_call == class_call_all_results) {
            s_stock_class_call = nullptr;
            return;
        }
    }
    // Every class metatable is kept in the registry under its type name.
    lua_pushnil(L);
    // Only the metatables are changed, not the registry being walked, so lua_next can go on.
    // Tables whose __call is not the stock function are left alone, which also makes a repeated
    // run harmless.
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        if (lua_istable(L, -1)) {
            lua_pushstring(L, "__call");
            lua_rawget(L, -2);
            bool stock = lua_tocfunction(L, -1) == s_stock_class_call;
            lua_pop(L, 1);
            if (stock) {
                lua_pushstring(L, "__call");
                lua_pushcfunction(L, class_call_all_results);
                lua_rawset(L, -3);
            }
        }
        lua_pop(L, 1);
    }
}

void toluafix_open(lua_State* L) {
    const char* names[] = {TOLUA_REFID_PTR_MAPPING, TOLUA_REFID_TYPE_MAPPING,
                           TOLUA_REFID_FUNCTION_MAPPING};
    // Tables that exist are kept, so a second call does not lose the ids already stored in them.
    for (const char* name : names) {
        lua_pushstring(L, name);
        lua_rawget(L, LUA_REGISTRYINDEX);
        bool exists = lua_istable(L, -1);
        lua_pop(L, 1);
        if (exists)
            continue;
        lua_pushstring(L, name);
        lua_newtable(L);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    tolua_usertype(L, "LUA_FUNCTION");
    luaL_getmetatable(L, "LUA_FUNCTION");
    lua_pushstring(L, ".collector");
    lua_pushcfunction(L, collect_function_box);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// Pushes registry[name].
static void push_registry_table(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// Pushes the userdata box of a type's hierarchy (the global box when the type has none).
static void push_ubox_of_metatable(lua_State* L, int mt) {
    // mt must be an absolute index, since this push would shift a relative one.
    lua_pushstring(L, "tolua_ubox");
    lua_rawget(L, mt);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        push_registry_table(L, "tolua_ubox");
    }
}

// With its entry gone from "tolua_gc", ptr is no longer tolua++'s to free when the userdata is
// collected.
static void forget_collectable(lua_State* L, void* ptr) {
    push_registry_table(L, "tolua_gc");
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, ptr);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

void toluafix_invalidate_userdata(lua_State* L, int lo, void* ptr) {
    // A relative index is made absolute before the pushes below move the top: -1 with three values
    // on the stack becomes 3. Pseudo-indices, from LUA_REGISTRYINDEX down, stay as they are.
    if (lo < 0 && lo > LUA_REGISTRYINDEX)
        lo = lua_gettop(L) + lo + 1;
    if (!ptr)
        return;
    if (lua_type(L, lo) == LUA_TUSERDATA) {
        void** ud = static_cast<void**>(lua_touserdata(L, lo));
        if (*ud == ptr) {
            if (lua_getmetatable(L, lo)) {
                int mt = lua_gettop(L);
                push_ubox_of_metatable(L, mt);
                if (lua_istable(L, -1)) {
                    lua_pushlightuserdata(L, ptr);
                    lua_rawget(L, -2);
                    // The box entry is cleared only if it is this very userdata; another one
                    // recorded for the same address keeps its place.
                    bool boxed = lua_rawequal(L, -1, lo);
                    lua_pop(L, 1);
                    if (boxed) {
                        lua_pushlightuserdata(L, ptr);
                        lua_pushnil(L);
                        lua_rawset(L, -3);
                    }
                }
                lua_pop(L, 2);
            }
            lua_pushvalue(L, LUA_REGISTRYINDEX);
            lua_setfenv(L, lo);
            *ud = nullptr;
        }
    }
    // This runs even when the value at lo was not a view of ptr.
    forget_collectable(L, ptr);
}

int toluafix_pushusertype_ccobject(lua_State* L, int refid, int* p_refid, void* ptr,
                                   const char* type) {
    if (!ptr || !p_refid) {
        lua_pushnil(L);
        return -1;
    }
    // tolua++ pushes nothing at all for a type it does not know, which would shift every
    // argument a native caller pushes after it; such an object is pushed as nil.
    luaL_getmetatable(L, type ? type : "");
    bool registered = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!registered) {
        cocos2d::CCLog("[LUA ERROR] object pushed as unregistered type '%s'", type ? type : "");
        lua_pushnil(L);
        return -1;
    }
    // An object that already has an id keeps it: with *p_refid at 12, a refid of 40 is ignored.
    if (*p_refid == 0)
        *p_refid = refid;
    refid = *p_refid;

    push_registry_table(L, TOLUA_REFID_PTR_MAPPING);
    if (lua_istable(L, -1)) {
        lua_pushinteger(L, refid);
        lua_rawget(L, -2);
        // The first push decides the recorded type. Pushing the object again under another type
        // leaves the record alone, and removal later looks up the box through that first type.
        bool recorded = !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (!recorded) {
            lua_pushinteger(L, refid);
            lua_pushlightuserdata(L, ptr);
            lua_rawset(L, -3);
            push_registry_table(L, TOLUA_REFID_TYPE_MAPPING);
            lua_pushinteger(L, refid);
            lua_pushstring(L, type);
            lua_rawset(L, -3);
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    tolua_pushusertype(L, ptr, type);
    return 0;
}

int toluafix_remove_ccobject_by_refid(lua_State* L, int refid) {
    if (refid == 0)
        return -1;
    // The two mapping tables sit at top + 1 and top + 2 throughout, and each exit below restores
    // the old top.
    int top = lua_gettop(L);
    push_registry_table(L, TOLUA_REFID_PTR_MAPPING);
    push_registry_table(L, TOLUA_REFID_TYPE_MAPPING);
    if (!lua_istable(L, top + 1) || !lua_istable(L, top + 2)) {
        lua_settop(L, top);
        return -1;
    }
    lua_pushinteger(L, refid);
    lua_rawget(L, top + 1);
    void* ptr = lua_touserdata(L, -1);
    lua_pop(L, 1);
    lua_pushinteger(L, refid);
    lua_rawget(L, top + 2);
    // The name is copied because Lua may collect the string once it is popped and its table entry
    // is cleared.
    std::string type = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    if (!ptr) {
        lua_settop(L, top);
        return -1;
    }
    lua_pushinteger(L, refid);
    lua_pushnil(L);
    lua_rawset(L, top + 1);
    lua_pushinteger(L, refid);
    lua_pushnil(L);
    lua_rawset(L, top + 2);

    // Find the userdata the script may still hold and make it read as null.
    luaL_getmetatable(L, type.c_str());
    if (lua_istable(L, -1)) {
        push_ubox_of_metatable(L, lua_gettop(L));
        if (lua_istable(L, -1)) {
            lua_pushlightuserdata(L, ptr);
            lua_rawget(L, -2);
            // The box is weak, so the entry may already be nil; then there is no userdata to
            // empty.
            if (lua_type(L, -1) == LUA_TUSERDATA) {
                toluafix_invalidate_userdata(L, lua_gettop(L), ptr);
            }
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    // Needed for the case where no userdata was found above, as toluafix_invalidate_userdata did
    // not run then.
    forget_collectable(L, ptr);
    return 0;
}

int toluafix_ref_function(lua_State* L, int lo, int def) {
    (void)def;
    if (lua_gettop(L) < std::abs(lo) || !lua_isfunction(L, lo))
        return 0;
    // Counting up before use keeps 0 free to mean "no function".
    int refid = ++s_function_ref_id;
    push_registry_table(L, TOLUA_REFID_FUNCTION_MAPPING);
    // Creates the tables on demand if toluafix_open has not run for this state.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        toluafix_open(L);
        push_registry_table(L, TOLUA_REFID_FUNCTION_MAPPING);
    }
    lua_pushinteger(L, refid);
    lua_pushvalue(L, lo);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return refid;
}

void toluafix_get_function_by_refid(lua_State* L, int refid) {
    push_registry_table(L, TOLUA_REFID_FUNCTION_MAPPING);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    lua_pushinteger(L, refid);
    lua_rawget(L, -2);
    // Taking the table out from under the result leaves exactly one new value on the stack, the
    // function or nil.
    lua_remove(L, -2);
}

void toluafix_remove_function_by_refid(lua_State* L, int refid) {
    push_registry_table(L, TOLUA_REFID_FUNCTION_MAPPING);
    if (lua_istable(L, -1)) {
        // Storing nil deletes the entry, and an unknown id changes nothing. The counter is not
        // lowered, so the id is not given out again.
        lua_pushinteger(L, refid);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

int toluafix_next_function_refid() {
    // A forecast only: it holds until the next toluafix_ref_function call that stores a function,
    // in whichever state.
    return s_function_ref_id + 1;
}

int toluafix_isfunction(lua_State* L, int lo, const char* type, int def, tolua_Error* err) {
    (void)type;
    // def excuses only an argument beyond the end of the stack; an explicit nil is still reported
    // as an error.
    if (def && lua_gettop(L) < std::abs(lo))
        return 1;
    if (lua_gettop(L) >= std::abs(lo) && lua_isfunction(L, lo))
        return 1;
    err->index = lo;
    err->array = 0;
    err->type = "[not function]";
    return 0;
}

void toluafix_stack_dump(lua_State* L, const char* label) {
    int top = lua_gettop(L);
    cocos2d::CCLog("Lua stack dump [%s], top = %d", label ? label : "", top);
    for (int i = top; i >= 1; --i) {
        int t = lua_type(L, i);
        // Strings and numbers are read differently on purpose: lua_tostring on a number would turn
        // the stack slot itself into a string, and a dump must leave the stack unchanged.
        switch (t) {
            case LUA_TSTRING:
                cocos2d::CCLog("  [%02d] string %s", i, lua_tostring(L, i));
                break;
            case LUA_TBOOLEAN:
                cocos2d::CCLog("  [%02d] boolean %s", i, lua_toboolean(L, i) ? "true" : "false");
                break;
            case LUA_TNUMBER:
                cocos2d::CCLog("  [%02d] number %g", i, lua_tonumber(L, i));
                break;
            default:
                cocos2d::CCLog("  [%02d] %s", i, lua_typename(L, t));
        }
    }
}
