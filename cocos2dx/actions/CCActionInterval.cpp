/*
 * Changes a node's properties over time: step() turns elapsed seconds into a fraction from 0 to 1,
 * and update() maps that fraction to a position, angle, scale, colour or visibility. Composites
 * retain their children and pass them rescaled fractions through update(), so a nested child's own
 * clock stands still; the endless repeat differs and steps its child. startWithTarget() has to
 * come before updates, because starting values are read from the node there. Copies carry over
 * settings and not progress.
 */
#include "CCActionInterval.h"
#include "CCCheck.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <vector>

#include "CCActionCopy.h"
#include "CCActionInstant.h"
#include "CCNode.h"

NS_CC_BEGIN

// Frame times are floats: 30 frames of 1/60 s may sum to a hair under 0.5 s. An action is
// done once it is within this margin of its duration, and then it gets exactly time 1.
static const double kActionEpsilon = 1e-6;

// An empty instant that pads one-action sequences.
class ExtraAction : public CCFiniteTimeAction {
public:
    // Its empty update() and step() leave the node alone, and its reverse is again an empty
    // action, so a sequence padded with it can still be reversed.
    static ExtraAction* create() {
        ExtraAction* pRet = new ExtraAction();
        pRet->autorelease();
        return pRet;
    }
    // Gives the caller an owned reference instead of an autoreleased object, since the composites
    // release what copy() returned after passing it on.
    virtual CCObject* copyWithZone(CCZone*) { return new ExtraAction(); }
    virtual ExtraAction* reverse(void) { return ExtraAction::create(); }
    virtual void update(float) {}
    virtual void step(float) {}
};

// CCActionInterval

CCActionInterval* CCActionInterval::create(float d) {
    CCActionInterval* pAction = new CCActionInterval();
    pAction->initWithDuration(d);
    pAction->autorelease();
    return pAction;
}

// A negative duration becomes 0, and an action of length 0 is done on its first step. The clock is
// reset as well, so calling this on a running action sets its time back to the beginning.
bool CCActionInterval::initWithDuration(float d) {
    m_fDuration = d < 0 ? 0 : d;
    m_elapsed = 0;
    m_bFirstTick = true;
    return true;
}

// The duration is copied but the elapsed time is not: the copy begins at the start, however far
// the original has run.
CCObject* CCActionInterval::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCActionInterval);
    CCAction::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration);
    CC_ACTION_COPY_END();
}

bool CCActionInterval::isDone(void) {
    return m_elapsed + kActionEpsilon >= m_fDuration;
}

void CCActionInterval::step(float dt) {
    // The first step counts no time, because its dt covers time from before the action began. An
    // action of 2 s with a first dt of 0.1 gets update(0), and a second dt of 0.5 then gives 0.5 /
    // 2 = 0.25.
    if (m_bFirstTick) {
        m_bFirstTick = false;
        m_elapsed = 0;
    } else {
        m_elapsed += dt;
    }
    // isDone() is tested before the division, so a duration of 0 goes straight to 1 and does not
    // become a divisor. The same test makes the final value exactly 1, which CCMoveTo and
    // CCScaleTo wait for to land on their end values.
    float t = 1.0f;
    if (!isDone())
        t = (float)std::max(0.0, std::min(1.0, m_elapsed / m_fDuration));
    update(t);
}

void CCActionInterval::setAmplitudeRate(float amp) {
    CC_UNUSED_PARAM(amp);
}

float CCActionInterval::getAmplitudeRate(void) {
    return 0;
}

// Resetting the clock here lets one object run many times, as CCRepeat and CCRepeatForever do with
// their inner action.
void CCActionInterval::startWithTarget(CCNode* pTarget) {
    CCFiniteTimeAction::startWithTarget(pTarget);
    m_elapsed = 0.0f;
    m_bFirstTick = true;
}

// The base has no reverse. Sequences, spawns and repeats pass such a null on, so one irreversible
// child makes the whole composite irreversible.
CCActionInterval* CCActionInterval::reverse(void) {
    return nullptr;
}

// CCSequence

CCSequence* CCSequence::createWithTwoActions(CCFiniteTimeAction* pActionOne,
                                             CCFiniteTimeAction* pActionTwo) {
    CCSequence* pSequence = new CCSequence();
    if (pSequence->initWithTwoActions(pActionOne, pActionTwo)) {
        pSequence->autorelease();
        return pSequence;
    }
    delete pSequence;
    return nullptr;
}

// The actions of a null-terminated argument list, first one included.
static std::vector<CCFiniteTimeAction*> actionsOfVariableList(CCFiniteTimeAction* first,
                                                              va_list args) {
    // Reading stops at the first null pointer. Without a closing null the loop would read past the
    // arguments, so callers of the variadic create() must supply one. A null first action gives an
    // empty list and, from that, a null composite.
    std::vector<CCFiniteTimeAction*> actions;
    for (CCFiniteTimeAction* a = first; a; a = va_arg(args, CCFiniteTimeAction*))
        actions.push_back(a);
    return actions;
}

// Folds a list into nested pairs, left to right, as sequences and spawns are built; a single
// action is paired with an empty one. Null for an empty list.
template <typename T>
static T* pairUp(const std::vector<CCFiniteTimeAction*>& actions) {
    if (actions.empty())
        return nullptr;
    if (actions.size() == 1)
        return T::createWithTwoActions(actions[0], ExtraAction::create());
    // A, B, C become pair(pair(A, B), C). The inner pairs are autoreleased and stay alive because
    // the pair built around them retains them.
    CCFiniteTimeAction* prev = actions[0];
    for (size_t i = 1; i < actions.size(); ++i)
        prev = T::createWithTwoActions(prev, actions[i]);
    // With two or more entries the loop has run at least once, so prev is a T here and the cast
    // holds.
    return static_cast<T*>(prev);
}

CCSequence* CCSequence::create(CCFiniteTimeAction* pAction1, ...) {
    va_list params;
    va_start(params, pAction1);
    CCSequence* pRet = CCSequence::createWithVariableList(pAction1, params);
    va_end(params);
    return pRet;
}

CCSequence* CCSequence::createWithVariableList(CCFiniteTimeAction* pAction1, va_list args) {
    return pairUp<CCSequence>(actionsOfVariableList(pAction1, args));
}

// The scripts build sequences and spawns from arrays they fill themselves; an entry that is no
// finite-time action (a node, a speed or follow action) makes the whole list unusable.
static bool finiteActionsOf(CCArray* arrayOfActions, const char* what,
                            std::vector<CCFiniteTimeAction*>& out) {
    if (!arrayOfActions || arrayOfActions->count() == 0)
        return false;
    // dynamic_cast turns a foreign type into null instead of letting it be misread as an action.
    // On failure the list in out may be partly filled; both callers drop it and return null. The
    // logged position counts from 1.
    for (unsigned int i = 0; i < arrayOfActions->count(); ++i) {
        CCFiniteTimeAction* action =
            dynamic_cast<CCFiniteTimeAction*>(arrayOfActions->objectAtIndex(i));
        if (!action) {
            CCLog("%s: entry %u of the array is no finite-time action", what, i + 1);
            return false;
        }
        out.push_back(action);
    }
    return true;
}

CCSequence* CCSequence::create(CCArray* arrayOfActions) {
    std::vector<CCFiniteTimeAction*> actions;
    if (!finiteActionsOf(arrayOfActions, "CCSequence", actions))
        return nullptr;
    return pairUp<CCSequence>(actions);
}

bool CCSequence::initWithTwoActions(CCFiniteTimeAction* pActionOne,
                                    CCFiniteTimeAction* pActionTwo) {
    (void)CCCheckArg(pActionOne != nullptr, "");
    (void)CCCheckArg(pActionTwo != nullptr, "");
    if (!pActionOne || !pActionTwo)
        return false;
    float d = pActionOne->getDuration() + pActionTwo->getDuration();
    CCActionInterval::initWithDuration(d);
    m_pActions[0] = pActionOne;
    pActionOne->retain();
    m_pActions[1] = pActionTwo;
    pActionTwo->retain();
    return true;
}

CCObject* CCSequence::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCSequence);
    CCActionInterval::copyWithZone(pZone);
    // The children are copied too, because an action keeps its target and progress in itself and
    // could not serve two sequences at once. initWithTwoActions() retains the copies, so the
    // reference that came from copy() is released here.
    CCFiniteTimeAction* one = static_cast<CCFiniteTimeAction*>(m_pActions[0]->copy());
    CCFiniteTimeAction* two = static_cast<CCFiniteTimeAction*>(m_pActions[1]->copy());
    pCopy->initWithTwoActions(one, two);
    one->release();
    two->release();
    CC_ACTION_COPY_END();
}

CCSequence::~CCSequence(void) {
    CC_SAFE_RELEASE(m_pActions[0]);
    CC_SAFE_RELEASE(m_pActions[1]);
}

void CCSequence::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    // Share of the total time that belongs to the first action: 1 s followed by 3 s gives 1 / 4 =
    // 0.25. If both have length 0 the split is 0, and update() runs the first one through before
    // it turns to the second.
    m_split = m_fDuration > 0 ? m_pActions[0]->getDuration() / m_fDuration : 0;
    // -1 means that no child has been started; 0 or 1 is the index of the child started last.
    m_last = -1;
}

// Stops just the child started last. The other one was either stopped in update() when the time
// crossed the split, or not started at all.
void CCSequence::stop(void) {
    if (m_last != -1)
        m_pActions[m_last]->stop();
    CCActionInterval::stop();
}

void CCSequence::update(float t) {
    int found = 0;
    float new_t = 0.0f;
    // Maps the sequence's fraction onto the child's own. With a split of 0.25, t = 0.1 gives the
    // first child 0.1 / 0.25 = 0.4, and t = 0.5 gives the second (0.5 - 0.25) / 0.75 = 0.33. A
    // split of 1, where the second child has no length, is handled apart because it would divide
    // by 0.
    if (t < m_split) {
        found = 0;
        new_t = m_split != 0 ? t / m_split : 1;
    } else {
        found = 1;
        new_t = m_split == 1 ? 1 : (t - m_split) / (1 - m_split);
    }

    if (found == 1) {
        if (m_last == -1) {
            // The first action was skipped over; run it to its end.
            m_pActions[0]->startWithTarget(m_pTarget);
            m_pActions[0]->update(1.0f);
            m_pActions[0]->stop();
        } else if (m_last == 0) {
            // The last frame before the split usually falls short of the first child's end, so
            // that child is brought to 1 before the next one starts. Without this a move would
            // stop early and the second child would start from the wrong place.
            m_pActions[0]->update(1.0f);
            m_pActions[0]->stop();
        }
    } else if (found == 0 && m_last == 1) {
        // Time went back across the split, as it can under CCReverseTime. The second child is
        // returned to its start and stopped before the first takes over.
        m_pActions[1]->update(0);
        m_pActions[1]->stop();
    }

    // Keeps an instant child, which is done from the start, from running again in later frames. A
    // plain interval child reports not done here, since update() does not advance its clock,
    // unless its duration is practically 0. A CCRepeat that has finished its rounds is skipped as
    // well.
    if (found == m_last && m_pActions[found]->isDone())
        return;
    if (!m_pTarget)
        return;  // an action of the sequence removed the target's actions
    // A child is started when its turn comes and not earlier, so it reads the position or scale
    // that the child before it left behind.
    if (found != m_last)
        m_pActions[found]->startWithTarget(m_pTarget);
    m_pActions[found]->update(new_t);
    m_last = found;
}

// Swaps the order as well as reversing the children: a move followed by a fade-in becomes a
// fade-out followed by the move back.
CCActionInterval* CCSequence::reverse(void) {
    CCFiniteTimeAction* two = m_pActions[1]->reverse();
    CCFiniteTimeAction* one = m_pActions[0]->reverse();
    if (!one || !two)
        return nullptr;
    return CCSequence::createWithTwoActions(two, one);
}

// CCRepeat

CCRepeat* CCRepeat::create(CCFiniteTimeAction* pAction, unsigned int times) {
    CCRepeat* pRepeat = new CCRepeat();
    if (pRepeat->initWithAction(pAction, times)) {
        pRepeat->autorelease();
        return pRepeat;
    }
    delete pRepeat;
    return nullptr;
}

bool CCRepeat::initWithAction(CCFiniteTimeAction* pAction, unsigned int times) {
    if (!pAction)
        return false;
    // The duration covers all rounds: 0.5 s repeated 4 times lasts 2 s. With times at 0 nothing is
    // run, and isDone() is true at once because both counters are 0.
    float d = pAction->getDuration() * times;
    CCActionInterval::initWithDuration(d);
    m_uTimes = times;
    m_pInnerAction = pAction;
    pAction->retain();
    m_bActionInstant = dynamic_cast<CCActionInstant*>(pAction) != nullptr;
    m_uTotal = 0;
    return true;
}

CCObject* CCRepeat::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCRepeat);
    CCActionInterval::copyWithZone(pZone);
    CCFiniteTimeAction* inner = static_cast<CCFiniteTimeAction*>(m_pInnerAction->copy());
    pCopy->m_pInnerAction = nullptr;
    pCopy->initWithAction(inner, m_uTimes);
    inner->release();
    CC_ACTION_COPY_END();
}

CCRepeat::~CCRepeat(void) {
    CC_SAFE_RELEASE(m_pInnerAction);
}

void CCRepeat::startWithTarget(CCNode* pTarget) {
    m_uTotal = 0;
    // The fraction at which the current round ends. It starts at one round's share, 0.25 for four
    // rounds, and update() moves it on by that share after each finished round.
    m_fNextDt = m_fDuration > 0 ? m_pInnerAction->getDuration() / m_fDuration : 0;
    CCActionInterval::startWithTarget(pTarget);
    m_pInnerAction->startWithTarget(pTarget);
}

// After a full run update() has already stopped the inner action, so the inner stop() must
// tolerate being called a second time.
void CCRepeat::stop(void) {
    m_pInnerAction->stop();
    CCActionInterval::stop();
}

void CCRepeat::update(float dt) {
    // One round's share of the whole. It is a divisor further down, which is why a share of 0 has
    // to leave through the branch below.
    float slice = m_fDuration > 0 ? m_pInnerAction->getDuration() / m_fDuration : 0;
    if (m_bActionInstant || slice == 0) {
        // Instant (or zero-length) inner action: run it once per repeat when time is up.
        if (dt >= 1.0f) {
            // The target is tested in each round because the inner action may remove the node and
            // so end this action in the middle of the loop.
            while (m_uTotal < m_uTimes && m_pTarget) {
                m_pInnerAction->startWithTarget(m_pTarget);
                m_pInnerAction->update(1.0f);
                m_pInnerAction->stop();
                m_uTotal++;
            }
        }
        return;
    }
    if (dt >= m_fNextDt) {
        bool lastRoundDone = false;
        // One long frame can finish several rounds, and each is closed with update(1). With four
        // rounds and dt = 0.6 the rounds ending at 0.25 and 0.5 are closed and m_fNextDt becomes
        // 0.75. The third round then gets (0.6 - 0.5) / 0.25 = 0.4.
        while (dt > m_fNextDt && m_uTotal < m_uTimes && m_pTarget) {
            m_pInnerAction->update(1.0f);
            m_uTotal++;
            m_pInnerAction->stop();
            // Leaves before the restart, so no extra round begins; the flag tells the code below
            // that the last round has already had its update(1) and stop().
            if (m_uTotal == m_uTimes) {
                lastRoundDone = true;
                break;
            }
            m_pInnerAction->startWithTarget(m_pTarget);
            m_fNextDt += slice;
        }
        // The loop compares with a strict >, so at dt = 1 a last boundary lying at 1, or rounded
        // slightly past it, leaves the final round open. That round is counted here and finished
        // just below.
        if (dt >= 1.0f && m_uTotal < m_uTimes)
            m_uTotal++;
        if (m_uTotal == m_uTimes) {
            if (!lastRoundDone) {
                m_pInnerAction->update(1);
                m_pInnerAction->stop();
            }
        } else {
            m_pInnerAction->update((dt - (m_fNextDt - slice)) / slice);
        }
    } else {
        // Still inside the current round, so the whole rounds are cut off: dt = 0.7 of four rounds
        // is 2.8, which leaves 0.8 for the inner action.
        m_pInnerAction->update(fmodf(dt * m_uTimes, 1.0f));
    }
}

// Counts rounds instead of comparing times, so the action does not end before its last round has
// been counted, whatever the rounding of the elapsed time.
bool CCRepeat::isDone(void) {
    return m_uTotal == m_uTimes;
}

CCActionInterval* CCRepeat::reverse(void) {
    CCFiniteTimeAction* inner = m_pInnerAction->reverse();
    return inner ? CCRepeat::create(inner, m_uTimes) : nullptr;
}

// CCRepeatForever

CCRepeatForever::~CCRepeatForever() {
    CC_SAFE_RELEASE(m_pInnerAction);
}

CCRepeatForever* CCRepeatForever::create(CCActionInterval* pAction) {
    CCRepeatForever* pRet = new CCRepeatForever();
    if (pRet->initWithAction(pAction)) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

bool CCRepeatForever::initWithAction(CCActionInterval* pAction) {
    (void)CCCheckArg(pAction != nullptr, "");
    if (!pAction)
        return false;
    pAction->retain();
    m_pInnerAction = pAction;
    return true;
}

CCObject* CCRepeatForever::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCRepeatForever);
    CCActionInterval::copyWithZone(pZone);
    CCActionInterval* inner = static_cast<CCActionInterval*>(m_pInnerAction->copy());
    pCopy->initWithAction(inner);
    inner->release();
    CC_ACTION_COPY_END();
}

void CCRepeatForever::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    m_pInnerAction->startWithTarget(pTarget);
}

// Works through step() and not update(): the inner action runs on its own clock, as an endless
// loop has no total length to take a fraction of.
void CCRepeatForever::step(float dt) {
    m_pInnerAction->step(dt);
    if (m_pInnerAction->isDone() && m_pTarget) {
        // isDone() may turn true a hair before the end, which would make the difference negative,
        // so it is held at 0. A 1 s action that has reached 1.05 s leaves 0.05 s.
        float diff = std::max(0.0f, m_pInnerAction->getElapsed() - m_pInnerAction->getDuration());
        m_pInnerAction->startWithTarget(m_pTarget);
        // Carry the overshoot into the next round so the loop does not drift.
        m_pInnerAction->step(0.0f);
        // The step of 0 just before uses up the first tick, which discards its dt. Without it this
        // step would be that first tick and the overshoot would be lost.
        m_pInnerAction->step(diff);
    }
}

// The loop does not end by itself; something outside has to stop it.
bool CCRepeatForever::isDone() {
    return false;
}

CCActionInterval* CCRepeatForever::reverse() {
    CCActionInterval* inner = m_pInnerAction->reverse();
    return inner ? (CCActionInterval*)(CCRepeatForever::create(inner)) : nullptr;
}

// CCSpawn

CCSpawn* CCSpawn::create(CCFiniteTimeAction* pAction1, ...) {
    va_list params;
    va_start(params, pAction1);
    CCSpawn* pRet = CCSpawn::createWithVariableList(pAction1, params);
    va_end(params);
    return pRet;
}

CCSpawn* CCSpawn::createWithVariableList(CCFiniteTimeAction* pAction1, va_list args) {
    return pairUp<CCSpawn>(actionsOfVariableList(pAction1, args));
}

CCSpawn* CCSpawn::create(CCArray* arrayOfActions) {
    std::vector<CCFiniteTimeAction*> actions;
    if (!finiteActionsOf(arrayOfActions, "CCSpawn", actions))
        return nullptr;
    return pairUp<CCSpawn>(actions);
}

CCSpawn* CCSpawn::createWithTwoActions(CCFiniteTimeAction* pAction1, CCFiniteTimeAction* pAction2) {
    CCSpawn* pSpawn = new CCSpawn();
    if (pSpawn->initWithTwoActions(pAction1, pAction2)) {
        pSpawn->autorelease();
        return pSpawn;
    }
    delete pSpawn;
    return nullptr;
}

bool CCSpawn::initWithTwoActions(CCFiniteTimeAction* pAction1, CCFiniteTimeAction* pAction2) {
    (void)CCCheckArg(pAction1 != nullptr, "");
    (void)CCCheckArg(pAction2 != nullptr, "");
    if (!pAction1 || !pAction2)
        return false;
    float d1 = pAction1->getDuration();
    float d2 = pAction2->getDuration();
    CCActionInterval::initWithDuration(std::max(d1, d2));
    m_pOne = pAction1;
    m_pTwo = pAction2;
    // Both children receive the same fraction, so they must last equally long, and the shorter one
    // is followed by a delay. An action of 1 s beside one of 3 s becomes a sequence with a 2 s
    // delay, and is finished at the fraction 1/3.
    if (d1 > d2) {
        m_pTwo = CCSequence::createWithTwoActions(pAction2, CCDelayTime::create(d1 - d2));
    } else if (d1 < d2) {
        m_pOne = CCSequence::createWithTwoActions(pAction1, CCDelayTime::create(d2 - d1));
    }
    // Retaining comes after the padding, so the reference goes to the wrapping sequence where
    // there is one. That sequence in turn holds the original action.
    m_pOne->retain();
    m_pTwo->retain();
    return true;
}

CCObject* CCSpawn::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCSpawn);
    CCActionInterval::copyWithZone(pZone);
    CCFiniteTimeAction* one = static_cast<CCFiniteTimeAction*>(m_pOne->copy());
    CCFiniteTimeAction* two = static_cast<CCFiniteTimeAction*>(m_pTwo->copy());
    // The copied children already include their padding, so they are wrapped again just where
    // rounding left their lengths apart.
    pCopy->initWithTwoActions(one, two);
    one->release();
    two->release();
    CC_ACTION_COPY_END();
}

CCSpawn::~CCSpawn(void) {
    CC_SAFE_RELEASE(m_pOne);
    CC_SAFE_RELEASE(m_pTwo);
}

void CCSpawn::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    m_pOne->startWithTarget(pTarget);
    m_pTwo->startWithTarget(pTarget);
}

void CCSpawn::stop(void) {
    m_pOne->stop();
    m_pTwo->stop();
    CCActionInterval::stop();
}

// Both children work on the same node in the same frame, the first one first. Two CCMoveBy actions
// add up, because each takes the other's shift into its start position. For a value that is set
// outright, such as opacity, the second child's result stands.
void CCSpawn::update(float time) {
    if (m_pOne)
        m_pOne->update(time);
    if (m_pTwo)
        m_pTwo->update(time);
}

// The padding turns round with its sequence: action then delay becomes delay then reversed action.
// The shorter child now starts late, so the spawn plays as a mirror image.
CCActionInterval* CCSpawn::reverse(void) {
    CCFiniteTimeAction* one = m_pOne->reverse();
    CCFiniteTimeAction* two = m_pTwo->reverse();
    if (!one || !two)
        return nullptr;
    return CCSpawn::createWithTwoActions(one, two);
}

// CCRotateTo

CCRotateTo* CCRotateTo::create(float fDuration, float fDeltaAngle) {
    CCRotateTo* p = new CCRotateTo();
    p->initWithDuration(fDuration, fDeltaAngle);
    p->autorelease();
    return p;
}

bool CCRotateTo::initWithDuration(float fDuration, float fDeltaAngle) {
    return initWithDuration(fDuration, fDeltaAngle, fDeltaAngle);
}

CCRotateTo* CCRotateTo::create(float fDuration, float fDeltaAngleX, float fDeltaAngleY) {
    CCRotateTo* p = new CCRotateTo();
    p->initWithDuration(fDuration, fDeltaAngleX, fDeltaAngleY);
    p->autorelease();
    return p;
}

bool CCRotateTo::initWithDuration(float fDuration, float fDeltaAngleX, float fDeltaAngleY) {
    CCActionInterval::initWithDuration(fDuration);
    m_fDstAngleX = fDeltaAngleX;
    m_fDstAngleY = fDeltaAngleY;
    return true;
}

CCObject* CCRotateTo::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCRotateTo);
    CCActionInterval::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_fDstAngleX, m_fDstAngleY);
    CC_ACTION_COPY_END();
}

// Turns the shorter way: the difference is brought into [-180, 180].
static void rotateToStart(float current, float dst, float& start, float& diff) {
    // fmodf keeps the sign, so the start lies between -360 and 360: 725 becomes 5 and -370 becomes
    // -10. From 350 to 10 the difference is -340, which is corrected to 20. One correction is
    // enough for a dst between -180 and 180.
    start = current > 0 ? fmodf(current, 360.0f) : fmodf(current, -360.0f);
    diff = dst - start;
    if (diff > 180)
        diff -= 360;
    if (diff < -180)
        diff += 360;
}

void CCRotateTo::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    rotateToStart(pTarget->getRotationX(), m_fDstAngleX, m_fStartAngleX, m_fDiffAngleX);
    rotateToStart(pTarget->getRotationY(), m_fDstAngleY, m_fStartAngleY, m_fDiffAngleY);
}

void CCRotateTo::update(float time) {
    if (!m_pTarget)
        return;
    m_pTarget->setRotationX(m_fStartAngleX + m_fDiffAngleX * time);
    m_pTarget->setRotationY(m_fStartAngleY + m_fDiffAngleY * time);
}

// CCRotateBy

CCRotateBy* CCRotateBy::create(float fDuration, float fDeltaAngle) {
    CCRotateBy* p = new CCRotateBy();
    p->initWithDuration(fDuration, fDeltaAngle);
    p->autorelease();
    return p;
}

bool CCRotateBy::initWithDuration(float fDuration, float fDeltaAngle) {
    return initWithDuration(fDuration, fDeltaAngle, fDeltaAngle);
}

CCRotateBy* CCRotateBy::create(float fDuration, float fDeltaAngleX, float fDeltaAngleY) {
    CCRotateBy* p = new CCRotateBy();
    p->initWithDuration(fDuration, fDeltaAngleX, fDeltaAngleY);
    p->autorelease();
    return p;
}

bool CCRotateBy::initWithDuration(float fDuration, float fDeltaAngleX, float fDeltaAngleY) {
    CCActionInterval::initWithDuration(fDuration);
    m_fAngleX = fDeltaAngleX;
    m_fAngleY = fDeltaAngleY;
    return true;
}

CCObject* CCRotateBy::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCRotateBy);
    CCActionInterval::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_fAngleX, m_fAngleY);
    CC_ACTION_COPY_END();
}

// Unlike in CCRotateTo, the start is not reduced and the way is not shortened, so a delta of 720
// turns the node round twice.
void CCRotateBy::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    m_fStartAngleX = pTarget->getRotationX();
    m_fStartAngleY = pTarget->getRotationY();
}

void CCRotateBy::update(float time) {
    if (!m_pTarget)
        return;
    m_pTarget->setRotationX(m_fStartAngleX + m_fAngleX * time);
    m_pTarget->setRotationY(m_fStartAngleY + m_fAngleY * time);
}

CCActionInterval* CCRotateBy::reverse(void) {
    return CCRotateBy::create(m_fDuration, -m_fAngleX, -m_fAngleY);
}

// CCMoveBy

CCMoveBy* CCMoveBy::create(float duration, const CCPoint& deltaPosition) {
    CCMoveBy* pRet = new CCMoveBy();
    pRet->initWithDuration(duration, deltaPosition);
    pRet->autorelease();
    return pRet;
}

bool CCMoveBy::initWithDuration(float duration, const CCPoint& deltaPosition) {
    CCActionInterval::initWithDuration(duration);
    m_positionDelta = deltaPosition;
    m_bDrifted = false;
    return true;
}

CCObject* CCMoveBy::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCMoveBy);
    CCActionInterval::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_positionDelta);
    CC_ACTION_COPY_END();
}

void CCMoveBy::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    // Both begin at the node's position, so the first update sees a shift only if something else
    // moved the node after the start.
    m_previousPosition = m_startPosition = pTarget->getPosition();
    m_bDrifted = false;
}

CCActionInterval* CCMoveBy::reverse(void) {
    return CCMoveBy::create(m_fDuration, ccp(-m_positionDelta.x, -m_positionDelta.y));
}

void CCMoveBy::update(float t) {
    if (!m_pTarget)
        return;
    // Shifts made by others since the last update are read off the node and added to the start, so
    // they are kept. For a move by (100, 0) from (0, 0), a node lifted by 5 on the way stands at
    // (50, 5) at half time and not at (50, 0).
    CCPoint currentPos = m_pTarget->getPosition();
    CCPoint diff = ccpSub(currentPos, m_previousPosition);
    if (diff.x != 0 || diff.y != 0) {
        m_startPosition = ccpAdd(m_startPosition, diff);
        m_bDrifted = true;
    }
    CCPoint newPos = ccpAdd(m_startPosition, ccpMult(m_positionDelta, t));
    m_pTarget->setPosition(newPos);
    // Remembered so that the next update can tell its own placement from a shift made by something
    // else.
    m_previousPosition = newPos;
}

// CCMoveTo

CCMoveTo* CCMoveTo::create(float duration, const CCPoint& position) {
    CCMoveTo* pRet = new CCMoveTo();
    pRet->initWithDuration(duration, position);
    pRet->autorelease();
    return pRet;
}

bool CCMoveTo::initWithDuration(float duration, const CCPoint& position) {
    CCActionInterval::initWithDuration(duration);
    m_endPosition = position;
    m_bDrifted = false;
    return true;
}

CCObject* CCMoveTo::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCMoveTo);
    CCMoveBy::copyWithZone(pZone);
    // The end point is what the copy needs; the delta is computed afresh when the copy is started.
    pCopy->initWithDuration(m_fDuration, m_endPosition);
    CC_ACTION_COPY_END();
}

void CCMoveTo::startWithTarget(CCNode* pTarget) {
    CCMoveBy::startWithTarget(pTarget);
    // The way depends on where the node stands now: an end at (100, 0) and a node at (30, 0) give
    // a delta of (70, 0).
    m_positionDelta = ccpSub(m_endPosition, pTarget->getPosition());
}

void CCMoveTo::update(float t) {
    CCMoveBy::update(t);
    // start + delta * 1 can miss the end by a rounding step; land on it exactly.
    if (t >= 1.0f && !m_bDrifted && m_pTarget) {
        // Left out once a foreign shift was seen, because jumping to the end point would throw
        // that shift away.
        m_pTarget->setPosition(m_endPosition);
        m_previousPosition = m_endPosition;
    }
}

// CCSkewTo / CCSkewBy

CCSkewTo::CCSkewTo()
    : m_fSkewX(0.0),
      m_fSkewY(0.0),
      m_fStartSkewX(0.0),
      m_fStartSkewY(0.0),
      m_fEndSkewX(0.0),
      m_fEndSkewY(0.0),
      m_fDeltaX(0.0),
      m_fDeltaY(0.0) {}

CCSkewTo* CCSkewTo::create(float t, float sx, float sy) {
    CCSkewTo* p = new CCSkewTo();
    p->initWithDuration(t, sx, sy);
    p->autorelease();
    return p;
}

bool CCSkewTo::initWithDuration(float t, float sx, float sy) {
    CCActionInterval::initWithDuration(t);
    m_fEndSkewX = sx;
    m_fEndSkewY = sy;
    return true;
}

CCObject* CCSkewTo::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCSkewTo);
    CCActionInterval::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_fEndSkewX, m_fEndSkewY);
    CC_ACTION_COPY_END();
}

void CCSkewTo::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    // Skews are treated as angles like the rotations above, so they also go the shorter way round.
    rotateToStart(pTarget->getSkewX(), m_fEndSkewX, m_fStartSkewX, m_fDeltaX);
    rotateToStart(pTarget->getSkewY(), m_fEndSkewY, m_fStartSkewY, m_fDeltaY);
}

void CCSkewTo::update(float t) {
    if (!m_pTarget)
        return;
    m_pTarget->setSkewX(m_fStartSkewX + m_fDeltaX * t);
    m_pTarget->setSkewY(m_fStartSkewY + m_fDeltaY * t);
}

CCSkewBy* CCSkewBy::create(float t, float sx, float sy) {
    CCSkewBy* p = new CCSkewBy();
    p->initWithDuration(t, sx, sy);
    p->autorelease();
    return p;
}

bool CCSkewBy::initWithDuration(float t, float deltaSkewX, float deltaSkewY) {
    CCSkewTo::initWithDuration(t, deltaSkewX, deltaSkewY);
    // Kept apart from the end values, which startWithTarget() overwrites with absolute angles. The
    // deltas thus survive for another start and for reverse().
    m_fSkewX = deltaSkewX;
    m_fSkewY = deltaSkewY;
    return true;
}

// Bypasses the start of CCSkewTo, which would read the deltas as end angles and shorten the way.
void CCSkewBy::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    m_fStartSkewX = pTarget->getSkewX();
    m_fStartSkewY = pTarget->getSkewY();
    m_fDeltaX = m_fSkewX;
    m_fDeltaY = m_fSkewY;
    m_fEndSkewX = m_fStartSkewX + m_fDeltaX;
    m_fEndSkewY = m_fStartSkewY + m_fDeltaY;
}

CCActionInterval* CCSkewBy::reverse() {
    return create(m_fDuration, -m_fSkewX, -m_fSkewY);
}

// CCJumpBy / CCJumpTo

CCJumpBy* CCJumpBy::create(float duration, const CCPoint& position, float height,
                           unsigned int jumps) {
    CCJumpBy* p = new CCJumpBy();
    p->initWithDuration(duration, position, height, jumps);
    p->autorelease();
    return p;
}

bool CCJumpBy::initWithDuration(float duration, const CCPoint& position, float height,
                                unsigned int jumps) {
    CCActionInterval::initWithDuration(duration);
    m_delta = position;
    m_height = height;
    m_nJumps = jumps;
    return true;
}

CCObject* CCJumpBy::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCJumpBy);
    CCActionInterval::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_delta, m_height, m_nJumps);
    CC_ACTION_COPY_END();
}

void CCJumpBy::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    m_previousPos = m_startPosition = pTarget->getPosition();
}

void CCJumpBy::update(float t) {
    if (!m_pTarget)
        return;
    // frac is the progress within one jump, and 4 * frac * (1 - frac) is a parabola that rises
    // from 0 to 1 and falls back. With 2 jumps of height 50, t = 0.25 gives frac 0.5 and a height
    // of 50. At t = 1 frac is 0, so the node lands exactly on the offset. With 0 jumps it glides
    // in a straight line.
    float frac = fmodf(t * m_nJumps, 1.0f);
    float y = m_height * 4 * frac * (1 - frac);
    y += m_delta.y * t;
    float x = m_delta.x * t;
    // Foreign shifts are folded into the start position in the same way as in CCMoveBy.
    CCPoint currentPos = m_pTarget->getPosition();
    CCPoint diff = ccpSub(currentPos, m_previousPos);
    m_startPosition = ccpAdd(diff, m_startPosition);
    CCPoint newPos = ccpAdd(m_startPosition, ccp(x, y));
    m_pTarget->setPosition(newPos);
    m_previousPos = newPos;
}

// The offset is negated but the height is not, so the way back also jumps upwards.
CCActionInterval* CCJumpBy::reverse(void) {
    return CCJumpBy::create(m_fDuration, ccp(-m_delta.x, -m_delta.y), m_height, m_nJumps);
}

CCJumpTo* CCJumpTo::create(float duration, const CCPoint& position, float height, int jumps) {
    CCJumpTo* p = new CCJumpTo();
    // A negative count would turn into a huge unsigned number, so it is raised to 0 first.
    p->initWithDuration(duration, position, height, (unsigned int)std::max(0, jumps));
    p->autorelease();
    return p;
}

CCObject* CCJumpTo::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCJumpTo);
    CCJumpBy::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_delta, m_height, m_nJumps);
    CC_ACTION_COPY_END();
}

void CCJumpTo::startWithTarget(CCNode* pTarget) {
    CCJumpBy::startWithTarget(pTarget);
    m_delta = ccp(m_delta.x - m_startPosition.x, m_delta.y - m_startPosition.y);
}

// CCScaleTo / CCScaleBy

CCScaleTo* CCScaleTo::create(float duration, float s) {
    CCScaleTo* p = new CCScaleTo();
    p->initWithDuration(duration, s);
    p->autorelease();
    return p;
}

bool CCScaleTo::initWithDuration(float duration, float s) {
    return initWithDuration(duration, s, s);
}

CCScaleTo* CCScaleTo::create(float duration, float sx, float sy) {
    CCScaleTo* p = new CCScaleTo();
    p->initWithDuration(duration, sx, sy);
    p->autorelease();
    return p;
}

bool CCScaleTo::initWithDuration(float duration, float sx, float sy) {
    CCActionInterval::initWithDuration(duration);
    m_fEndScaleX = sx;
    m_fEndScaleY = sy;
    return true;
}

CCObject* CCScaleTo::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCScaleTo);
    CCActionInterval::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_fEndScaleX, m_fEndScaleY);
    CC_ACTION_COPY_END();
}

void CCScaleTo::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    m_fStartScaleX = pTarget->getScaleX();
    m_fStartScaleY = pTarget->getScaleY();
    m_fDeltaX = m_fEndScaleX - m_fStartScaleX;
    m_fDeltaY = m_fEndScaleY - m_fStartScaleY;
    // The end fields hold real end values here. CCScaleBy stores factors in the same fields and
    // has to clear this flag.
    m_bLandOnEnd = true;
}

void CCScaleTo::update(float time) {
    if (!m_pTarget)
        return;
    if (time >= 1.0f && m_bLandOnEnd) {
        // start + delta can miss the end by a rounding step; land on it exactly.
        m_pTarget->setScaleX(m_fEndScaleX);
        m_pTarget->setScaleY(m_fEndScaleY);
        return;
    }
    m_pTarget->setScaleX(m_fStartScaleX + m_fDeltaX * time);
    m_pTarget->setScaleY(m_fStartScaleY + m_fDeltaY * time);
}

CCScaleBy* CCScaleBy::create(float duration, float s) {
    CCScaleBy* p = new CCScaleBy();
    p->initWithDuration(duration, s);
    p->autorelease();
    return p;
}

CCScaleBy* CCScaleBy::create(float duration, float sx, float sy) {
    CCScaleBy* p = new CCScaleBy();
    p->initWithDuration(duration, sx, sy);
    p->autorelease();
    return p;
}

CCObject* CCScaleBy::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCScaleBy);
    CCScaleTo::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_fEndScaleX, m_fEndScaleY);
    CC_ACTION_COPY_END();
}

void CCScaleBy::startWithTarget(CCNode* pTarget) {
    CCScaleTo::startWithTarget(pTarget);
    // The end fields are factors: a start of 2 with a factor of 3 gives a delta of 2 * 3 - 2 = 4,
    // so the node ends at 6. The base start must run first, as it supplies the start scales; its
    // deltas and its flag are then replaced.
    m_fDeltaX = m_fStartScaleX * m_fEndScaleX - m_fStartScaleX;
    m_fDeltaY = m_fStartScaleY * m_fEndScaleY - m_fStartScaleY;
    m_bLandOnEnd = false;
}

// A factor is undone by its inverse, so scaling by 2 is reversed by scaling by 0.5.
CCActionInterval* CCScaleBy::reverse(void) {
    return CCScaleBy::create(m_fDuration, 1 / m_fEndScaleX, 1 / m_fEndScaleY);
}

// CCBlink

CCBlink* CCBlink::create(float duration, unsigned int uBlinks) {
    CCBlink* p = new CCBlink();
    p->initWithDuration(duration, uBlinks);
    p->autorelease();
    return p;
}

bool CCBlink::initWithDuration(float duration, unsigned int uBlinks) {
    CCActionInterval::initWithDuration(duration);
    m_nTimes = uBlinks;
    return true;
}

// The visibility found at the start is restored while m_pTarget is still set. A blink that is cut
// short in a hidden half would otherwise leave the node invisible.
void CCBlink::stop() {
    if (m_pTarget)
        m_pTarget->setVisible(m_bOriginalState);
    CCActionInterval::stop();
}

void CCBlink::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    m_bOriginalState = pTarget->isVisible();
}

CCObject* CCBlink::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCBlink);
    CCActionInterval::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_nTimes);
    CC_ACTION_COPY_END();
}

void CCBlink::update(float time) {
    if (m_pTarget && !isDone() && m_nTimes > 0) {
        // Each blink gets an equal slice, hidden in its first half and shown in its second. With 4
        // blinks the slice is 0.25: time 0.3 leaves 0.05 and hides the node, while 0.4 leaves
        // 0.15, above 0.125, and shows it. The test above keeps a count of 0 away from the
        // division.
        float slice = 1.0f / m_nTimes;
        float m = fmodf(time, slice);
        m_pTarget->setVisible(m > slice / 2);
    }
}

CCActionInterval* CCBlink::reverse(void) {
    return CCBlink::create(m_fDuration, m_nTimes);
}

// Fades and tints

static CCRGBAProtocol* rgbaOf(CCNode* node) {
    // Gives null for a null node and for one without the colour interface. The fades and tints
    // below then do nothing, which is why they need no separate test of m_pTarget.
    return dynamic_cast<CCRGBAProtocol*>(node);
}

CCFadeIn* CCFadeIn::create(float d) {
    CCFadeIn* pAction = new CCFadeIn();
    pAction->initWithDuration(d);
    pAction->autorelease();
    return pAction;
}

CCObject* CCFadeIn::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCFadeIn);
    CCActionInterval::copyWithZone(pZone);
    CC_ACTION_COPY_END();
}

// Counts up from 0 whatever the opacity was before, so a half transparent node first drops to 0.
// CCFadeTo starts from the current value instead.
void CCFadeIn::update(float time) {
    if (CCRGBAProtocol* p = rgbaOf(m_pTarget))
        p->setOpacity((GLubyte)(255 * time));
}

CCActionInterval* CCFadeIn::reverse(void) {
    return CCFadeOut::create(m_fDuration);
}

CCFadeOut* CCFadeOut::create(float d) {
    CCFadeOut* pAction = new CCFadeOut();
    pAction->initWithDuration(d);
    pAction->autorelease();
    return pAction;
}

CCObject* CCFadeOut::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCFadeOut);
    CCActionInterval::copyWithZone(pZone);
    CC_ACTION_COPY_END();
}

void CCFadeOut::update(float time) {
    if (CCRGBAProtocol* p = rgbaOf(m_pTarget))
        p->setOpacity(GLubyte(255 * (1 - time)));
}

CCActionInterval* CCFadeOut::reverse(void) {
    return CCFadeIn::create(m_fDuration);
}

CCFadeTo* CCFadeTo::create(float duration, GLubyte opacity) {
    CCFadeTo* p = new CCFadeTo();
    p->initWithDuration(duration, opacity);
    p->autorelease();
    return p;
}

bool CCFadeTo::initWithDuration(float duration, GLubyte opacity) {
    CCActionInterval::initWithDuration(duration);
    m_toOpacity = opacity;
    // Holds until startWithTarget() reads the node's real opacity.
    m_fromOpacity = 255;
    return true;
}

CCObject* CCFadeTo::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCFadeTo);
    CCActionInterval::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_toOpacity);
    CC_ACTION_COPY_END();
}

void CCFadeTo::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    if (CCRGBAProtocol* p = rgbaOf(pTarget))
        m_fromOpacity = p->getOpacity();
}

void CCFadeTo::update(float time) {
    // The difference of the two bytes is computed as an int, so fading down gives a negative
    // number and no wrapped byte: from 200 to 100 at half time the result is 200 - 50 = 150.
    if (CCRGBAProtocol* p = rgbaOf(m_pTarget))
        p->setOpacity((GLubyte)(m_fromOpacity + (m_toOpacity - m_fromOpacity) * time));
}

CCTintTo* CCTintTo::create(float duration, GLubyte red, GLubyte green, GLubyte blue) {
    CCTintTo* p = new CCTintTo();
    p->initWithDuration(duration, red, green, blue);
    p->autorelease();
    return p;
}

bool CCTintTo::initWithDuration(float duration, GLubyte red, GLubyte green, GLubyte blue) {
    CCActionInterval::initWithDuration(duration);
    m_to = ccc3(red, green, blue);
    m_from = ccWHITE;
    return true;
}

CCObject* CCTintTo::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCTintTo);
    CCActionInterval::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_to.r, m_to.g, m_to.b);
    CC_ACTION_COPY_END();
}

void CCTintTo::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    if (CCRGBAProtocol* p = rgbaOf(pTarget))
        m_from = p->getColor();
}

void CCTintTo::update(float time) {
    if (CCRGBAProtocol* p = rgbaOf(m_pTarget)) {
        // The cast cuts off the fraction: a channel going from 255 to 0 stands at 127.5 at half
        // time and is set to 127.
        p->setColor(ccc3(GLubyte(m_from.r + (m_to.r - m_from.r) * time),
                         GLubyte(m_from.g + (m_to.g - m_from.g) * time),
                         GLubyte(m_from.b + (m_to.b - m_from.b) * time)));
    }
}

CCTintBy* CCTintBy::create(float duration, GLshort deltaRed, GLshort deltaGreen,
                           GLshort deltaBlue) {
    CCTintBy* p = new CCTintBy();
    p->initWithDuration(duration, deltaRed, deltaGreen, deltaBlue);
    p->autorelease();
    return p;
}

bool CCTintBy::initWithDuration(float duration, GLshort deltaRed, GLshort deltaGreen,
                                GLshort deltaBlue) {
    CCActionInterval::initWithDuration(duration);
    m_deltaR = deltaRed;
    m_deltaG = deltaGreen;
    m_deltaB = deltaBlue;
    m_fromR = m_fromG = m_fromB = 255;
    return true;
}

CCObject* CCTintBy::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCTintBy);
    CCActionInterval::copyWithZone(pZone);
    pCopy->initWithDuration(m_fDuration, m_deltaR, m_deltaG, m_deltaB);
    CC_ACTION_COPY_END();
}

void CCTintBy::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    if (CCRGBAProtocol* p = rgbaOf(pTarget)) {
        ccColor3B color = p->getColor();
        m_fromR = color.r;
        m_fromG = color.g;
        m_fromB = color.b;
    }
}

static GLubyte clampByte(float v) {
    // A delta can push a channel outside the range of a byte, and converting such a float to
    // GLubyte is undefined in C++. A channel at 200 with a delta of 100 ends at 255, and one at 50
    // with -100 ends at 0.
    return (GLubyte)std::max(0.0f, std::min(255.0f, v));
}

void CCTintBy::update(float time) {
    // The colour is worked out from the stored start and not from the last frame, so neither
    // rounding nor clamping adds up over time.
    if (CCRGBAProtocol* p = rgbaOf(m_pTarget)) {
        p->setColor(ccc3(clampByte(m_fromR + m_deltaR * time), clampByte(m_fromG + m_deltaG * time),
                         clampByte(m_fromB + m_deltaB * time)));
    }
}

CCActionInterval* CCTintBy::reverse(void) {
    return CCTintBy::create(m_fDuration, -m_deltaR, -m_deltaG, -m_deltaB);
}

// CCDelayTime

CCDelayTime* CCDelayTime::create(float d) {
    CCDelayTime* pAction = new CCDelayTime();
    pAction->initWithDuration(d);
    pAction->autorelease();
    return pAction;
}

CCObject* CCDelayTime::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCDelayTime);
    CCActionInterval::copyWithZone(pZone);
    CC_ACTION_COPY_END();
}

// There is nothing to change: the waiting comes from the duration, which step() or the surrounding
// sequence counts.
void CCDelayTime::update(float time) {
    CC_UNUSED_PARAM(time);
}

CCActionInterval* CCDelayTime::reverse(void) {
    return CCDelayTime::create(m_fDuration);
}

// CCReverseTime

CCReverseTime* CCReverseTime::create(CCFiniteTimeAction* pAction) {
    CCReverseTime* pReverseTime = new CCReverseTime();
    if (pReverseTime->initWithAction(pAction)) {
        pReverseTime->autorelease();
        return pReverseTime;
    }
    delete pReverseTime;
    return nullptr;
}

bool CCReverseTime::initWithAction(CCFiniteTimeAction* pAction) {
    if (!pAction)
        return false;
    // Takes over the other action's length, so both cover the same time span in opposite
    // directions.
    CCActionInterval::initWithDuration(pAction->getDuration());
    CC_SAFE_RELEASE(m_pOther);
    m_pOther = pAction;
    pAction->retain();
    return true;
}

CCObject* CCReverseTime::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCReverseTime);
    CCActionInterval::copyWithZone(pZone);
    CCFiniteTimeAction* other = static_cast<CCFiniteTimeAction*>(m_pOther->copy());
    pCopy->initWithAction(other);
    other->release();
    CC_ACTION_COPY_END();
}

CCReverseTime::CCReverseTime() : m_pOther(nullptr) {}

CCReverseTime::~CCReverseTime(void) {
    CC_SAFE_RELEASE(m_pOther);
}

// The other action is started right away, so its start values are those the node has before the
// reversed run changes anything.
void CCReverseTime::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    m_pOther->startWithTarget(pTarget);
}

void CCReverseTime::stop(void) {
    m_pOther->stop();
    CCActionInterval::stop();
}

// Feeds the fractions backwards: 0.25 becomes 0.75. The first update therefore shows the other
// action's end state, and the last one its start.
void CCReverseTime::update(float time) {
    if (m_pOther)
        m_pOther->update(1 - time);
}

// Reversing a reversed action gives the original way round again, so a copy of the wrapped action
// is returned instead of a second wrapper.
CCActionInterval* CCReverseTime::reverse(void) {
    CCActionInterval* copy = static_cast<CCActionInterval*>(m_pOther->copy());
    copy->autorelease();
    return copy;
}

NS_CC_END
