/*
 * Implements the base action, which has no effect on its target, and a wrapper that drives an
 * inner interval action with a scaled time step. The base holds a tag and plain target pointers
 * that it does not retain. The wrapper owns a reference to its inner action and forwards start,
 * step, the done test and stop to it. Starting must come before stepping, since that is what hands
 * the target on.
 */
#include "CCAction.h"

#include "CCActionInterval.h"
#include "CCNode.h"
#include "CCString.h"
#include "CCZone.h"

NS_CC_BEGIN

CCAction::CCAction()
    : m_pOriginalTarget(nullptr), m_pTarget(nullptr), m_nTag(kCCActionTagInvalid) {}

CCAction::~CCAction() {}

CCAction* CCAction::create() {
    CCAction* pRet = new CCAction();
    pRet->autorelease();
    return pRet;
}

const char* CCAction::description() {
    return CCString::createWithFormat("<CCAction | Tag = %d>", m_nTag)->getCString();
}

// Copies the tag but not the targets, so a new copy begins unattached. A subclass passes a zone
// holding its own object, and the tag is then written into that object.
CCObject* CCAction::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone = nullptr;
    CCAction* pRet = nullptr;
    if (pZone && pZone->m_pCopyObject) {
        pRet = static_cast<CCAction*>(pZone->m_pCopyObject);
    } else {
        pRet = new CCAction();
        pNewZone = new CCZone(pRet);
    }
    pRet->m_nTag = m_nTag;
    CC_SAFE_DELETE(pNewZone);
    return pRet;
}

void CCAction::startWithTarget(CCNode* aTarget) {
    m_pOriginalTarget = m_pTarget = aTarget;
}

void CCAction::stop() {
    m_pTarget = nullptr;
}

bool CCAction::isDone() {
    return true;
}

void CCAction::step(float dt) {
    CC_UNUSED_PARAM(dt);
}

void CCAction::update(float time) {
    CC_UNUSED_PARAM(time);
}

CCFiniteTimeAction* CCFiniteTimeAction::reverse() {
    return nullptr;
}

// CCSpeed

CCSpeed::~CCSpeed() {
    CC_SAFE_RELEASE(m_pInnerAction);
}

CCSpeed* CCSpeed::create(CCActionInterval* pAction, float fSpeed) {
    CCSpeed* pRet = new CCSpeed();
    if (pRet->initWithAction(pAction, fSpeed)) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

bool CCSpeed::initWithAction(CCActionInterval* pAction, float fSpeed) {
    if (!pAction)
        return false;
    pAction->retain();
    m_pInnerAction = pAction;
    m_fSpeed = fSpeed;
    return true;
}

CCObject* CCSpeed::copyWithZone(CCZone* pZone) {
    CCZone* pNewZone = nullptr;
    CCSpeed* pRet = nullptr;
    if (pZone && pZone->m_pCopyObject) {
        pRet = static_cast<CCSpeed*>(pZone->m_pCopyObject);
    } else {
        pRet = new CCSpeed();
        pZone = pNewZone = new CCZone(pRet);
    }
    // pZone leads to pRet in both cases by now, so the base writes the tag there instead of making
    // a second object.
    CCAction::copyWithZone(pZone);
    CCActionInterval* inner = static_cast<CCActionInterval*>(m_pInnerAction->copy());
    pRet->initWithAction(inner, m_fSpeed);
    // initWithAction took its own reference, so the one that came from copy() is given back here.
    inner->release();
    CC_SAFE_DELETE(pNewZone);
    return pRet;
}

void CCSpeed::startWithTarget(CCNode* pTarget) {
    CCAction::startWithTarget(pTarget);
    m_pInnerAction->startWithTarget(pTarget);
}

void CCSpeed::stop() {
    m_pInnerAction->stop();
    CCAction::stop();
}

void CCSpeed::step(float dt) {
    // At speed 2 a frame of 0.1 s advances the inner action by 0.2 s; at speed 0 it is passed no
    // time at all.
    m_pInnerAction->step(dt * m_fSpeed);
}

bool CCSpeed::isDone() {
    return m_pInnerAction->isDone();
}

CCActionInterval* CCSpeed::reverse() {
    CCActionInterval* inner = m_pInnerAction->reverse();
    return inner ? (CCActionInterval*)(CCSpeed::create(inner, m_fSpeed)) : nullptr;
}

void CCSpeed::setInnerAction(CCActionInterval* pAction) {
    if (m_pInnerAction != pAction) {
        // Retaining before releasing keeps the new action alive even if the old one held its only
        // reference. The new action is not started here.
        CC_SAFE_RETAIN(pAction);
        CC_SAFE_RELEASE(m_pInnerAction);
        m_pInnerAction = pAction;
    }
}

NS_CC_END
