// The engine's script stack: one Lua 5.1 state with the standard libraries, Lua BitOp ("bit"),
// tolua++ and the whole script API registered; the signed-file cipher for modules loaded with
// require; and the one calling convention native code uses to reach script handlers.
#ifndef __CC_LUA_STACK_H__
#define __CC_LUA_STACK_H__

extern "C" {
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
}

#include <string>
#include <vector>

#include "CCLuaValue.h"
#include "CCObject.h"

NS_CC_BEGIN

class CCArray;

// A registration function of a script API package (tolua_<name>_open).
typedef int (*CCLuaRegistration)(lua_State* L);

class CCLuaStack : public CCObject {
public:
    static CCLuaStack* create();
    ~CCLuaStack();

    // The stack that owns a state (null for a state no stack made).
    static CCLuaStack* stackForState(lua_State* L);

    // Packages registered after the engine's own API, in the order added, by every stack
    // created afterwards (and at once by the stacks that exist). The game adds its API here
    // before the engine creates the default script engine.
    static void addRegistration(CCLuaRegistration registration);

    lua_State* getLuaState() { return m_state; }

    // Prepends "<path>/?.lua" to package.path.
    virtual void addSearchPath(const char* path);
    // Inserts a searcher at position 2 of package.loaders (after the preload searcher).
    virtual void addLuaLoader(lua_CFunction func);

    virtual void removeScriptObjectByCCObject(CCObject* pObj);
    virtual void removeScriptHandler(int nHandler);
    virtual int reallocateScriptHandler(int nHandler);

    // Compiles and runs a chunk of source; returns the first result as an integer.
    virtual int executeString(const char* codes);
    // Runs the entry script: resolved through the search paths and read with luaL_loadfile,
    // never decrypted. Returns the Lua status (0 on success); the error message is dropped.
    virtual int executeScriptFile(const char* filename);
    // The message of the last executeScriptFile that failed (empty after one that succeeded),
    // so the shell can show why the entry script did not run.
    const std::string& getLastScriptFileError() const { return m_lastScriptFileError; }
    virtual int executeGlobalFunction(const char* functionName);

    // Drops everything on the Lua stack.
    virtual void clean();
    virtual void pushInt(int intValue);
    virtual void pushFloat(float floatValue);
    virtual void pushBoolean(bool boolValue);
    virtual void pushString(const char* stringValue);
    virtual void pushString(const char* stringValue, int length);
    virtual void pushNil();
    // Pushes an engine object through the object map, typed as typeName.
    virtual void pushCCObject(CCObject* objectValue, const char* typeName);
    // A native value as a Lua value: dictionaries and arrays become tables (arrays from 1).
    virtual void pushCCLuaValue(const CCLuaValue& value);
    virtual void pushCCLuaValueDict(const CCLuaValueDict& dict);
    virtual void pushCCLuaValueArray(const CCLuaValueArray& array);

    // Pushes the global function of that name; false (nothing pushed) when there is none. The
    // read is protected, so globals that raise on unknown names read as "none".
    virtual bool pushGlobalFunction(const char* functionName);
    // Pushes the function stored under a handler id; false (nothing pushed) when there is none.
    virtual bool pushFunctionByHandler(int nHandler);
    // Calls the function below the numArgs arguments on top of the stack in protected mode
    // with "__G__TRACKBACK__" as message handler when the scripts define it; returns its first
    // result as an integer (number truncated, boolean 1/0, else 0); 0 on error.
    virtual int executeFunction(int numArgs);
    // The handler convention: looks the id up, calls it with the pushed arguments as
    // executeFunction does, and leaves the stack empty. Calls nothing when fewer than numArgs
    // values are on the stack.
    virtual int executeFunctionByHandler(int nHandler, int numArgs);
    // As executeFunctionByHandler, appending the first nNumResults results to pResultArray in
    // order: a boolean as CCBool, a number as CCDouble, a string as CCString, a userdata of a
    // CCObject-derived type as the object it holds (nil and other values are skipped). Calls
    // nothing (result 0) when nNumResults values do not fit on the Lua stack.
    virtual int executeFunctionReturnArray(int nHandler, int nNumArgs, int nNumResults,
                                           CCArray* pResultArray);

    // An engine assertion failed: inside script execution it is raised as a script error
    // ("ASSERT FAILED ON LUA EXECUTE: ...") on the running thread and does not return (inside
    // a coroutine it ends the coroutine only); outside returns false.
    virtual bool handleAssert(const char* msg);

    // The script cipher. Setting copies key and signature; a null or empty one disables it.
    void setCipherKeyAndSign(const char* key, int keyLength, const char* sign, int signLength);
    void cleanupCipherKeyAndSign();
    bool isCipherEnabled() const { return m_cipherEnabled; }

    // Compiles a chunk that may carry the signature (then it is decrypted first); leaves the
    // function or the error message on the stack as luaL_loadbuffer does.
    int luaLoadBuffer(lua_State* L, const char* chunk, int chunkSize, const char* chunkName);

    int getCallFromLua() const { return m_callFromLua; }

    // The thread whose script code runs now: a coroutine while it runs (resumed through
    // coroutine.resume or a wrap), else the main state. enterThread/leaveThread bracket it.
    lua_State* runningThread() const;
    void enterThread(lua_State* thread);
    void leaveThread();

protected:
    CCLuaStack();
    bool init();
    void runRegistrations();
    void installCoroutineTracking();

    lua_State* m_state;
    int m_callFromLua;
    bool m_cipherEnabled;
    char* m_cipherKey;
    int m_cipherKeyLength;
    char* m_cipherSign;
    int m_cipherSignLength;
    bool m_closing;
    std::string m_lastScriptFileError;
    std::vector<lua_State*> m_runningThreads;
};

NS_CC_END

#include "CCLuaModuleLoader.h"

#endif
