/*
 * Owns a Lua state and carries calls from native code into scripts. init builds the state, stores
 * the stack in the state's registry and adds it to the list of live stacks, through which later
 * registrations reach it. A handler call starts with arguments already pushed on m_state; the
 * function is found by its id, moved below them and run in protected mode, and its results become
 * an int or engine objects. Around each script run m_callFromLua is raised and the thread is
 * entered, and handleAssert depends on both to raise its error in the right place.
 */
#include "CCLuaStack.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CCArray.h"
#include "CCBool.h"
#include "CCCommon.h"
#include "CCDouble.h"
#include "CCString.h"
#include "LuaBinding.h"
#include "LuaExtraForms.h"
extern "C" {
#include "lua-bitop.h"
}

#include "CCFileUtils.h"

// The engine's own script API (generated from scripting/lua/pkg).
int tolua_Cocos2d_open(lua_State* tolua_S);

NS_CC_BEGIN

static char s_stackKey;

// Being local to the function, the list is built at first use, so a registration may be added even
// during static initialisation.
static std::vector<CCLuaRegistration>& registrations() {
    static std::vector<CCLuaRegistration> list;
    return list;
}

// Holds the stacks whose init succeeded. The pointers are not retained; the destructor takes its
// own entry out.
static std::vector<CCLuaStack*>& liveStacks() {
    static std::vector<CCLuaStack*> list;
    return list;
}

// Lua's print, flushed at every line so the output interleaves with the engine log. The line
// is built in a Lua buffer: tostring may raise, and a raise jumps over C++ destructors.
static int lua_print(lua_State* L) {
    // The count is taken before tostring is pushed, so the arguments stay at 1..n and tostring
    // sits at n + 1.
    int n = lua_gettop(L);
    luaL_Buffer line;
    lua_getglobal(L, "tostring");
    luaL_buffinit(L, &line);
    for (int i = 1; i <= n; ++i) {
        if (i > 1)
            luaL_addchar(&line, '\t');
        // Absolute indexes are needed here: the buffer may keep finished pieces on the Lua stack,
        // so offsets from the top would shift between rounds.
        lua_pushvalue(L, n + 1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        if (!lua_isstring(L, -1))
            return luaL_error(L, LUA_QL("tostring") " must return a string to " LUA_QL("print"));
        luaL_addvalue(&line);
    }
    luaL_addchar(&line, '\n');
    luaL_pushresult(&line);
    size_t len = 0;
    const char* text = lua_tolstring(L, -1, &len);
    // Written by length, so a string with embedded zeros is printed whole.
    fwrite(text, 1, len, stdout);
    fflush(stdout);
    return 0;
}

CCLuaStack::CCLuaStack()
    : m_state(nullptr),
      m_callFromLua(0),
      m_cipherEnabled(false),
      m_cipherKey(nullptr),
      m_cipherKeyLength(0),
      m_cipherSign(nullptr),
      m_cipherSignLength(0),
      m_closing(false) {}

CCLuaStack* CCLuaStack::create() {
    CCLuaStack* stack = new CCLuaStack();
    // The destructor copes with a null m_state, so a stack whose init failed can be deleted
    // directly. Callers that keep the returned stack must retain it, as it is autoreleased.
    if (!stack->init()) {
        delete stack;
        return nullptr;
    }
    stack->autorelease();
    return stack;
}

// The stack leaves the live list first, so no registration can reach a state that is being closed.
CCLuaStack::~CCLuaStack() {
    std::vector<CCLuaStack*>& live = liveStacks();
    for (size_t i = 0; i < live.size(); ++i) {
        if (live[i] == this) {
            live.erase(live.begin() + i);
            break;
        }
    }
    // Set before lua_close, which runs the collectors of the remaining userdata. Engine objects
    // destroyed on the way may ask to be removed from the state, and the removers return at once
    // while this flag is set.
    m_closing = true;
    if (m_state)
        lua_close(m_state);
    m_state = nullptr;
    cleanupCipherKeyAndSign();
}

// Coroutines share the registry of their main state, so any thread of the state finds the same
// stack. An absent entry reads as nil, which lua_touserdata turns into null.
CCLuaStack* CCLuaStack::stackForState(lua_State* L) {
    lua_pushlightuserdata(L, &s_stackKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    CCLuaStack* stack = static_cast<CCLuaStack*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return stack;
}

// A function already listed is ignored, so adding it twice registers it once. Stacks that are live
// run it at once and then have their Lua stack emptied, so this must not be called between pushing
// arguments and the call that uses them.
void CCLuaStack::addRegistration(CCLuaRegistration registration) {
    if (!registration)
        return;
    for (CCLuaRegistration r : registrations()) {
        if (r == registration)
            return;
    }
    registrations().push_back(registration);
    for (CCLuaStack* stack : liveStacks()) {
        registration(stack->m_state);
        lua_settop(stack->m_state, 0);
        toluafix_fix_class_calls(stack->m_state);
    }
}

bool CCLuaStack::init() {
    m_state = luaL_newstate();
    if (!m_state)
        return false;
    luaL_openlibs(m_state);
    luaopen_bit(m_state);
    lua_settop(m_state, 0);
    installCoroutineTracking();

    // The key is the address of s_stackKey, which cannot clash with string or number keys in the
    // registry. The entry is made before the API is registered, so registration functions can
    // already use stackForState.
    lua_pushlightuserdata(m_state, &s_stackKey);
    lua_pushlightuserdata(m_state, this);
    lua_rawset(m_state, LUA_REGISTRYINDEX);

    lua_register(m_state, "print", lua_print);

    tolua_open(m_state);
    toluafix_open(m_state);
    tolua_Cocos2d_open(m_state);
    register_extra_forms(m_state);
    // The openers may leave values behind; dropping them gives each registration function an empty
    // stack to start from.
    lua_settop(m_state, 0);
    runRegistrations();
    toluafix_fix_class_calls(m_state);

    addLuaLoader(scriptModuleLoader);
    liveStacks().push_back(this);
    return true;
}

void CCLuaStack::runRegistrations() {
    for (CCLuaRegistration r : registrations()) {
        r(m_state);
        lua_settop(m_state, 0);
    }
}

void CCLuaStack::addSearchPath(const char* path) {
    if (!path)
        return;
    lua_getglobal(m_state, "package");
    lua_getfield(m_state, -1, "path");
    const char* current = lua_tostring(m_state, -1);
    // For path "scripts" and a current value of "./?.lua" this gives "scripts/?.lua;./?.lua", so
    // the path added last is searched first. The text is copied here because current points into a
    // Lua string that the next line pops.
    std::string updated = std::string(path) + "/?.lua;" + (current ? current : "");
    lua_pop(m_state, 1);
    lua_pushstring(m_state, updated.c_str());
    lua_setfield(m_state, -2, "path");
    lua_pop(m_state, 1);
}

void CCLuaStack::addLuaLoader(lua_CFunction func) {
    if (!func)
        return;
    lua_getglobal(m_state, "package");
    lua_getfield(m_state, -1, "loaders");
    if (!lua_istable(m_state, -1)) {
        lua_pop(m_state, 2);
        return;
    }
    // Move entries 2..n up by one and put the new searcher at 2.
    int n = static_cast<int>(lua_objlen(m_state, -1));
    // Runs from the top down so that no entry is overwritten before it has moved. With n = 4 it
    // copies 4 to 5, 3 to 4 and 2 to 3, which frees position 2.
    for (int i = n + 1; i > 2; --i) {
        lua_rawgeti(m_state, -1, i - 1);
        lua_rawseti(m_state, -2, i);
    }
    lua_pushcfunction(m_state, func);
    lua_rawseti(m_state, -2, 2);
    lua_pop(m_state, 2);
}

void CCLuaStack::removeScriptObjectByCCObject(CCObject* pObj) {
    if (m_closing || !m_state || !pObj || !pObj->m_nLuaID)
        return;
    toluafix_remove_ccobject_by_refid(m_state, pObj->m_nLuaID);
}

void CCLuaStack::removeScriptHandler(int nHandler) {
    if (m_closing || !m_state)
        return;
    toluafix_remove_function_by_refid(m_state, nHandler);
}

// Stores the same function under a second id and returns it, or 0 when nHandler names no function.
// The old id stays valid and must be removed separately.
int CCLuaStack::reallocateScriptHandler(int nHandler) {
    toluafix_get_function_by_refid(m_state, nHandler);
    int id = 0;
    if (lua_isfunction(m_state, -1))
        id = toluafix_ref_function(m_state, lua_gettop(m_state), 0);
    lua_pop(m_state, 1);
    return id;
}

// A result of 0 can mean a chunk that does not compile, a runtime error or a script that returned
// 0; the caller cannot tell them apart.
int CCLuaStack::executeString(const char* codes) {
    if (!codes)
        return 0;
    if (luaL_loadstring(m_state, codes) != 0) {
        CCLog("[LUA ERROR] %s", lua_tostring(m_state, -1));
        lua_pop(m_state, 1);
        return 0;
    }
    return executeFunction(0);
}

int CCLuaStack::executeScriptFile(const char* filename) {
    if (!filename)
        return LUA_ERRFILE;
    std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(filename);
    ++m_callFromLua;
    enterThread(m_state);
    // LUA_MULTRET leaves whatever the script returns on the Lua stack after a success; clean drops
    // it.
    int status = luaL_loadfile(m_state, fullPath.c_str());
    if (status == 0)
        status = lua_pcall(m_state, 0, LUA_MULTRET, 0);
    leaveThread();
    --m_callFromLua;
    CCAssert(m_callFromLua >= 0, "m_callFromLua >= 0");
    m_lastScriptFileError.clear();
    if (status != 0) {
        const char* message = lua_tostring(m_state, -1);
        // Copied before the pop, since the message belongs to the Lua string. A script may raise a
        // table or nil, for which lua_tostring gives null.
        m_lastScriptFileError = message ? message : "(error object is not a string)";
        lua_pop(m_state, 1);
    }
    return status;
}

int CCLuaStack::executeGlobalFunction(const char* functionName) {
    if (!pushGlobalFunction(functionName)) {
        CCLog("[LUA ERROR] name '%s' does not represent a Lua function",
              functionName ? functionName : "");
        return 0;
    }
    return executeFunction(0);
}

void CCLuaStack::clean() {
    lua_settop(m_state, 0);
}

void CCLuaStack::pushInt(int intValue) {
    lua_pushinteger(m_state, intValue);
}

void CCLuaStack::pushFloat(float floatValue) {
    lua_pushnumber(m_state, floatValue);
}

void CCLuaStack::pushBoolean(bool boolValue) {
    lua_pushboolean(m_state, boolValue);
}

void CCLuaStack::pushString(const char* stringValue) {
    lua_pushstring(m_state, stringValue);
}

// Keeps embedded zeros, unlike the form without a length. A negative length pushes an empty
// string.
void CCLuaStack::pushString(const char* stringValue, int length) {
    lua_pushlstring(m_state, stringValue, length > 0 ? static_cast<size_t>(length) : 0);
}

void CCLuaStack::pushNil() {
    lua_pushnil(m_state);
}

// m_nLuaID is passed by address so that the object map can record its id in the object;
// removeScriptObjectByCCObject reads it later and skips an object whose id is still 0.
void CCLuaStack::pushCCObject(CCObject* objectValue, const char* typeName) {
    if (!objectValue) {
        lua_pushnil(m_state);
        return;
    }
    toluafix_pushusertype_ccobject(m_state, static_cast<int>(objectValue->m_uID),
                                   &objectValue->m_nLuaID, objectValue, typeName);
}

// Pushes exactly one value whatever the type, nil included. The dictionary and array forms count
// on this for their relative table indexes.
void CCLuaStack::pushCCLuaValue(const CCLuaValue& value) {
    // Nested tables need room on the Lua stack; without it the value is nil, not a crash.
    if (!lua_checkstack(m_state, 4)) {
        CCLog("pushCCLuaValue: values nested too deeply, nil pushed");
        lua_pushnil(m_state);
        return;
    }
    switch (value.getType()) {
        case CCLuaValueTypeInt:
            lua_pushinteger(m_state, value.intValue());
            break;
        case CCLuaValueTypeFloat:
            lua_pushnumber(m_state, value.floatValue());
            break;
        case CCLuaValueTypeBoolean:
            lua_pushboolean(m_state, value.booleanValue());
            break;
        case CCLuaValueTypeString:
            lua_pushlstring(m_state, value.stringValue().data(), value.stringValue().size());
            break;
        case CCLuaValueTypeDict:
            pushCCLuaValueDict(value.dictValue());
            break;
        case CCLuaValueTypeArray:
            pushCCLuaValueArray(value.arrayValue());
            break;
        case CCLuaValueTypeCCObject:
            pushCCObject(value.ccobjectValue(), value.getCCObjectTypename().c_str());
            break;
    }
}

void CCLuaStack::pushCCLuaValueDict(const CCLuaValueDict& dict) {
    lua_newtable(m_state);
    for (const auto& entry : dict) {
        lua_pushlstring(m_state, entry.first.data(), entry.first.size());
        pushCCLuaValue(entry.second);
        lua_rawset(m_state, -3);
    }
}

void CCLuaStack::pushCCLuaValueArray(const CCLuaValueArray& array) {
    lua_newtable(m_state);
    int index = 1;
    for (const CCLuaValue& value : array) {
        pushCCLuaValue(value);
        // The index advances even when the value is nil, so a null object in second place leaves a
        // hole at 2 and the third element still lands at 3.
        lua_rawseti(m_state, -2, index++);
    }
}

// Id 0 stands for no handler and is refused without a lookup.
bool CCLuaStack::pushFunctionByHandler(int nHandler) {
    if (nHandler == 0)
        return false;
    toluafix_get_function_by_refid(m_state, nHandler);
    if (!lua_isfunction(m_state, -1)) {
        lua_pop(m_state, 1);
        return false;
    }
    return true;
}

// A handler's result as an integer. Numbers are truncated toward zero (clamped to the int
// range, so a huge or NaN result cannot overflow the conversion).
static int resultToInt(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNUMBER: {
            // Examples: 3.9 gives 3, -3.9 gives -3 and 1e10 gives 2147483647. NaN is tested first
            // because it fails both range comparisons and would reach the cast.
            double d = lua_tonumber(L, index);
            if (std::isnan(d))
                return 0;
            if (d >= 2147483647.0)
                return 2147483647;
            if (d <= -2147483648.0)
                return -2147483647 - 1;
            return static_cast<int>(d);
        }
        case LUA_TBOOLEAN:
            return lua_toboolean(L, index) ? 1 : 0;
        default:
            return 0;
    }
}

// Runs under lua_pcall with the name at index 1, so an error raised by the lookup comes back as a
// status.
static int getGlobal(lua_State* L) {
    lua_getglobal(L, lua_tostring(L, 1));
    return 1;
}

// Pushes the global function of that name and returns true; pushes nothing and returns
// false when there is none. The read runs protected: native code calls this outside any
// script call, where a raising __index of the globals (scripts that forbid unknown names)
// would end the process.
static bool pushGlobalFunction(lua_State* L, const char* name) {
    if (!name)
        return false;
    lua_pushcfunction(L, getGlobal);
    lua_pushstring(L, name);
    // An error message and a value that is no function both take one slot, so a single pop
    // restores the stack in either case.
    if (lua_pcall(L, 1, 1, 0) != 0 || !lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

bool CCLuaStack::pushGlobalFunction(const char* functionName) {
    // The namespace is needed: inside the class the plain name would find this member, not the
    // static function above.
    return cocos2d::pushGlobalFunction(m_state, functionName);
}

// Puts "__G__TRACKBACK__" below the function at funcIndex when the scripts define it;
// returns its index (0 when there is none).
static int insertTraceback(lua_State* L, int funcIndex) {
    if (!pushGlobalFunction(L, "__G__TRACKBACK__"))
        return 0;
    // The insert shifts the function and its arguments up by one, so the function is now at
    // funcIndex + 1.
    lua_insert(L, funcIndex);
    return funcIndex;
}

int CCLuaStack::executeFunction(int numArgs) {
    // With one older value, the function and two arguments, the top is 4 and the function is at 4
    // - 2 = 2. If no function is there, everything from that index up is dropped and the older
    // value stays.
    int functionIndex = lua_gettop(m_state) - numArgs;
    if (functionIndex < 1 || !lua_isfunction(m_state, functionIndex)) {
        lua_settop(m_state, functionIndex > 0 ? functionIndex - 1 : 0);
        return 0;
    }
    int traceback = insertTraceback(m_state, functionIndex);
    ++m_callFromLua;
    enterThread(m_state);
    int error = lua_pcall(m_state, numArgs, 1, traceback);
    // Reached after a script error too, because lua_pcall returns a status, so the enter and leave
    // calls stay paired.
    leaveThread();
    --m_callFromLua;
    if (error) {
        if (!traceback)
            CCLog("[LUA ERROR] %s", lua_tostring(m_state, -1));
        // lua_pcall removes the function and arguments but not the message handler below them. Two
        // values are left with a traceback, one without.
        lua_pop(m_state, traceback ? 2 : 1);
        return 0;
    }
    int ret = resultToInt(m_state, -1);
    lua_pop(m_state, traceback ? 2 : 1);
    return ret;
}

// True when the stack holds the numArgs arguments a caller claims to have pushed; moving
// the function below more values than there are would write below the stack.
static bool holdsArguments(lua_State* L, int numArgs) {
    if (numArgs >= 0 && numArgs <= lua_gettop(L))
        return true;
    CCLog("[LUA ERROR] %d arguments expected on the Lua stack, %d found", numArgs, lua_gettop(L));
    return false;
}

int CCLuaStack::executeFunctionByHandler(int nHandler, int numArgs) {
    int ret = 0;
    if (holdsArguments(m_state, numArgs) && pushFunctionByHandler(nHandler)) {
        // With two arguments the stack a, b, f becomes f, a, b.
        if (numArgs > 0)
            lua_insert(m_state, -(numArgs + 1));
        ret = executeFunction(numArgs);
    }
    // Also clears the arguments when nothing was called, so they cannot pile up. Values that lay
    // below them are lost as well.
    lua_settop(m_state, 0);
    return ret;
}

// Returns 1 when the call succeeded and 0 otherwise, never the script's own result.
int CCLuaStack::executeFunctionReturnArray(int nHandler, int nNumArgs, int nNumResults,
                                           CCArray* pResultArray) {
    if (nNumResults < 0)
        nNumResults = 0;
    // The results land on the Lua stack, which has room for few values unless it is grown;
    // a count it cannot hold calls nothing.
    if (!lua_checkstack(m_state, nNumResults + 1)) {
        CCLog("[LUA ERROR] executeFunctionReturnArray: %d results do not fit on the Lua stack",
              nNumResults);
        lua_settop(m_state, 0);
        return 0;
    }
    if (!holdsArguments(m_state, nNumArgs) || !pushFunctionByHandler(nHandler)) {
        lua_settop(m_state, 0);
        return 0;
    }
    if (nNumArgs > 0)
        lua_insert(m_state, -(nNumArgs + 1));
    int functionIndex = lua_gettop(m_state) - nNumArgs;
    int traceback = insertTraceback(m_state, functionIndex);
    ++m_callFromLua;
    enterThread(m_state);
    // Lua pads missing results with nil and drops surplus ones, so exactly nNumResults values are
    // on top after a success.
    int error = lua_pcall(m_state, nNumArgs, nNumResults, traceback);
    leaveThread();
    --m_callFromLua;
    if (error) {
        if (!traceback)
            CCLog("[LUA ERROR] %s", lua_tostring(m_state, -1));
        lua_settop(m_state, 0);
        return 0;
    }
    if (pResultArray) {
        // With a traceback at 1 and three results the top is 4, so first is 4 - 3 + 1 = 2. With no
        // results first lies above the top and the loop does not run.
        int first = lua_gettop(m_state) - nNumResults + 1;
        for (int i = first; i <= lua_gettop(m_state); ++i) {
            switch (lua_type(m_state, i)) {
                case LUA_TBOOLEAN:
                    pResultArray->addObject(CCBool::create(lua_toboolean(m_state, i) != 0));
                    break;
                case LUA_TNUMBER:
                    pResultArray->addObject(CCDouble::create(lua_tonumber(m_state, i)));
                    break;
                case LUA_TSTRING:
                    // Passed as a C string, so the text ends at its first embedded zero.
                    pResultArray->addObject(CCString::create(lua_tostring(m_state, i)));
                    break;
                case LUA_TUSERDATA: {
                    // Only userdata whose registered type derives from CCObject hold an
                    // engine object; any other (a plain class, a value, a file handle) would
                    // be retained through a pointer that is no CCObject.
                    tolua_Error err;
                    if (!tolua_isusertype(m_state, i, "CCObject", 0, &err))
                        break;
                    CCObject* object =
                        static_cast<CCObject*>(tolua_tousertype(m_state, i, nullptr));
                    if (object)
                        pResultArray->addObject(object);
                    break;
                }
                default:
                    break;
            }
        }
    }
    lua_settop(m_state, 0);
    return 1;
}

bool CCLuaStack::handleAssert(const char* msg) {
    // With no script running there is no protected call to catch the error, and lua_error would
    // end the process.
    if (m_callFromLua == 0 || !m_state)
        return false;
    // The error has to be raised on the thread that is executing; raising it on m_state while a
    // coroutine runs would unwind the wrong thread.
    lua_State* L = runningThread();
    lua_pushfstring(L, "ASSERT FAILED ON LUA EXECUTE: %s", msg ? msg : "unknown");
    lua_error(L);
    return true;
}

NS_CC_END
