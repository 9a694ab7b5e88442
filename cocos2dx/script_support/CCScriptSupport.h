// The script-engine protocol: the one interface through which engine code reaches scripts
// (node events, menu taps, touch handlers, scheduled script functions, object death).
// The Lua host (scripting/lua) implements it; the engine only sees this header.
#ifndef __SCRIPT_SUPPORT_H__
#define __SCRIPT_SUPPORT_H__

#include "CCObject.h"

NS_CC_BEGIN

class CCNode;
class CCMenuItem;
class CCCallFunc;
class CCSet;
class CCTouch;
class CCNotificationCenter;

enum ccScriptType { kScriptTypeNone = 0, kScriptTypeLua, kScriptTypeJavascript };

// Node events delivered to a node's script handler.
enum {
    kCCNodeOnEnter,
    kCCNodeOnExit,
    kCCNodeOnEnterTransitionDidFinish,
    kCCNodeOnExitTransitionDidStart,
    kCCNodeOnCleanup
};

// Touch phases as scripts see them.
enum { CCTOUCHBEGAN, CCTOUCHMOVED, CCTOUCHENDED, CCTOUCHCANCELLED, ccTouchMax };

// A layer's script touch handler and how it registered.
class CCTouchScriptHandlerEntry : public CCObject {
public:
    static CCTouchScriptHandlerEntry* create(int nHandler, bool bIsMultiTouches, int nPriority,
                                             bool bSwallowsTouches);
    ~CCTouchScriptHandlerEntry();

    int getHandler() const { return m_nHandler; }
    bool isMultiTouches() const { return m_bIsMultiTouches; }
    int getPriority() const { return m_nPriority; }
    bool getSwallowsTouches() const { return m_bSwallowsTouches; }

private:
    explicit CCTouchScriptHandlerEntry(int nHandler) : m_nHandler(nHandler) {}
    int m_nHandler;
    bool m_bIsMultiTouches = false;
    int m_nPriority = 0;
    bool m_bSwallowsTouches = false;
};

class CCScriptEngineProtocol {
public:
    virtual ~CCScriptEngineProtocol() {}

    virtual ccScriptType getScriptType() { return kScriptTypeNone; }

    // The object is being destroyed: forget it and invalidate the script's reference to it.
    virtual void removeScriptObjectByCCObject(CCObject* pObj) = 0;
    // Native code never releases handler references; this exists for the engine's own use.
    virtual void removeScriptHandler(int nHandler) { CC_UNUSED_PARAM(nHandler); }
    virtual int reallocateScriptHandler(int nHandler) { return nHandler; }

    virtual int executeString(const char* codes) = 0;
    virtual int executeScriptFile(const char* filename) = 0;
    virtual int executeGlobalFunction(const char* functionName) = 0;

    virtual int executeNodeEvent(CCNode* pNode, int nAction) = 0;
    virtual int executeMenuItemEvent(CCMenuItem* pMenuItem) = 0;
    virtual int executeNotificationEvent(CCNotificationCenter* pNotificationCenter,
                                         const char* pszName) {
        CC_UNUSED_PARAM(pNotificationCenter);
        CC_UNUSED_PARAM(pszName);
        return 0;
    }
    virtual int executeCallFuncActionEvent(CCCallFunc* pAction, CCObject* pTarget = nullptr) = 0;
    virtual int executeSchedule(int nHandler, float dt, CCNode* pNode = nullptr) = 0;
    virtual int executeLayerTouchesEvent(CCNode* pLayer, int eventType, CCSet* pTouches) = 0;
    virtual int executeLayerTouchEvent(CCNode* pLayer, int eventType, CCTouch* pTouch) = 0;
    virtual int executeLayerKeypadEvent(CCNode* pLayer, int eventType) {
        CC_UNUSED_PARAM(pLayer);
        CC_UNUSED_PARAM(eventType);
        return 0;
    }
    // Calls a handler with an event name and the source object.
    virtual int executeEvent(int nHandler, const char* pEventName, CCObject* pEventSource = nullptr,
                             const char* pEventSourceClassName = nullptr) = 0;

    // Calls a handler with one engine object as its only argument, seen by the script as
    // `pClassName` (the HTTP client's response handlers).
    virtual int executeObjectHandler(int nHandler, CCObject* pObject, const char* pClassName) {
        CC_UNUSED_PARAM(nHandler);
        CC_UNUSED_PARAM(pObject);
        CC_UNUSED_PARAM(pClassName);
        return 0;
    }

    // Calls a handler with no argument (argCount 0) or with one integer (the update manager's
    // events: an error code, a percentage, or nothing for success).
    virtual int executeIntegerHandler(int nHandler, int argCount, int value) {
        CC_UNUSED_PARAM(nHandler);
        CC_UNUSED_PARAM(argCount);
        CC_UNUSED_PARAM(value);
        return 0;
    }

    // An engine assertion failed while a script was running; returns true when handled.
    virtual bool handleAssert(const char* msg) = 0;
};

class CCScriptEngineManager {
public:
    ~CCScriptEngineManager();

    CCScriptEngineProtocol* getScriptEngine() { return m_pScriptEngine; }
    // Takes ownership of the engine and deletes the previous one.
    void setScriptEngine(CCScriptEngineProtocol* pScriptEngine);
    void removeScriptEngine();

    static CCScriptEngineManager* sharedManager();
    static void purgeSharedManager();

private:
    CCScriptEngineManager() : m_pScriptEngine(nullptr) {}
    CCScriptEngineProtocol* m_pScriptEngine;
};

// Asks the installed script engine to handle a failed engine assertion (true when it did;
// inside script execution the Lua engine raises it as a script error and does not return).
bool cc_assert_script_compatible(const char* msg);

NS_CC_END

#endif
