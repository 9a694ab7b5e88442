#include "CCScriptSupport.h"

#include "CCScheduler.h"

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

// Scheduler handler entries

CCSchedulerScriptHandlerEntry* CCSchedulerScriptHandlerEntry::create(int nHandler, float fInterval,
                                                                     bool bPaused) {
    CCSchedulerScriptHandlerEntry* entry = new CCSchedulerScriptHandlerEntry(nHandler);
    entry->init(fInterval, bPaused);
    entry->autorelease();
    return entry;
}

CCSchedulerScriptHandlerEntry::CCSchedulerScriptHandlerEntry(int nHandler)
    : m_nHandler(nHandler), m_pTimer(nullptr), m_bPaused(false), m_bMarkedForDeletion(false) {
    static int s_nextEntryId = 0;
    m_nEntryId = ++s_nextEntryId;
}

bool CCSchedulerScriptHandlerEntry::init(float fInterval, bool bPaused) {
    m_pTimer = new CCTimer();
    m_pTimer->initWithScriptHandler(m_nHandler, fInterval);
    m_pTimer->autorelease();
    m_pTimer->retain();
    m_bPaused = bPaused;
    return true;
}

CCSchedulerScriptHandlerEntry::~CCSchedulerScriptHandlerEntry() {
    CC_SAFE_RELEASE(m_pTimer);
}

// Manager

static CCScriptEngineManager* s_pSharedScriptEngineManager = nullptr;

CCScriptEngineManager::~CCScriptEngineManager() {
    removeScriptEngine();
}

void CCScriptEngineManager::setScriptEngine(CCScriptEngineProtocol* pScriptEngine) {
    if (m_pScriptEngine == pScriptEngine)
        return;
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
    if (!s_pSharedScriptEngineManager)
        return false;
    CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
    return engine && engine->handleAssert(msg);
}
