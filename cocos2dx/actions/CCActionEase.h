// Easing wrappers: they reshape the time curve of an inner interval action.
#ifndef __CC_ACTION_EASE_H__
#define __CC_ACTION_EASE_H__

#include "CCActionInterval.h"

NS_CC_BEGIN

class CCActionEase : public CCActionInterval {
public:
    // The other methods use m_pInner without a null test, so initWithAction must have succeeded
    // before the action is started, copied or reversed.
    CCActionEase() : m_pInner(nullptr) {}
    virtual ~CCActionEase(void);

    // Returns false for a null action and leaves the object as it was; create then returns null.
    bool initWithAction(CCActionInterval* pAction);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void startWithTarget(CCNode* pTarget);
    virtual void stop(void);
    virtual void update(float time);
    virtual CCActionInterval* reverse(void);
    // Returns the pointer without adding a reference, so a caller that outlives this wrapper must
    // retain it.
    virtual CCActionInterval* getInnerAction();

    static CCActionEase* create(CCActionInterval* pAction);

protected:
    // Retained by initWithAction and released in the destructor.
    CCActionInterval* m_pInner;
};

class CCEaseRateAction : public CCActionEase {
public:
    virtual ~CCEaseRateAction(void) {}

    // Takes effect at the next update, also while the action runs; the new value is not checked.
    inline void setRate(float rate) { m_fRate = rate; }
    inline float getRate(void) { return m_fRate; }
    // Hides the one-argument form of the base, so a rate has to be given.
    bool initWithAction(CCActionInterval* pAction, float fRate);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual CCActionInterval* reverse(void);

    static CCEaseRateAction* create(CCActionInterval* pAction, float fRate);

protected:
    // The exponent of the curve in the subclasses; CCEaseRateAction itself only stores it and
    // passes time on unchanged.
    float m_fRate = 0;
};

// time^rate
class CCEaseIn : public CCEaseRateAction {
public:
    virtual void update(float time);
    virtual CCActionInterval* reverse(void);
    virtual CCObject* copyWithZone(CCZone* pZone);
    static CCEaseIn* create(CCActionInterval* pAction, float fRate);
};

// time^(1/rate)
class CCEaseOut : public CCEaseRateAction {
public:
    virtual void update(float time);
    virtual CCActionInterval* reverse();
    virtual CCObject* copyWithZone(CCZone* pZone);
    static CCEaseOut* create(CCActionInterval* pAction, float fRate);
};

// Applies the power curve to the first half and its mirror image to the second, so a rate above 1
// is slow at both ends.
class CCEaseInOut : public CCEaseRateAction {
public:
    virtual void update(float time);
    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual CCActionInterval* reverse(void);
    static CCEaseInOut* create(CCActionInterval* pAction, float fRate);
};

// Time follows 1 - cos(time * pi / 2); the reverse is a CCEaseSineOut.
class CCEaseSineIn : public CCActionEase {
public:
    virtual void update(float time);
    virtual CCActionInterval* reverse(void);
    virtual CCObject* copyWithZone(CCZone* pZone);
    static CCEaseSineIn* create(CCActionInterval* pAction);
};

// Time follows sin(time * pi / 2); the reverse is a CCEaseSineIn.
class CCEaseSineOut : public CCActionEase {
public:
    virtual void update(float time);
    virtual CCActionInterval* reverse(void);
    virtual CCObject* copyWithZone(CCZone* pZone);
    static CCEaseSineOut* create(CCActionInterval* pAction);
};

// Time follows (1 - cos(time * pi)) / 2, which passes 0.5 halfway.
class CCEaseSineInOut : public CCActionEase {
public:
    virtual void update(float time);
    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual CCActionInterval* reverse();
    static CCEaseSineInOut* create(CCActionInterval* pAction);
};

NS_CC_END

#endif
