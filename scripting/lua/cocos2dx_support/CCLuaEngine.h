// The Lua implementation of the engine's script-engine protocol: node events, menu taps,
// call-func actions, scheduled script functions and layer touches reach their script
// handlers through the one calling convention of CCLuaStack.
#ifndef __CC_LUA_ENGINE_H__
#define __CC_LUA_ENGINE_H__

#include "CCLuaStack.h"
#include "CCScriptSupport.h"

NS_CC_BEGIN

class CCLuaEngine : public CCScriptEngineProtocol {
public:
    // The default engine, created on first use (which creates its stack and registers the
    // whole script API). Install it with CCScriptEngineManager::setScriptEngine, which then
    // owns it; deleting it lets the next call create a fresh one.
    static CCLuaEngine* defaultEngine();
    virtual ~CCLuaEngine();

    ccScriptType getScriptType() override { return kScriptTypeLua; }
    CCLuaStack* getLuaStack() { return m_stack; }

    virtual void addSearchPath(const char* path);
    virtual void addLuaLoader(lua_CFunction func);

    void removeScriptObjectByCCObject(CCObject* pObj) override;
    void removeScriptHandler(int nHandler) override;
    int reallocateScriptHandler(int nHandler) override;

    int executeString(const char* codes) override;
    int executeScriptFile(const char* filename) override;
    int executeGlobalFunction(const char* functionName) override;

    // The node's handler gets "enter", "exit", "enterTransitionFinish",
    // "exitTransitionStart" or "cleanup".
    int executeNodeEvent(CCNode* pNode, int nAction) override;
    // The item's tap handler gets the item's tag and the item ("CCMenuItem").
    int executeMenuItemEvent(CCMenuItem* pMenuItem) override;
    // The action's handler gets the target ("CCNode") when there is one.
    int executeCallFuncActionEvent(CCCallFunc* pAction, CCObject* pTarget = nullptr) override;
    // A scheduled script function gets the elapsed time.
    int executeSchedule(int nHandler, float dt, CCNode* pNode = nullptr) override;
    int executeIntegerHandler(int nHandler, int argCount, int value) override;
    // Multi-touch handlers get the phase name and a table {x1, y1, id1, x2, y2, id2, ...} of
    // world coordinates; single-touch handlers get the phase name, x and y.
    int executeLayerTouchesEvent(CCNode* pLayer, int eventType, CCSet* pTouches) override;
    int executeLayerTouchEvent(CCNode* pLayer, int eventType, CCTouch* pTouch) override;
    int executeLayerKeypadEvent(CCNode* pLayer, int eventType) override;
    // Calls a handler with an event name and, when given, the source object.
    int executeEvent(int nHandler, const char* pEventName, CCObject* pEventSource = nullptr,
                     const char* pEventSourceClassName = nullptr) override;
    // The object is the handler's only argument.
    int executeObjectHandler(int nHandler, CCObject* pObject, const char* pClassName) override;

    bool handleAssert(const char* msg) override;

private:
    CCLuaEngine() : m_stack(nullptr) {}
    bool init();

    static CCLuaEngine* s_defaultEngine;
    CCLuaStack* m_stack;
};

NS_CC_END

#endif
