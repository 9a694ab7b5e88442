// Actions on a CCProgressTimer's percentage. CCProgressTo starts from the timer's percentage,
// except that a timer standing at 100 starts again from 0 (so a repeated CCProgressTo(d, 100)
// sweeps again each time). Other targets are left alone.
#ifndef __CC_ACTION_PROGRESS_TIMER_H__
#define __CC_ACTION_PROGRESS_TIMER_H__

#include "CCActionInterval.h"

NS_CC_BEGIN

class CCProgressTo : public CCActionInterval {
public:
    bool initWithDuration(float duration, float fPercent);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void startWithTarget(CCNode* pTarget);
    virtual void update(float time);

    static CCProgressTo* create(float duration, float fPercent);

protected:
    float m_fTo = 0;
    float m_fFrom = 0;
};

class CCProgressFromTo : public CCActionInterval {
public:
    bool initWithDuration(float duration, float fFromPercentage, float fToPercentage);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual CCActionInterval* reverse(void);
    virtual void startWithTarget(CCNode* pTarget);
    virtual void update(float time);

    static CCProgressFromTo* create(float duration, float fFromPercentage, float fToPercentage);

protected:
    float m_fTo = 0;
    float m_fFrom = 0;
};

NS_CC_END

#endif
