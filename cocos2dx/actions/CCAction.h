// Actions: something done to a target node over time, driven by the action manager.
#ifndef __CC_ACTION_H__
#define __CC_ACTION_H__

#include "CCGeometry.h"
#include "CCObject.h"

NS_CC_BEGIN

class CCNode;
class CCZone;

enum {
    kCCActionTagInvalid = -1,
};

class CCAction : public CCObject {
public:
    CCAction(void);
    virtual ~CCAction(void);

    const char* description();
    virtual CCObject* copyWithZone(CCZone* pZone);

    virtual bool isDone(void);
    // Called by the manager before the first step; remembers the target.
    virtual void startWithTarget(CCNode* pTarget);
    // Called when the action ends or is removed; forgets the target.
    virtual void stop(void);
    // One frame of dt seconds.
    virtual void step(float dt);
    // time in [0, 1]: 0 at the start, 1 at the end.
    virtual void update(float time);

    inline CCNode* getTarget(void) { return m_pTarget; }
    inline void setTarget(CCNode* pTarget) { m_pTarget = pTarget; }
    inline CCNode* getOriginalTarget(void) { return m_pOriginalTarget; }
    inline void setOriginalTarget(CCNode* pOriginalTarget) { m_pOriginalTarget = pOriginalTarget; }
    inline int getTag(void) { return m_nTag; }
    inline void setTag(int nTag) { m_nTag = nTag; }

    static CCAction* create();

protected:
    CCNode* m_pOriginalTarget;
    CCNode* m_pTarget;
    int m_nTag;
};

class CCFiniteTimeAction : public CCAction {
public:
    CCFiniteTimeAction() : m_fDuration(0) {}
    virtual ~CCFiniteTimeAction() {}
    inline float getDuration(void) { return m_fDuration; }
    inline void setDuration(float duration) { m_fDuration = duration; }
    // The action that undoes this one; null where there is none.
    virtual CCFiniteTimeAction* reverse(void);

protected:
    float m_fDuration;
};

class CCActionInterval;

// Changes the speed of an interval action (2 = twice as fast). Never ends by itself when the
// inner action repeats forever.
class CCSpeed : public CCAction {
public:
    CCSpeed() : m_fSpeed(0.0), m_pInnerAction(nullptr) {}
    virtual ~CCSpeed(void);

    inline float getSpeed(void) { return m_fSpeed; }
    inline void setSpeed(float fSpeed) { m_fSpeed = fSpeed; }
    bool initWithAction(CCActionInterval* pAction, float fSpeed);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void startWithTarget(CCNode* pTarget);
    virtual void stop();
    virtual void step(float dt);
    virtual bool isDone(void);
    virtual CCActionInterval* reverse(void);

    void setInnerAction(CCActionInterval* pAction);
    inline CCActionInterval* getInnerAction() { return m_pInnerAction; }

    static CCSpeed* create(CCActionInterval* pAction, float fSpeed);

protected:
    float m_fSpeed;
    CCActionInterval* m_pInnerAction;
};

NS_CC_END

#endif
