/*
 * Keeps one script engine for the whole process and routes failed engine assertions to it. The
 * manager owns the installed engine, and installing one also sets the assertion hook to the
 * function at the end, which asks that engine whether it handled the failure.
 */
#include "CCScriptSupport.h"

NS_CC_BEGIN

// Touch handler entries

CCTouchScriptHandlerEntry* CCTouchScriptHandlerEntry::create(int nHandler, bool bIsMultiTouches,
                                                             int nPriority, bool bSwallowsTouches) {
    CCTouchScriptHandlerEntry* entry = new CCTouchScriptHandlerEntry(nHandler);
    entry->m_bIsMultiTouches = bIsMultiTouches;
    entry->m_nPriority = nPriority;
    entry->m_bSwallowsTouches = bSwallowsTouches;
    entry->autorelease();
    return entry;
}

CCTouchScriptHandlerEntry::~CCTouchScriptHandlerEntry() {}

// Manager

static CCScriptEngineManager* s_pSharedScriptEngineManager = nullptr;

CCScriptEngineManager::~CCScriptEngineManager() {
    removeScriptEngine();
}

void CCScriptEngineManager::setScriptEngine(CCScriptEngineProtocol* pScriptEngine) {
    if (m_pScriptEngine == pScriptEngine)
        return;
    // The early return above matters: without it, installing the current engine again would delete
    // it here and then store the dead pointer.
    removeScriptEngine();
    m_pScriptEngine = pScriptEngine;
    ccAssertScriptHandler() = cc_assert_script_compatible;
}

void CCScriptEngineManager::removeScriptEngine() {
    CCScriptEngineProtocol* engine = m_pScriptEngine;
    m_pScriptEngine = nullptr;
    delete engine;
}

CCScriptEngineManager* CCScriptEngineManager::sharedManager() {
    if (!s_pSharedScriptEngineManager)
        s_pSharedScriptEngineManager = new CCScriptEngineManager();
    return s_pSharedScriptEngineManager;
}

void CCScriptEngineManager::purgeSharedManager() {
    CC_SAFE_DELETE(s_pSharedScriptEngineManager);
}

NS_CC_END

bool cocos2d::cc_assert_script_compatible(const char* msg) {
    // Tested directly because sharedManager() would create a manager merely to answer an
    // assertion.
    if (!s_pSharedScriptEngineManager)
        return false;
    CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    return engine && engine->handleAssert(msg);
}
