// The engine's additions to tolua++: handler references kept in the registry, the map from
// engine objects to their script userdata (so a destroyed object's userdata reads as null),
// and the helpers the generated wrappers call for pushing, deleting and collecting objects.
#ifndef __TOLUA_FIX_H__
#define __TOLUA_FIX_H__

#include "tolua++.h"

// Registry tables, by the names the scripts and the engine know them by.
#define TOLUA_REFID_PTR_MAPPING "toluafix_refid_ptr_mapping"
#define TOLUA_REFID_TYPE_MAPPING "toluafix_refid_type_mapping"
#define TOLUA_REFID_FUNCTION_MAPPING "toluafix_refid_function_mapping"

// Creates the registry tables and gives the "LUA_FUNCTION" box type (a handler id returned
// to the script) its collector. Call once per state, after tolua_open.
void toluafix_open(lua_State* L);

// Pushes an engine object through the object map: when *p_refid is 0 it becomes refid; the
// pointer and type are recorded under that id, and the object is pushed as typed userdata
// (one userdata per pointer, as tolua++ keeps them). A null ptr, or a type tolua++ does not know,
// pushes nil. Returns 0 when the object was pushed, -1 otherwise.
int toluafix_pushusertype_ccobject(lua_State* L, int refid, int* p_refid, void* ptr,
                                   const char* type);

// The object recorded under refid is gone: its userdata (if the script still holds it) now
// reads as null, its peer table is dropped and it leaves tolua++'s pointer tables, so a later
// call on it raises "invalid 'self' ..." and a new object at the same address gets a fresh
// userdata. Returns 0 when something was recorded under refid.
int toluafix_remove_ccobject_by_refid(lua_State* L, int refid);

// Makes the userdata at index lo (when it is the script's view of ptr) read as null and drops
// ptr from tolua++'s userdata box and collection tables. Used by delete and by the map.
void toluafix_invalidate_userdata(lua_State* L, int lo, void* ptr);

// Handler references: stores the function at lo under the next id (ids count up from 1 and
// are never reused) and returns it; returns 0 when lo holds no function.
int toluafix_ref_function(lua_State* L, int lo, int def);
// Pushes the function stored under refid, or nil.
void toluafix_get_function_by_refid(lua_State* L, int refid);
// Forgets the function stored under refid (the engine's own use; game code never does).
void toluafix_remove_function_by_refid(lua_State* L, int refid);
// The id the next stored function will get.
int toluafix_next_function_refid();

// tolua++ style check for a handler argument: reports "[not function]" as the expected type.
int toluafix_isfunction(lua_State* L, int lo, const char* type, int def, tolua_Error* err);

// Makes calling a class table (GameConnection("host", 1)) return every result of its
// constructor, as new and new_local do: tolua++'s own __call keeps only the first, dropping the
// string arguments pushed back after the object. Covers every class registered so far; call it
// again after registering more.
void toluafix_fix_class_calls(lua_State* L);

// Prints the Lua stack to the engine log (debugging aid).
void toluafix_stack_dump(lua_State* L, const char* label);

#endif
