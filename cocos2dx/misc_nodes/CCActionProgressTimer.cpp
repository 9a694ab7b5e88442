/*
 * Animates a CCProgressTimer's percentage between a start and an end value. Each update
 * interpolates linearly and hands the result to setPercentageOf. CCProgressTo learns its start
 * value from the target in startWithTarget, so that call has to come before update, while
 * CCProgressFromTo is given both ends at init.
 */
#include "CCActionProgressTimer.h"

#include "CCActionCopy.h"
#include "CCProgressTimer.h"

NS_CC_BEGIN

namespace {

void setPercentageOf(CCNode* target, float percentage) {
    // The cast yields null for a null target or a node of another class, and the update then has
    // no effect.
    if (CCProgressTimer* timer = dynamic_cast<CCProgressTimer*>(target))
        timer->setPercentage(percentage);
}

}  // namespace

CCProgressTo* CCProgressTo::create(float duration, float fPercent) {
    CCProgressTo* p = new CCProgressTo();
    p->initWithDuration(duration, fPercent);
    p->autorelease();
    return p;
}

bool CCProgressTo::initWithDuration(float duration, float fPercent) {
    CCActionInterval::initWithDuration(duration);
    m_fTo = fPercent;
    return true;
}

CCObject* CCProgressTo::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCProgressTo);
    CCActionInterval::copyWithZone(pZone);
    // The start value is not carried over, since startWithTarget sets it again for the copy.
    pCopy->initWithDuration(m_fDuration, m_fTo);
    CC_ACTION_COPY_END();
}

void CCProgressTo::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    CCProgressTimer* timer = dynamic_cast<CCProgressTimer*>(pTarget);
    m_fFrom = timer ? timer->getPercentage() : 0;
    // The comparison is exact: a timer at 99.5 carries on from 99.5, while a full timer sent to 50
    // climbs from 0 instead of falling from 100.
    if (m_fFrom == 100)
        m_fFrom = 0;
}

void CCProgressTo::update(float time) {
    // From 20 to 80, a time of 0.5 gives 20 + 60 * 0.5 = 50.
    setPercentageOf(m_pTarget, m_fFrom + (m_fTo - m_fFrom) * time);
}

CCProgressFromTo* CCProgressFromTo::create(float duration, float fFromPercentage,
                                           float fToPercentage) {
    CCProgressFromTo* p = new CCProgressFromTo();
    p->initWithDuration(duration, fFromPercentage, fToPercentage);
    p->autorelease();
    return p;
}

bool CCProgressFromTo::initWithDuration(float duration, float fFromPercentage,
                                        float fToPercentage) {
    CCActionInterval::initWithDuration(duration);
    m_fFrom = fFromPercentage;
    m_fTo = fToPercentage;
    return true;
}

CCObject* CCProgressFromTo::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCProgressFromTo);
    CCActionInterval::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_fFrom, m_fTo);
    CC_ACTION_COPY_END();
}

CCActionInterval* CCProgressFromTo::reverse(void) {
    return CCProgressFromTo::create(m_fDuration, m_fTo, m_fFrom);
}

void CCProgressFromTo::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
}

void CCProgressFromTo::update(float time) {
    setPercentageOf(m_pTarget, m_fFrom + (m_fTo - m_fFrom) * time);
}

NS_CC_END
