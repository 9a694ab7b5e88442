// Moves along a cubic Bezier curve: from the start position through the pull of two control
// points to the end position. CCBezierBy takes the three points relative to the start
// position, CCBezierTo in the parent's coordinates. Like the moves, a position change made by
// someone else during the action shifts the rest of the curve with it.
#ifndef __CC_ACTION_BEZIER_H__
#define __CC_ACTION_BEZIER_H__

#include "CCActionInterval.h"

NS_CC_BEGIN

struct ccBezierConfig {
    CCPoint endPosition;
    CCPoint controlPoint_1;
    CCPoint controlPoint_2;
};

// The cubic Bezier of a, b, c, d at t in [0, 1] (one coordinate).
float ccBezierAt(float a, float b, float c, float d, float t);

class CCBezierBy : public CCActionInterval {
public:
    bool initWithDuration(float t, const ccBezierConfig& c);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void startWithTarget(CCNode* pTarget);
    virtual void update(float time);
    virtual CCActionInterval* reverse(void);

    static CCBezierBy* create(float t, const ccBezierConfig& c);

protected:
    ccBezierConfig m_sConfig;
    CCPoint m_startPosition;
    CCPoint m_previousPosition;
};

class CCBezierTo : public CCBezierBy {
public:
    bool initWithDuration(float t, const ccBezierConfig& c);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void startWithTarget(CCNode* pTarget);
    virtual CCActionInterval* reverse(void);

    static CCBezierTo* create(float t, const ccBezierConfig& c);

protected:
    ccBezierConfig m_sToConfig;
};

NS_CC_END

#endif
