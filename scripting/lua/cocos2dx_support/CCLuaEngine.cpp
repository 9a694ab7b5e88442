/*
 * Carries engine events into Lua. Each event method looks up the handler number, pushes the
 * arguments on the shared CCLuaStack, calls the handler with the count of what it pushed, and
 * returns the handler's result. The stack is cleaned before the pushes and again after the call,
 * so nothing left over mixes with the arguments. A missing stack, object or handler ends the call
 * early, before anything is pushed. Handler number 0 stands for no handler throughout.
 */
#include "CCLuaEngine.h"

#include "LuaScrollViewBridge.h"

#include "CCActionInstant.h"
#include "CCLayer.h"
#include "CCMenuItem.h"
#include "CCNode.h"
#include "CCSet.h"
#include "CCTouch.h"

NS_CC_BEGIN

CCLuaEngine* CCLuaEngine::s_defaultEngine = nullptr;

CCLuaEngine* CCLuaEngine::defaultEngine() {
    if (!s_defaultEngine) {
        CCLuaEngine* engine = new CCLuaEngine();
        // An engine whose init fails is deleted and not remembered, so the caller gets null and
        // the next call tries again.
        if (!engine->init()) {
            delete engine;
            return nullptr;
        }
        s_defaultEngine = engine;
    }
    return s_defaultEngine;
}

// Closing the state collects script-owned objects, whose destructors may call back into this
// engine; by then it has no stack and every call answers 0.
CCLuaEngine::~CCLuaEngine() {
    if (s_defaultEngine == this)
        s_defaultEngine = nullptr;
    CCLuaStack* stack = m_stack;
    m_stack = nullptr;
    CC_SAFE_RELEASE(stack);
}

bool CCLuaEngine::init() {
    m_stack = CCLuaStack::create();
    if (!m_stack)
        return false;
    // create returns an autoreleased stack; this reference keeps it alive until the destructor
    // releases it.
    m_stack->retain();
    installLuaScrollViewBridge();
    return true;
}

void CCLuaEngine::addSearchPath(const char* path) {
    if (!m_stack)
        return;
    m_stack->addSearchPath(path);
}

void CCLuaEngine::addLuaLoader(lua_CFunction func) {
    if (!m_stack)
        return;
    m_stack->addLuaLoader(func);
}

void CCLuaEngine::removeScriptObjectByCCObject(CCObject* pObj) {
    if (m_stack)
        m_stack->removeScriptObjectByCCObject(pObj);
}

void CCLuaEngine::removeScriptHandler(int nHandler) {
    if (!m_stack)
        return;
    m_stack->removeScriptHandler(nHandler);
}

int CCLuaEngine::reallocateScriptHandler(int nHandler) {
    // 0 is also the number for no handler, so a caller that stores the result holds nothing to
    // call.
    if (!m_stack)
        return 0;
    return m_stack->reallocateScriptHandler(nHandler);
}

int CCLuaEngine::executeString(const char* codes) {
    if (!m_stack)
        return 0;
    int ret = m_stack->executeString(codes);
    // Drops whatever the script left on the stack, so values do not build up over repeated calls.
    // The result was already saved in ret.
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeScriptFile(const char* filename) {
    // Without a stack this answers 1, unlike the other calls here, which answer 0.
    if (!m_stack)
        return 1;
    int ret = m_stack->executeScriptFile(filename);
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeGlobalFunction(const char* functionName) {
    if (!m_stack)
        return 0;
    int ret = m_stack->executeGlobalFunction(functionName);
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeNodeEvent(CCNode* pNode, int nAction) {
    if (!m_stack)
        return 0;
    if (!pNode)
        return 0;
    int nHandler = pNode->getScriptHandler();
    if (!nHandler)
        return 0;
    const char* name = nullptr;
    switch (nAction) {
        case kCCNodeOnEnter:
            name = "enter";
            break;
        case kCCNodeOnExit:
            name = "exit";
            break;
        case kCCNodeOnEnterTransitionDidFinish:
            name = "enterTransitionFinish";
            break;
        case kCCNodeOnExitTransitionDidStart:
            name = "exitTransitionStart";
            break;
        case kCCNodeOnCleanup:
            name = "cleanup";
            break;
        // An unknown action returns before the stack is touched, so the handler is never called
        // without a name.
        default:
            return 0;
    }
    m_stack->clean();
    m_stack->pushString(name);
    int ret = m_stack->executeFunctionByHandler(nHandler, 1);
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeMenuItemEvent(CCMenuItem* pMenuItem) {
    if (!m_stack)
        return 0;
    if (!pMenuItem)
        return 0;
    int nHandler = pMenuItem->getScriptTapHandler();
    if (!nHandler)
        return 0;
    m_stack->clean();
    // The push order is the order of the handler's parameters: tag first, then item. The 2 below
    // must match the number of pushes.
    m_stack->pushInt(pMenuItem->getTag());
    m_stack->pushCCObject(pMenuItem, "CCMenuItem");
    int ret = m_stack->executeFunctionByHandler(nHandler, 2);
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeCallFuncActionEvent(CCCallFunc* pAction, CCObject* pTarget) {
    if (!m_stack)
        return 0;
    if (!pAction)
        return 0;
    int nHandler = pAction->getScriptHandler();
    if (!nHandler)
        return 0;
    m_stack->clean();
    if (pTarget)
        m_stack->pushCCObject(pTarget, "CCNode");
    // The count follows the push above: with no target the handler is called with no arguments,
    // not with nil.
    int ret = m_stack->executeFunctionByHandler(nHandler, pTarget ? 1 : 0);
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeSchedule(int nHandler, float dt, CCNode* pNode) {
    if (!m_stack)
        return 0;
    // The node plays no part in the call; the handler number alone selects the function.
    CC_UNUSED_PARAM(pNode);
    if (!nHandler)
        return 0;
    m_stack->clean();
    m_stack->pushFloat(dt);
    int ret = m_stack->executeFunctionByHandler(nHandler, 1);
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeIntegerHandler(int nHandler, int argCount, int value) {
    if (!m_stack || !nHandler)
        return 0;
    m_stack->clean();
    // argCount works only as a switch: 0 calls the handler with nothing, and 1 or 3 both pass the
    // single value.
    if (argCount > 0)
        m_stack->pushInt(value);
    int ret = m_stack->executeFunctionByHandler(nHandler, argCount > 0 ? 1 : 0);
    m_stack->clean();
    return ret;
}

static const char* touchPhaseName(int eventType) {
    switch (eventType) {
        case CCTOUCHBEGAN:
            return "began";
        case CCTOUCHMOVED:
            return "moved";
        case CCTOUCHENDED:
            return "ended";
        case CCTOUCHCANCELLED:
            return "cancelled";
        default:
            // Null tells the touch methods to drop the event rather than pass a phase the script
            // does not know.
            return nullptr;
    }
}

static int touchHandlerOf(CCNode* pLayer) {
    // The cast gives null both for a null pointer and for a node that is not a layer, so either
    // one simply has no handler.
    CCLayer* layer = dynamic_cast<CCLayer*>(pLayer);
    if (!layer)
        return 0;
    CCTouchScriptHandlerEntry* entry = layer->getScriptTouchHandlerEntry();
    return entry ? entry->getHandler() : 0;
}

int CCLuaEngine::executeLayerTouchesEvent(CCNode* pLayer, int eventType, CCSet* pTouches) {
    if (!m_stack)
        return 0;
    int nHandler = touchHandlerOf(pLayer);
    const char* phase = touchPhaseName(eventType);
    // All three are checked before the table is built, so a layer without a script handler costs
    // no Lua work.
    if (!nHandler || !phase || !pTouches)
        return 0;
    lua_State* L = m_stack->getLuaState();
    m_stack->clean();
    m_stack->pushString(phase);
    // The table is the handler's second argument and stays on top of the stack, under each value
    // only until that value is stored.
    lua_newtable(L);
    int i = 1;
    // Each touch takes three slots, counted from 1 as Lua arrays are. With two touches, the first
    // fills 1 to 3 and the second 4 to 6, so a script walks the table in steps of 3.
    for (CCSetIterator it = pTouches->begin(); it != pTouches->end(); ++it) {
        CCTouch* touch = static_cast<CCTouch*>(*it);
        CCPoint pt = touch->getLocation();
        lua_pushnumber(L, pt.x);
        // With the number pushed, the table is at -2; rawseti pops the number and leaves the table
        // on top for the next one.
        lua_rawseti(L, -2, i++);
        lua_pushnumber(L, pt.y);
        lua_rawseti(L, -2, i++);
        lua_pushinteger(L, touch->getID());
        lua_rawseti(L, -2, i++);
    }
    // Two arguments however many touches there are, since the coordinates travel inside the table.
    int ret = m_stack->executeFunctionByHandler(nHandler, 2);
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeLayerTouchEvent(CCNode* pLayer, int eventType, CCTouch* pTouch) {
    if (!m_stack)
        return 0;
    int nHandler = touchHandlerOf(pLayer);
    const char* phase = touchPhaseName(eventType);
    if (!nHandler || !phase || !pTouch)
        return 0;
    CCPoint pt = pTouch->getLocation();
    m_stack->clean();
    m_stack->pushString(phase);
    m_stack->pushFloat(pt.x);
    m_stack->pushFloat(pt.y);
    // Only phase, x and y are passed, so a single-touch handler does not learn the touch id.
    int ret = m_stack->executeFunctionByHandler(nHandler, 3);
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeLayerKeypadEvent(CCNode* pLayer, int eventType) {
    if (!m_stack)
        return 0;
    CCLayer* layer = dynamic_cast<CCLayer*>(pLayer);
    if (!layer)
        return 0;
    int nHandler = layer->getScriptKeypadHandler();
    if (!nHandler)
        return 0;
    m_stack->clean();
    m_stack->pushString(eventType == 0 ? "backClicked" : "menuClicked");
    int ret = m_stack->executeFunctionByHandler(nHandler, 1);
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeEvent(int nHandler, const char* pEventName, CCObject* pEventSource,
                              const char* pEventSourceClassName) {
    if (!m_stack)
        return 0;
    if (!nHandler)
        return 0;
    m_stack->clean();
    // A null name becomes an empty string, so the first argument is a string in every case.
    m_stack->pushString(pEventName ? pEventName : "");
    if (pEventSource) {
        m_stack->pushCCObject(pEventSource,
                              pEventSourceClassName ? pEventSourceClassName : "CCObject");
    }
    // Without a source the handler gets the name alone.
    int ret = m_stack->executeFunctionByHandler(nHandler, pEventSource ? 2 : 1);
    m_stack->clean();
    return ret;
}

int CCLuaEngine::executeObjectHandler(int nHandler, CCObject* pObject, const char* pClassName) {
    if (!m_stack || !nHandler)
        return 0;
    m_stack->clean();
    // A null object is passed as nil and the count stays 1, whereas executeEvent leaves a missing
    // source out.
    if (pObject)
        m_stack->pushCCObject(pObject, pClassName ? pClassName : "CCObject");
    else
        m_stack->pushNil();
    int ret = m_stack->executeFunctionByHandler(nHandler, 1);
    m_stack->clean();
    return ret;
}

bool CCLuaEngine::handleAssert(const char* msg) {
    // Answers false without a stack, so an assertion during shutdown is not taken over by the
    // script side.
    return m_stack && m_stack->handleAssert(msg);
}

NS_CC_END
