// coroutine.resume and coroutine.wrap that tell the stack which thread runs. An engine
// assertion inside script execution is raised as a script error on the running thread, so
// one inside a coroutine ends only that coroutine (its resume returns false and the message),
// as any script error there does.
#include "CCLuaStack.h"

NS_CC_BEGIN

namespace {

// Upvalue 1: the library's own resume.
int trackedResume(lua_State* L) {
    CCLuaStack* stack = CCLuaStack::stackForState(L);
    lua_State* co = lua_tothread(L, 1);
    int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    if (stack && co)
        stack->enterThread(co);
    int status = lua_pcall(L, n, LUA_MULTRET, 0);
    if (stack && co)
        stack->leaveThread();
    if (status != 0)
        return lua_error(L);  // a bad argument, raised in the caller as before
    return lua_gettop(L);
}

// The function coroutine.wrap returns. Upvalue 1: the coroutine; upvalue 2: the resume.
// An error inside the coroutine is raised in the caller, a text with the caller's position in
// front.
int wrappedCoroutine(lua_State* L) {
    int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_insert(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 2);
    lua_call(L, n + 1, LUA_MULTRET);
    if (lua_toboolean(L, 1)) {
        lua_remove(L, 1);
        return lua_gettop(L);
    }
    lua_settop(L, 2);
    if (lua_isstring(L, 2)) {
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

// Upvalue 1: the tracked resume.
int trackedWrap(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_State* co = lua_newthread(L);
    lua_pushvalue(L, 1);
    lua_xmove(L, co, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushcclosure(L, wrappedCoroutine, 2);
    return 1;
}

}  // namespace

void CCLuaStack::installCoroutineTracking() {
    lua_getglobal(m_state, "coroutine");
    if (!lua_istable(m_state, -1)) {
        lua_pop(m_state, 1);
        return;
    }
    lua_getfield(m_state, -1, "resume");
    lua_pushcclosure(m_state, trackedResume, 1);
    lua_pushvalue(m_state, -1);
    lua_setfield(m_state, -3, "resume");
    lua_pushcclosure(m_state, trackedWrap, 1);
    lua_setfield(m_state, -2, "wrap");
    lua_pop(m_state, 1);
}

void CCLuaStack::enterThread(lua_State* thread) {
    m_runningThreads.push_back(thread);
}

void CCLuaStack::leaveThread() {
    if (!m_runningThreads.empty())
        m_runningThreads.pop_back();
}

lua_State* CCLuaStack::runningThread() const {
    return m_runningThreads.empty() ? m_state : m_runningThreads.back();
}

NS_CC_END
