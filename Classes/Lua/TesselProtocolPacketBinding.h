// The script side of a packet's life, included by TesselProtocolPacket.pkg's wrappers (after
// LuaBinding.h). A packet's buffer() is a view into the packet: when the packet goes (the
// scripts' release, or the collector of a script-owned one), the userdata of that buffer is
// made to read as null as well, so a later encryptBuffer(b, ...) is refused instead of reading
// freed memory.
#ifndef __TESSEL_PROTOCOL_PACKET_BINDING_H__
#define __TESSEL_PROTOCOL_PACKET_BINDING_H__

#include "LuaBinding.h"
#include "ProtocolPacket.h"

// The userdata tolua++ keeps for `buffer` (pushed as a "Buffer"), if any, reads as null.
inline void forgetPacketBuffer(lua_State* L, Tessel::Buffer* buffer) {
    int top = lua_gettop(L);
    luaL_getmetatable(L, "Buffer");
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, -2);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushstring(L, "tolua_ubox");
            lua_rawget(L, LUA_REGISTRYINDEX);
        }
        if (lua_istable(L, -1)) {
            lua_pushlightuserdata(L, buffer);
            lua_rawget(L, -2);
            if (lua_type(L, -1) == LUA_TUSERDATA)
                toluafix_invalidate_userdata(L, lua_gettop(L), buffer);
        }
    }
    lua_settop(L, top);
}

// release and the collector: the packet's userdata (index 1) and its buffer's read as null.
template <>
inline void toluafix_delete_object<ProtocolPacket>(lua_State* L, ProtocolPacket* self) {
    if (!self)
        return;
    toluafix_invalidate_userdata(L, 1, self);
    forgetPacketBuffer(L, self->buffer());
    delete self;
}

inline void releasePacketFromScript(ProtocolPacket* self, lua_State* L) {
    toluafix_delete_object(L, self);
}

#endif
