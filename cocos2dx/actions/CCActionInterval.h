// Actions that take a duration: moves, scales, rotations, fades, tints, sequences, repeats.
// An action of duration d is done on the step whose accumulated time reaches d; the first step
// after startWithTarget counts as time 0.
#ifndef __CC_ACTION_INTERVAL_H__
#define __CC_ACTION_INTERVAL_H__

#include <vector>

#include "CCAction.h"
#include "CCArray.h"
#include "ccTypes.h"

// Changes a node over time by turning frame time into progress and applying that progress to the
// node's properties. An action is created, bound with startWithTarget, which records starting
// values where the effect needs them, and then driven by step; step hands update a progress value
// running from 0 to 1, and isDone tells when to finish. The leaf classes supply the effect in
// update, while the container classes hold other actions and pass time on to them, so actions can
// be nested into trees. Binding has to come before stepping, because update works from the values
// recorded there.
NS_CC_BEGIN

class CCActionInterval : public CCFiniteTimeAction {
public:
    CCActionInterval() : m_elapsed(0), m_bFirstTick(true) {}
    inline float getElapsed(void) { return (float)m_elapsed; }
    bool initWithDuration(float d);

    // CCRepeat and CCRepeatForever replace this test, so an action's end cannot be judged from
    // getElapsed alone.
    virtual bool isDone(void);
    // A subclass creates its own object when the zone carries none, then passes the zone to its
    // parent's version so that each level fills in its own fields. The copy belongs to the caller,
    // who must release or autorelease it.
    virtual CCObject* copyWithZone(CCZone* pZone);
    // Takes frame time in seconds, unlike update, which takes progress. With a duration of 0.2 and
    // steps of 0.1, the first step gives elapsed time 0, the second 0.1, and the third 0.2, which
    // ends the action.
    virtual void step(float dt);
    virtual void startWithTarget(CCNode* pTarget);
    virtual CCActionInterval* reverse(void);

    void setAmplitudeRate(float amp);
    float getAmplitudeRate(void);

    // Returns an autoreleased action, as the other create methods do, so code that keeps it
    // without running it must retain it.
    static CCActionInterval* create(float d);

protected:
    // Accumulated in double so that n frames of 1/n s sum to 1 s exactly enough.
    double m_elapsed;
    bool m_bFirstTick;
};

class CCSequence : public CCActionInterval {
public:
    // The slots start as null so that destroying a sequence whose init never ran has no stray
    // pointers to release. Index -1 matches neither slot and means that no child has run yet.
    CCSequence() : m_split(0), m_last(-1) { m_pActions[0] = m_pActions[1] = nullptr; }
    // Virtual even without the keyword, because CCObject's destructor is; deleting through a base
    // pointer still reaches the child actions.
    ~CCSequence(void);
    // Takes CCFiniteTimeAction rather than CCActionInterval so that instant actions can be mixed
    // with timed ones.
    bool initWithTwoActions(CCFiniteTimeAction* pActionOne, CCFiniteTimeAction* pActionTwo);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void startWithTarget(CCNode* pTarget);
    virtual void stop(void);
    virtual void update(float t);
    virtual CCActionInterval* reverse(void);

    // Actions up to a terminating null.
    static CCSequence* create(CCFiniteTimeAction* pAction1, ...) __attribute__((sentinel));
    // CCArray holds plain CCObject pointers, so the compiler cannot check that the elements are
    // finite-time actions; the caller has to ensure it.
    static CCSequence* create(CCArray* arrayOfActions);
    static CCSequence* createWithVariableList(CCFiniteTimeAction* pAction1, va_list args);
    // A sequence has room for two children, so longer lists must be nested: A, B, C fits as the
    // pair (A, B) followed by C.
    static CCSequence* createWithTwoActions(CCFiniteTimeAction* pActionOne,
                                            CCFiniteTimeAction* pActionTwo);

protected:
    CCFiniteTimeAction* m_pActions[2];
    // Progress at which the first child hands over to the second. Children of 1 s and 3 s give 1 /
    // 4 = 0.25.
    float m_split;
    int m_last;
};

class CCRepeat : public CCActionInterval {
public:
    CCRepeat()
        : m_uTimes(0),
          m_uTotal(0),
          m_fNextDt(0),
          m_bActionInstant(false),
          m_pInnerAction(nullptr) {}
    ~CCRepeat(void);
    bool initWithAction(CCFiniteTimeAction* pAction, unsigned int times);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void startWithTarget(CCNode* pTarget);
    virtual void stop(void);
    // Despite its name, dt is progress through the whole repeat and not frame time, since this
    // overrides the same update as the other actions. With two runs of 1 s, a value of 0.5 means
    // that the first run is over.
    virtual void update(float dt);
    virtual bool isDone(void);
    virtual CCActionInterval* reverse(void);

    // The new action is retained before the old one is released, because the old one may hold the
    // last reference to the new one. Passing the current action again leaves its count unchanged,
    // and null just drops the old action.
    inline void setInnerAction(CCFiniteTimeAction* pAction) {
        if (m_pInnerAction != pAction) {
            CC_SAFE_RETAIN(pAction);
            CC_SAFE_RELEASE(m_pInnerAction);
            m_pInnerAction = pAction;
        }
    }
    inline CCFiniteTimeAction* getInnerAction() { return m_pInnerAction; }

    static CCRepeat* create(CCFiniteTimeAction* pAction, unsigned int times);

protected:
    unsigned int m_uTimes;
    unsigned int m_uTotal;
    float m_fNextDt;
    bool m_bActionInstant;
    CCFiniteTimeAction* m_pInnerAction;
};

// An endless action has no total duration to take a fraction of, so this class overrides step and
// drives the inner action with frame time instead of going through update.
class CCRepeatForever : public CCActionInterval {
public:
    CCRepeatForever() : m_pInnerAction(nullptr) {}
    virtual ~CCRepeatForever();
    bool initWithAction(CCActionInterval* pAction);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void startWithTarget(CCNode* pTarget);
    virtual void step(float dt);
    virtual bool isDone(void);
    virtual CCActionInterval* reverse(void);

    // Accepts only interval actions, since looping relies on the inner action having a length.
    // Ownership follows the same retain-then-release order as in CCRepeat.
    inline void setInnerAction(CCActionInterval* pAction) {
        if (m_pInnerAction != pAction) {
            CC_SAFE_RETAIN(pAction);
            CC_SAFE_RELEASE(m_pInnerAction);
            m_pInnerAction = pAction;
        }
    }
    inline CCActionInterval* getInnerAction() { return m_pInnerAction; }

    static CCRepeatForever* create(CCActionInterval* pAction);

protected:
    CCActionInterval* m_pInnerAction;
};

// Both children are driven by one shared progress value, so unequal lengths have to be evened out
// first: 1 s beside 3 s needs 2 s of idle time added.
class CCSpawn : public CCActionInterval {
public:
    CCSpawn() : m_pOne(nullptr), m_pTwo(nullptr) {}
    ~CCSpawn(void);
    bool initWithTwoActions(CCFiniteTimeAction* pAction1, CCFiniteTimeAction* pAction2);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void startWithTarget(CCNode* pTarget);
    virtual void stop(void);
    virtual void update(float time);
    virtual CCActionInterval* reverse(void);

    // The sentinel attribute makes GCC and Clang warn when the list does not end in a null
    // pointer, without which reading would run past the arguments. End it with NULL or nullptr; a
    // plain 0 is an int and does not count.
    static CCSpawn* create(CCFiniteTimeAction* pAction1, ...) __attribute__((sentinel));
    static CCSpawn* createWithVariableList(CCFiniteTimeAction* pAction1, va_list args);
    static CCSpawn* create(CCArray* arrayOfActions);
    static CCSpawn* createWithTwoActions(CCFiniteTimeAction* pAction1,
                                         CCFiniteTimeAction* pAction2);

protected:
    CCFiniteTimeAction* m_pOne;
    CCFiniteTimeAction* m_pTwo;
};

class CCRotateTo : public CCActionInterval {
public:
    // The argument is the angle to end at, despite the name fDeltaAngle; it is kept in the m_fDst
    // fields, and the actual turn depends on the node's angle at start.
    static CCRotateTo* create(float fDuration, float fDeltaAngle);
    // These overloads hide CCActionInterval::initWithDuration(float), so code in this class must
    // name the base class to call it.
    bool initWithDuration(float fDuration, float fDeltaAngle);
    static CCRotateTo* create(float fDuration, float fDeltaAngleX, float fDeltaAngleY);
    virtual bool initWithDuration(float fDuration, float fDeltaAngleX, float fDeltaAngleY);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void startWithTarget(CCNode* pTarget);
    virtual void update(float time);

protected:
    float m_fDstAngleX;
    float m_fStartAngleX;
    float m_fDiffAngleX;
    float m_fDstAngleY;
    float m_fStartAngleY;
    float m_fDiffAngleY;
};

class CCRotateBy : public CCActionInterval {
public:
    static CCRotateBy* create(float fDuration, float fDeltaAngle);
    bool initWithDuration(float fDuration, float fDeltaAngle);
    static CCRotateBy* create(float fDuration, float fDeltaAngleX, float fDeltaAngleY);
    bool initWithDuration(float fDuration, float fDeltaAngleX, float fDeltaAngleY);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void startWithTarget(CCNode* pTarget);
    virtual void update(float time);
    virtual CCActionInterval* reverse(void);

protected:
    float m_fAngleX;
    float m_fStartAngleX;
    float m_fAngleY;
    float m_fStartAngleY;
};

// Moves by a delta. Moves stack: a position change made by someone else during the move
// shifts the rest of the path with it.
class CCMoveBy : public CCActionInterval {
public:
    bool initWithDuration(float duration, const CCPoint& deltaPosition);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void startWithTarget(CCNode* pTarget);
    virtual CCActionInterval* reverse(void);
    virtual void update(float time);

    static CCMoveBy* create(float duration, const CCPoint& deltaPosition);

protected:
    CCPoint m_positionDelta;
    CCPoint m_startPosition;
    // Position this action last wrote. A difference from the node's current position is someone
    // else's change and is added to the start. With start 0 and delta 100, the action writes 40 at
    // progress 0.4; if the node is then pushed to 45, the start becomes 5 and progress 0.5 gives
    // 55.
    CCPoint m_previousPosition;
    bool m_bDrifted;
};

// Moves to a position; at the end the node stands exactly on it.
class CCMoveTo : public CCMoveBy {
public:
    // Hides the CCMoveBy method of the same signature and is not virtual, so a call through a
    // CCMoveBy pointer would treat the position as a delta.
    bool initWithDuration(float duration, const CCPoint& position);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void startWithTarget(CCNode* pTarget);
    // Needs its own version because a path shifted by outside changes, as in CCMoveBy, would end
    // beside the goal.
    virtual void update(float time);

    static CCMoveTo* create(float duration, const CCPoint& position);

protected:
    // Kept as an absolute position because the delta is known only once the node is: going to 300
    // from 100 gives 200.
    CCPoint m_endPosition;
};

class CCSkewTo : public CCActionInterval {
public:
    CCSkewTo();
    virtual bool initWithDuration(float t, float sx, float sy);
    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void startWithTarget(CCNode* pTarget);
    virtual void update(float time);

    static CCSkewTo* create(float t, float sx, float sy);

protected:
    float m_fSkewX;
    float m_fSkewY;
    float m_fStartSkewX;
    float m_fStartSkewY;
    float m_fEndSkewX;
    float m_fEndSkewY;
    float m_fDeltaX;
    float m_fDeltaY;
};

// Inherits update from CCSkewTo, so startWithTarget has to express the relative skew in the
// parent's fields before the first update.
class CCSkewBy : public CCSkewTo {
public:
    virtual bool initWithDuration(float t, float sx, float sy);
    virtual void startWithTarget(CCNode* pTarget);
    virtual CCActionInterval* reverse(void);

    static CCSkewBy* create(float t, float deltaSkewX, float deltaSkewY);
};

class CCJumpBy : public CCActionInterval {
public:
    bool initWithDuration(float duration, const CCPoint& position, float height,
                          unsigned int jumps);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void startWithTarget(CCNode* pTarget);
    // Progress is split evenly among the jumps. With 2 jumps, 0.25 is the top of the first arc and
    // 0.5 is the landing between them.
    virtual void update(float time);
    virtual CCActionInterval* reverse(void);

    static CCJumpBy* create(float duration, const CCPoint& position, float height,
                            unsigned int jumps);

protected:
    CCPoint m_startPosition;
    CCPoint m_delta;
    float m_height;
    unsigned int m_nJumps;
    CCPoint m_previousPos;
};

// Inherits update from CCJumpBy, so m_delta must be an offset by the time it runs, although create
// takes an absolute position.
class CCJumpTo : public CCJumpBy {
public:
    virtual void startWithTarget(CCNode* pTarget);
    virtual CCObject* copyWithZone(CCZone* pZone);

    static CCJumpTo* create(float duration, const CCPoint& position, float height, int jumps);
};

class CCScaleTo : public CCActionInterval {
public:
    bool initWithDuration(float duration, float s);
    bool initWithDuration(float duration, float sx, float sy);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void startWithTarget(CCNode* pTarget);
    virtual void update(float time);

    static CCScaleTo* create(float duration, float s);
    static CCScaleTo* create(float duration, float sx, float sy);

protected:
    float m_fScaleX;
    float m_fScaleY;
    float m_fStartScaleX;
    float m_fStartScaleY;
    float m_fEndScaleX;
    float m_fEndScaleY;
    float m_fDeltaX;
    float m_fDeltaY;
    bool m_bLandOnEnd = true;
};

// Works by factor, not by addition: a node at 1.5 scaled by 2 ends at 3. The reverse uses the
// inverse factor, here 0.5, so a factor of 0 cannot be undone.
class CCScaleBy : public CCScaleTo {
public:
    virtual void startWithTarget(CCNode* pTarget);
    virtual CCActionInterval* reverse(void);
    virtual CCObject* copyWithZone(CCZone* pZone);

    static CCScaleBy* create(float duration, float s);
    static CCScaleBy* create(float duration, float sx, float sy);
};

class CCBlink : public CCActionInterval {
public:
    bool initWithDuration(float duration, unsigned int uBlinks);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void update(float time);
    virtual CCActionInterval* reverse(void);
    virtual void startWithTarget(CCNode* pTarget);
    // Puts back the visibility saved in m_bOriginalState; otherwise an action stopped in an off
    // phase would leave the node hidden.
    virtual void stop();

    static CCBlink* create(float duration, unsigned int uBlinks);

protected:
    unsigned int m_nTimes;
    bool m_bOriginalState;
};

// The fades and tints work on targets with the CCRGBAProtocol (other targets are left alone).
class CCFadeIn : public CCActionInterval {
public:
    // Opacity follows from progress alone, as no starting value is stored. A half-transparent
    // target therefore jumps to 0 at the start; CCFadeTo is the one that continues from the
    // current opacity.
    virtual void update(float time);
    virtual CCActionInterval* reverse(void);
    virtual CCObject* copyWithZone(CCZone* pZone);

    static CCFadeIn* create(float d);
};

class CCFadeOut : public CCActionInterval {
public:
    virtual void update(float time);
    virtual CCActionInterval* reverse(void);
    virtual CCObject* copyWithZone(CCZone* pZone);

    static CCFadeOut* create(float d);
};

class CCFadeTo : public CCActionInterval {
public:
    bool initWithDuration(float duration, GLubyte opacity);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void startWithTarget(CCNode* pTarget);
    virtual void update(float time);

    static CCFadeTo* create(float duration, GLubyte opacity);

protected:
    GLubyte m_toOpacity;
    // The difference to the goal can be negative, so it must not be stored in a GLubyte: 50 - 200
    // is -150 as an int but would wrap to 106.
    GLubyte m_fromOpacity;
};

class CCTintTo : public CCActionInterval {
public:
    bool initWithDuration(float duration, GLubyte red, GLubyte green, GLubyte blue);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void startWithTarget(CCNode* pTarget);
    virtual void update(float time);

    static CCTintTo* create(float duration, GLubyte red, GLubyte green, GLubyte blue);

protected:
    ccColor3B m_to;
    ccColor3B m_from;
};

class CCTintBy : public CCActionInterval {
public:
    bool initWithDuration(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void startWithTarget(CCNode* pTarget);
    virtual void update(float time);
    virtual CCActionInterval* reverse(void);

    static CCTintBy* create(float duration, GLshort deltaRed, GLshort deltaGreen,
                            GLshort deltaBlue);

protected:
    // Signed and wider than a colour channel, so that a tint can darken, for example by -100, and
    // reverse can negate it.
    GLshort m_deltaR;
    GLshort m_deltaG;
    GLshort m_deltaB;
    GLshort m_fromR;
    GLshort m_fromG;
    GLshort m_fromB;
};

// Adds no state of its own; the waiting comes from the duration and the inherited stepping, which
// is enough to take up time within a sequence.
class CCDelayTime : public CCActionInterval {
public:
    virtual void update(float time);
    virtual CCActionInterval* reverse(void);
    virtual CCObject* copyWithZone(CCZone* pZone);

    static CCDelayTime* create(float d);
};

// Plays the wrapped action backwards by giving it 1 - time, so progress 0.25 shows its state at
// 0.75. This suits actions that have no reverse of their own, provided their update depends only
// on the progress passed in.
class CCReverseTime : public CCActionInterval {
public:
    ~CCReverseTime(void);
    CCReverseTime();

    bool initWithAction(CCFiniteTimeAction* pAction);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void startWithTarget(CCNode* pTarget);
    virtual void stop(void);
    virtual void update(float time);
    // Backwards played backwards is forwards, so the wrapped action itself already describes the
    // result.
    virtual CCActionInterval* reverse(void);

    static CCReverseTime* create(CCFiniteTimeAction* pAction);

protected:
    CCFiniteTimeAction* m_pOther;
};

NS_CC_END

#endif
