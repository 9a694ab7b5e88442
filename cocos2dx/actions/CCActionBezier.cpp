/*
 * Moves a node along a cubic curve whose points are kept as offsets from the start position.
 * Starting records where the node is; an update evaluates the curve, adds the offset to that start
 * and remembers the position it set, so that the next update can detect movement from elsewhere.
 * The variant with absolute points turns them into offsets at each start and then runs through the
 * same update.
 */
#include "CCActionBezier.h"

#include "CCActionCopy.h"
#include "CCNode.h"
#include "CCPointExtension.h"

NS_CC_BEGIN

float ccBezierAt(float a, float b, float c, float d, float t) {
    // The four weights add up to 1. For 0, 20, 80, 100 at t = 0.5 they are 0.125, 0.375, 0.375 and
    // 0.125, giving 0 + 7.5 + 30 + 12.5 = 50.
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

CCBezierBy* CCBezierBy::create(float t, const ccBezierConfig& c) {
    CCBezierBy* p = new CCBezierBy();
    p->initWithDuration(t, c);
    p->autorelease();
    return p;
}

bool CCBezierBy::initWithDuration(float t, const ccBezierConfig& c) {
    CCActionInterval::initWithDuration(t);
    m_sConfig = c;
    return true;
}

CCObject* CCBezierBy::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCBezierBy);
    CCActionInterval::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_sConfig);
    CC_ACTION_COPY_END();
}

void CCBezierBy::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    m_previousPosition = m_startPosition = pTarget->getPosition();
}

void CCBezierBy::update(float time) {
    if (!m_pTarget)
        return;
    const ccBezierConfig& c = m_sConfig;
    float x = ccBezierAt(0, c.controlPoint_1.x, c.controlPoint_2.x, c.endPosition.x, time);
    float y = ccBezierAt(0, c.controlPoint_1.y, c.controlPoint_2.y, c.endPosition.y, time);
    CCPoint diff = ccpSub(m_pTarget->getPosition(), m_previousPosition);
    // If other code moved the node by (5, 0) since the last update, diff is (5, 0) and the start
    // moves along; otherwise diff is zero.
    m_startPosition = ccpAdd(m_startPosition, diff);
    CCPoint newPos = ccpAdd(m_startPosition, ccp(x, y));
    m_pTarget->setPosition(newPos);
    m_previousPosition = newPos;
}

CCActionInterval* CCBezierBy::reverse(void) {
    // The same curve walked backwards, relative to where this one ends.
    ccBezierConfig r;
    r.endPosition = ccpNeg(m_sConfig.endPosition);
    // The control points swap roles: (20, 50) and (80, 50) with end (100, 0) become (-20, 50) and
    // (-80, 50) with end (-100, 0).
    r.controlPoint_1 = ccpAdd(m_sConfig.controlPoint_2, ccpNeg(m_sConfig.endPosition));
    r.controlPoint_2 = ccpAdd(m_sConfig.controlPoint_1, ccpNeg(m_sConfig.endPosition));
    return CCBezierBy::create(m_fDuration, r);
}

CCBezierTo* CCBezierTo::create(float t, const ccBezierConfig& c) {
    CCBezierTo* p = new CCBezierTo();
    p->initWithDuration(t, c);
    p->autorelease();
    return p;
}

bool CCBezierTo::initWithDuration(float t, const ccBezierConfig& c) {
    CCActionInterval::initWithDuration(t);
    m_sToConfig = c;
    return true;
}

CCObject* CCBezierTo::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCBezierTo);
    CCBezierBy::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_sToConfig);
    CC_ACTION_COPY_END();
}

void CCBezierTo::startWithTarget(CCNode* pTarget) {
    CCBezierBy::startWithTarget(pTarget);
    // The base call has to come first because it sets m_startPosition. m_sToConfig stays
    // untouched, so a restart from another place gets fresh offsets: from (10, 20), an end of
    // (110, 20) becomes (100, 0).
    m_sConfig.controlPoint_1 = ccpSub(m_sToConfig.controlPoint_1, m_startPosition);
    m_sConfig.controlPoint_2 = ccpSub(m_sToConfig.controlPoint_2, m_startPosition);
    m_sConfig.endPosition = ccpSub(m_sToConfig.endPosition, m_startPosition);
}

CCActionInterval* CCBezierTo::reverse(void) {
    // A curve to fixed points has no way back that does not depend on where it began.
    return nullptr;
}

NS_CC_END
