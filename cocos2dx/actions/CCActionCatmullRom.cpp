/*
 * Moves a node through a list of points by choosing the segment that belongs to the current time
 * and blending the four points around it. Starting fixes the time share of a segment and clears
 * the recorded outside movement; an update then computes the path point, adds that movement and
 * passes the result to the virtual updatePosition. The relative form overrides this last step to
 * add its start position, so both forms share one update. The Catmull-Rom classes only fix the
 * tension and otherwise use the inherited code.
 */
#include "CCActionCatmullRom.h"

#include "CCActionCopy.h"
#include "CCNode.h"
#include "CCPointExtension.h"

NS_CC_BEGIN

CCPoint ccCardinalSplineAt(const CCPoint& p0, const CCPoint& p1, const CCPoint& p2,
                           const CCPoint& p3, float tension, float t) {
    float t2 = t * t;
    float t3 = t2 * t;
    // Hermite basis with tangents (p2 - p0) * s and (p3 - p1) * s.
    float s = (1 - tension) / 2;
    // b1 to b4 weigh p0 to p3 and add up to 1. At t = 0 only p1 counts and at t = 1 only p2, so
    // the curve passes through its points. With tension 0 and t = 0.5 they are -0.0625, 0.5625,
    // 0.5625, -0.0625: x values 0, 10, 20, 30 give 15. Tension 1 makes s zero, which leaves p0 and
    // p3 without influence.
    float b1 = s * ((-t3 + (2 * t2)) - t);
    float b2 = s * (-t3 + t2) + (2 * t3 - 3 * t2 + 1);
    float b3 = s * (t3 - 2 * t2 + t) + (-2 * t3 + 3 * t2);
    float b4 = s * (t3 - t2);
    return ccp(p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4,
               p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4);
}

CCCardinalSplineTo::CCCardinalSplineTo() : m_pPoints(nullptr), m_fDeltaT(0), m_fTension(0) {}

CCCardinalSplineTo::~CCCardinalSplineTo() {
    CC_SAFE_RELEASE(m_pPoints);
}

CCCardinalSplineTo* CCCardinalSplineTo::create(float duration, CCPointArray* points,
                                               float tension) {
    CCCardinalSplineTo* p = new CCCardinalSplineTo();
    if (p->initWithDuration(duration, points, tension)) {
        p->autorelease();
        return p;
    }
    // The object was never autoreleased, so it is deleted directly; the destructor copes with
    // m_pPoints still being null.
    delete p;
    return nullptr;
}

bool CCCardinalSplineTo::initWithDuration(float duration, CCPointArray* points, float tension) {
    if (!points)
        return false;
    if (!CCActionInterval::initWithDuration(duration))
        return false;
    setPoints(points);
    m_fTension = tension;
    return true;
}

// Retains before releasing, so passing the list already held is harmless. Set the list before the
// action starts: the time share per segment is worked out from the point count in startWithTarget
// and is not renewed here.
void CCCardinalSplineTo::setPoints(CCPointArray* points) {
    CC_SAFE_RETAIN(points);
    CC_SAFE_RELEASE(m_pPoints);
    m_pPoints = points;
}

CCObject* CCCardinalSplineTo::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCCardinalSplineTo);
    CCActionInterval::copyWithZone(pZone);
    // The copy gets a list of its own. initWithDuration retains it through setPoints, so the
    // reference from copy() is released afterwards.
    CCPointArray* points = static_cast<CCPointArray*>(m_pPoints->copy());
    pCopy->initWithDuration(m_fDuration, points, m_fTension);
    points->release();
    CC_ACTION_COPY_END();
}

void CCCardinalSplineTo::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    unsigned int n = m_pPoints->count();
    // n points have n - 1 segments between them: 5 points give 0.25 each. The value 1 for shorter
    // lists avoids a division by zero.
    m_fDeltaT = n > 1 ? 1.0f / (n - 1) : 1.0f;
    m_previousPosition = pTarget->getPosition();
    m_accumulatedDiff = CCPointZero;
}

void CCCardinalSplineTo::update(float time) {
    if (!m_pTarget)
        return;
    unsigned int n = m_pPoints->count();
    if (n == 0)
        return;
    unsigned int p;
    float lt;
    if (n == 1 || time >= 1) {
        // With lt = 1 the weights select pp2 alone, whose index n is clamped to the last point, so
        // the path ends exactly there.
        p = n - 1;
        lt = 1;
    } else {
        // With 5 points and time 0.6, p is 2 and lt is (0.6 - 0.5) / 0.25 = 0.4, which lies
        // between points 2 and 3.
        p = (unsigned int)(time / m_fDeltaT);
        // Rounding in the division could give n - 1 just before the end, but the last segment
        // starts at n - 2.
        if (p > n - 2)
            p = n - 2;
        lt = (time - m_fDeltaT * p) / m_fDeltaT;
    }
    // The array clamps indexes, so the ends repeat their point.
    CCPoint pp0 = m_pPoints->getControlPointAtIndex(p == 0 ? 0 : p - 1);
    CCPoint pp1 = m_pPoints->getControlPointAtIndex(p);
    CCPoint pp2 = m_pPoints->getControlPointAtIndex(p + 1);
    CCPoint pp3 = m_pPoints->getControlPointAtIndex(p + 2);
    CCPoint newPos = n == 1 ? pp1 : ccCardinalSplineAt(pp0, pp1, pp2, pp3, m_fTension, lt);

    CCPoint diff = ccpSub(m_pTarget->getPosition(), m_previousPosition);
    // Outside moves add up over the whole run because newPos is computed afresh from the list each
    // time and knows nothing of them.
    if (diff.x != 0 || diff.y != 0)
        m_accumulatedDiff = ccpAdd(m_accumulatedDiff, diff);
    updatePosition(ccpAdd(newPos, m_accumulatedDiff));
}

void CCCardinalSplineTo::updatePosition(const CCPoint& newPos) {
    m_pTarget->setPosition(newPos);
    m_previousPosition = newPos;
}

CCActionInterval* CCCardinalSplineTo::reverse() {
    CCPointArray* reversed = m_pPoints->reverse();
    return CCCardinalSplineTo::create(m_fDuration, reversed, m_fTension);
}

// CCCardinalSplineBy

CCCardinalSplineBy* CCCardinalSplineBy::create(float duration, CCPointArray* points,
                                               float tension) {
    CCCardinalSplineBy* p = new CCCardinalSplineBy();
    if (p->initWithDuration(duration, points, tension)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

CCObject* CCCardinalSplineBy::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCCardinalSplineBy);
    // The base fills pCopy with duration, points and tension. The start position is left out
    // because startWithTarget sets it.
    CCCardinalSplineTo::copyWithZone(pZone);
    CC_ACTION_COPY_END();
}

void CCCardinalSplineBy::startWithTarget(CCNode* pTarget) {
    CCCardinalSplineTo::startWithTarget(pTarget);
    m_startPosition = pTarget->getPosition();
}

void CCCardinalSplineBy::updatePosition(const CCPoint& newPos) {
    CCPoint p = ccpAdd(newPos, m_startPosition);
    m_pTarget->setPosition(p);
    // Must be the position with the start added, since update compares it with the node's real
    // position; storing newPos would make the start look like outside movement.
    m_previousPosition = p;
}

CCActionInterval* CCCardinalSplineBy::reverse() {
    // The same path walked backwards, relative to where this one ends.
    unsigned int n = m_pPoints->count();
    // Points (0, 0), (50, 0), (100, 40) become (0, 0), (-50, -40), (-100, -40). An empty list
    // gives an empty reversed list, and so an action that moves nothing.
    CCPointArray* reversed = CCPointArray::create(n);
    if (n > 0) {
        CCPoint last = m_pPoints->getControlPointAtIndex(n - 1);
        for (unsigned int i = n; i-- > 0;)
            reversed->addControlPoint(ccpSub(m_pPoints->getControlPointAtIndex(i), last));
    }
    return CCCardinalSplineBy::create(m_fDuration, reversed, m_fTension);
}

// Catmull-Rom: the cardinal spline of tension 0.5.

CCCatmullRomTo* CCCatmullRomTo::create(float dt, CCPointArray* points) {
    CCCatmullRomTo* p = new CCCatmullRomTo();
    if (p->initWithDuration(dt, points)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

bool CCCatmullRomTo::initWithDuration(float dt, CCPointArray* points) {
    // The tension is stored like any other, so the inherited reverse() passes 0.5 on, although it
    // returns a plain cardinal spline.
    return CCCardinalSplineTo::initWithDuration(dt, points, 0.5f);
}

CCObject* CCCatmullRomTo::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCCatmullRomTo);
    CCCardinalSplineTo::copyWithZone(pZone);
    CC_ACTION_COPY_END();
}

CCCatmullRomBy* CCCatmullRomBy::create(float dt, CCPointArray* points) {
    CCCatmullRomBy* p = new CCCatmullRomBy();
    if (p->initWithDuration(dt, points)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

bool CCCatmullRomBy::initWithDuration(float dt, CCPointArray* points) {
    return CCCardinalSplineBy::initWithDuration(dt, points, 0.5f);
}

CCObject* CCCatmullRomBy::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCCatmullRomBy);
    // Duration, points and tension are all copied by the base, so this class adds only the right
    // type of object.
    CCCardinalSplineBy::copyWithZone(pZone);
    CC_ACTION_COPY_END();
}

NS_CC_END
