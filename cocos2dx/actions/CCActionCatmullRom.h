// Moves through a list of control points along a cardinal spline. The tension sets how tight
// the curve bends at each point: 0 gives tangents of half the chord, 1 draws straight lines;
// the Catmull-Rom forms use 0.5, as paths written for this engine expect. The points are spread
// evenly over the duration. The To forms take points in the parent's coordinates, the By forms
// points relative to the start position. A list with one point puts the node on it; an empty list
// leaves it where it is. Like the moves, a position change made by someone else during the action
// shifts the rest of the path with it.
#ifndef __CC_ACTION_CATMULL_ROM_H__
#define __CC_ACTION_CATMULL_ROM_H__

#include "CCActionInterval.h"
#include "CCPointArray.h"

NS_CC_BEGIN

// The point at t in [0, 1] between p1 and p2 of the cardinal spline through p0 … p3.
CCPoint ccCardinalSplineAt(const CCPoint& p0, const CCPoint& p1, const CCPoint& p2,
                           const CCPoint& p3, float tension, float t);

class CCCardinalSplineTo : public CCActionInterval {
public:
    CCCardinalSplineTo();
    virtual ~CCCardinalSplineTo();

    static CCCardinalSplineTo* create(float duration, CCPointArray* points, float tension);
    bool initWithDuration(float duration, CCPointArray* points, float tension);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void startWithTarget(CCNode* pTarget);
    virtual void update(float time);
    virtual CCActionInterval* reverse();

    inline CCPointArray* getPoints() { return m_pPoints; }
    void setPoints(CCPointArray* points);

protected:
    // Places the target on a point of the path (in the path's own coordinates).
    virtual void updatePosition(const CCPoint& newPos);

    CCPointArray* m_pPoints;
    float m_fDeltaT;
    float m_fTension;
    CCPoint m_previousPosition;
    CCPoint m_accumulatedDiff;
};

class CCCardinalSplineBy : public CCCardinalSplineTo {
public:
    static CCCardinalSplineBy* create(float duration, CCPointArray* points, float tension);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void startWithTarget(CCNode* pTarget);
    virtual CCActionInterval* reverse();

protected:
    virtual void updatePosition(const CCPoint& newPos);

    CCPoint m_startPosition;
};

class CCCatmullRomTo : public CCCardinalSplineTo {
public:
    static CCCatmullRomTo* create(float dt, CCPointArray* points);
    bool initWithDuration(float dt, CCPointArray* points);
    virtual CCObject* copyWithZone(CCZone* pZone);
};

class CCCatmullRomBy : public CCCardinalSplineBy {
public:
    static CCCatmullRomBy* create(float dt, CCPointArray* points);
    bool initWithDuration(float dt, CCPointArray* points);
    virtual CCObject* copyWithZone(CCZone* pZone);
};

NS_CC_END

#endif
