/*
 * Performs changes that need no time: step() hands the value 1 to update(), where the subclasses
 * put their effect, and isDone() is true from the start. The callback classes add one level, with
 * update() calling execute(), which the variants override to pass different arguments to a native
 * selector. The node acted on is m_pTarget, while a callback is sent to a separate, retained
 * selector target. Factories return autoreleased objects, so a caller that keeps one has to retain
 * it.
 */
#include "CCActionInstant.h"

#include "CCActionCopy.h"
#include "CCNode.h"
#include "CCScriptSupport.h"

NS_CC_BEGIN

CCActionInstant::CCActionInstant() {}

// Subclasses run this base copy first and then set their own fields through pCopy. Show, hide and
// toggle have no fields, so they add nothing to it.
CCObject* CCActionInstant::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCActionInstant);
    CCAction::copyWithZone(pZone);
    CC_ACTION_COPY_END();
}

bool CCActionInstant::isDone() {
    return true;
}

// dt plays no part. The value 1 is also what CCSequence and CCRepeat pass to bring a child to its
// end, so an instant action behaves alike alone and nested.
void CCActionInstant::step(float dt) {
    CC_UNUSED_PARAM(dt);
    update(1);
}

void CCActionInstant::update(float time) {
    CC_UNUSED_PARAM(time);
}

// By default the reverse is a copy. That suits the toggle, which undoes itself when run twice,
// while a place or callback action simply happens again. The reference returned by copy() is
// handed to the autorelease pool here.
CCFiniteTimeAction* CCActionInstant::reverse() {
    CCFiniteTimeAction* copy = static_cast<CCFiniteTimeAction*>(this->copy());
    copy->autorelease();
    return copy;
}

// CCShow / CCHide / CCToggleVisibility

CCShow* CCShow::create() {
    CCShow* pRet = new CCShow();
    pRet->autorelease();
    return pRet;
}

void CCShow::update(float time) {
    CC_UNUSED_PARAM(time);
    if (m_pTarget)
        m_pTarget->setVisible(true);
}

CCFiniteTimeAction* CCShow::reverse() {
    return (CCFiniteTimeAction*)(CCHide::create());
}

CCObject* CCShow::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCShow);
    CCActionInstant::copyWithZone(pZone);
    CC_ACTION_COPY_END();
}

CCHide* CCHide::create() {
    CCHide* pRet = new CCHide();
    pRet->autorelease();
    return pRet;
}

void CCHide::update(float time) {
    CC_UNUSED_PARAM(time);
    if (m_pTarget)
        m_pTarget->setVisible(false);
}

CCFiniteTimeAction* CCHide::reverse() {
    return (CCFiniteTimeAction*)(CCShow::create());
}

CCObject* CCHide::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCHide);
    CCActionInstant::copyWithZone(pZone);
    CC_ACTION_COPY_END();
}

CCToggleVisibility* CCToggleVisibility::create() {
    CCToggleVisibility* pRet = new CCToggleVisibility();
    pRet->autorelease();
    return pRet;
}

// Flips the state found at the moment of running, so a toggle placed after a hide shows the node.
void CCToggleVisibility::update(float time) {
    CC_UNUSED_PARAM(time);
    if (m_pTarget)
        m_pTarget->setVisible(!m_pTarget->isVisible());
}

CCObject* CCToggleVisibility::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCToggleVisibility);
    CCActionInstant::copyWithZone(pZone);
    CC_ACTION_COPY_END();
}

// CCRemoveSelf

CCRemoveSelf* CCRemoveSelf::create(bool isNeedCleanUp) {
    CCRemoveSelf* pRet = new CCRemoveSelf();
    pRet->init(isNeedCleanUp);
    pRet->autorelease();
    return pRet;
}

bool CCRemoveSelf::init(bool isNeedCleanUp) {
    m_bIsNeedCleanUp = isNeedCleanUp;
    return true;
}

// Removal with cleanup also stops the node's running actions, the one containing this action
// included. m_pTarget may therefore be null once the call returns, and nothing here uses it
// afterwards.
void CCRemoveSelf::update(float time) {
    CC_UNUSED_PARAM(time);
    if (m_pTarget)
        m_pTarget->removeFromParentAndCleanup(m_bIsNeedCleanUp);
}

// A removal has no opposite here: the reverse removes the node too, with the same cleanup choice.
CCFiniteTimeAction* CCRemoveSelf::reverse() {
    return CCRemoveSelf::create(m_bIsNeedCleanUp);
}

CCObject* CCRemoveSelf::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCRemoveSelf);
    CCActionInstant::copyWithZone(pZone);
    pCopy->init(m_bIsNeedCleanUp);
    CC_ACTION_COPY_END();
}

// CCPlace

CCPlace* CCPlace::create(const CCPoint& pos) {
    CCPlace* pRet = new CCPlace();
    pRet->initWithPosition(pos);
    pRet->autorelease();
    return pRet;
}

bool CCPlace::initWithPosition(const CCPoint& pos) {
    m_tPosition = pos;
    return true;
}

CCObject* CCPlace::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCPlace);
    CCActionInstant::copyWithZone(pZone);
    pCopy->initWithPosition(m_tPosition);
    CC_ACTION_COPY_END();
}

void CCPlace::update(float time) {
    CC_UNUSED_PARAM(time);
    if (m_pTarget)
        m_pTarget->setPosition(m_tPosition);
}

// CCCallFunc

CCCallFunc::CCCallFunc()
    : m_pSelectorTarget(nullptr),
      m_nScriptHandler(0),
      m_pCallFunc(nullptr),
      m_pCallFuncN(nullptr),
      m_pCallFuncND(nullptr),
      m_pCallFuncO(nullptr) {}

CCCallFunc::~CCCallFunc(void) {
    // Handler references belong to the scripts; only the selector target is released here.
    CC_SAFE_RELEASE(m_pSelectorTarget);
}

// The one-argument initWithTarget() stores just the target, so the selector has to be set
// separately before the action is handed out.
CCCallFunc* CCCallFunc::create(CCObject* pSelectorTarget, SEL_CallFunc selector) {
    CCCallFunc* pRet = new CCCallFunc();
    if (pRet->initWithTarget(pSelectorTarget)) {
        pRet->m_pCallFunc = selector;
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

// The selector target stays null in this variant, so execute() passes over the native call and
// goes to the script engine.
CCCallFunc* CCCallFunc::create(int nHandler) {
    CCCallFunc* pRet = new CCCallFunc();
    pRet->m_nScriptHandler = nHandler;
    pRet->autorelease();
    return pRet;
}

bool CCCallFunc::init() {
    return true;
}

bool CCCallFunc::initWithTarget(CCObject* pSelectorTarget) {
    setTargetCallback(pSelectorTarget);
    return true;
}

// Carries over one kind of callback: a positive script handler, or else the target with its
// selector. The handler is copied as a plain number, so the original and the copy refer to the
// same script function.
CCObject* CCCallFunc::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCCallFunc);
    CCActionInstant::copyWithZone(pZone);
    if (m_nScriptHandler > 0) {
        pCopy->m_nScriptHandler = m_nScriptHandler;
    } else {
        pCopy->initWithTarget(m_pSelectorTarget);
        pCopy->m_pCallFunc = m_pCallFunc;
    }
    CC_ACTION_COPY_END();
}

void CCCallFunc::update(float time) {
    CC_UNUSED_PARAM(time);
    execute();
}

// Tries both routes in turn. The native call needs a selector and a target; the script call needs
// a nonzero handler and a script engine, and is silently skipped when no engine is set.
void CCCallFunc::execute() {
    if (m_pCallFunc && m_pSelectorTarget)
        (m_pSelectorTarget->*m_pCallFunc)();
    if (m_nScriptHandler) {
        CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
        if (engine)
            engine->executeCallFuncActionEvent(this);
    }
}

// CCCallFuncN

CCCallFuncN* CCCallFuncN::create(CCObject* pSelectorTarget, SEL_CallFuncN selector) {
    CCCallFuncN* pRet = new CCCallFuncN();
    if (pRet->initWithTarget(pSelectorTarget, selector)) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

CCCallFuncN* CCCallFuncN::create(int nHandler) {
    CCCallFuncN* pRet = new CCCallFuncN();
    pRet->m_nScriptHandler = nHandler;
    pRet->autorelease();
    return pRet;
}

bool CCCallFuncN::initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncN selector) {
    CCCallFunc::initWithTarget(pSelectorTarget);
    m_pCallFuncN = selector;
    return true;
}

// Calls CCActionInstant's copy directly and bypasses the one in CCCallFunc, so the handler or the
// target has to be carried over here. A field added to CCCallFunc must be added here as well.
CCObject* CCCallFuncN::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCCallFuncN);
    CCActionInstant::copyWithZone(pZone);
    if (m_nScriptHandler > 0) {
        pCopy->m_nScriptHandler = m_nScriptHandler;
    } else {
        pCopy->initWithTarget(m_pSelectorTarget, m_pCallFuncN);
    }
    CC_ACTION_COPY_END();
}

// Takes the same two routes as the base class, but passes on the node the action runs on. That
// node and the selector target are independent objects.
void CCCallFuncN::execute() {
    SEL_CallFuncN fn = m_pCallFuncN;
    CCObject* target = m_pSelectorTarget;
    if (fn && target)
        (target->*fn)(m_pTarget);
    if (m_nScriptHandler) {
        CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
        if (engine)
            engine->executeCallFuncActionEvent(this, m_pTarget);
    }
}

// CCCallFuncND

CCCallFuncND* CCCallFuncND::create(CCObject* pSelectorTarget, SEL_CallFuncND selector, void* d) {
    CCCallFuncND* pRet = new CCCallFuncND();
    if (pRet->initWithTarget(pSelectorTarget, selector, d)) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

bool CCCallFuncND::initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncND selector, void* d) {
    CCCallFunc::initWithTarget(pSelectorTarget);
    m_pData = d;
    m_pCallFuncND = selector;
    return true;
}

// m_pData is copied as a bare pointer, so the copy and the original share the same data, which has
// to outlive both.
CCObject* CCCallFuncND::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCCallFuncND);
    CCActionInstant::copyWithZone(pZone);
    if (m_nScriptHandler > 0) {
        pCopy->m_nScriptHandler = m_nScriptHandler;
    } else {
        pCopy->initWithTarget(m_pSelectorTarget, m_pCallFuncND, m_pData);
    }
    CC_ACTION_COPY_END();
}

void CCCallFuncND::execute() {
    SEL_CallFuncND fn = m_pCallFuncND;
    CCObject* target = m_pSelectorTarget;
    if (fn && target)
        (target->*fn)(m_pTarget, m_pData);
}

// CCCallFuncO

CCCallFuncO::CCCallFuncO() : m_pObject(nullptr) {}

CCCallFuncO::~CCCallFuncO() {
    CC_SAFE_RELEASE(m_pObject);
}

// Passes the stored object, not the node the action runs on.
void CCCallFuncO::execute() {
    SEL_CallFuncO fn = m_pCallFuncO;
    CCObject* target = m_pSelectorTarget;
    if (fn && target)
        (target->*fn)(m_pObject);
}

CCCallFuncO* CCCallFuncO::create(CCObject* pSelectorTarget, SEL_CallFuncO selector,
                                 CCObject* pObject) {
    CCCallFuncO* pRet = new CCCallFuncO();
    if (pRet->initWithTarget(pSelectorTarget, selector, pObject)) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

// Both setters retain the new object and release the previous one, so a second call on the same
// action keeps the reference counts balanced.
bool CCCallFuncO::initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncO selector,
                                 CCObject* pObject) {
    CCCallFunc::initWithTarget(pSelectorTarget);
    setObject(pObject);
    m_pCallFuncO = selector;
    return true;
}

// The copy takes its own references to the target and the object, so it stays usable after the
// original is destroyed.
CCObject* CCCallFuncO::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCCallFuncO);
    CCActionInstant::copyWithZone(pZone);
    pCopy->initWithTarget(m_pSelectorTarget, m_pCallFuncO, m_pObject);
    CC_ACTION_COPY_END();
}

NS_CC_END
