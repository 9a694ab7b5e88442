/*
 * Wraps an interval action and changes the time it sees. The wrapper takes over the inner action's
 * duration and does the timekeeping; its update bends the time and calls the inner update
 * directly, so the inner step is not used. Start and stop are forwarded, and the inner action is
 * held by a counted reference. Reversing reverses the inner action and wraps it in a matching
 * curve, or gives null when the inner action has no reverse.
 */
#include "CCActionEase.h"
#include "CCCheck.h"

#include <cmath>

#include "CCActionCopy.h"

NS_CC_BEGIN

#ifndef M_PI_X_2
#define M_PI_X_2 (float)M_PI * 2.0f
#endif

// CCActionEase

CCActionEase* CCActionEase::create(CCActionInterval* pAction) {
    CCActionEase* pRet = new CCActionEase();
    if (pRet->initWithAction(pAction)) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

bool CCActionEase::initWithAction(CCActionInterval* pAction) {
    (void)CCCheckArg(pAction != nullptr, "");
    if (!pAction)
        return false;
    // Both must last equally long, because the wrapper's progress from 0 to 1 is what the inner
    // action is given.
    CCActionInterval::initWithDuration(pAction->getDuration());
    // The new action is retained before the old one is released, so initializing again with the
    // same action does not destroy it.
    pAction->retain();
    CC_SAFE_RELEASE(m_pInner);
    m_pInner = pAction;
    return true;
}

CCObject* CCActionEase::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCActionEase);
    CCActionInterval::copyWithZone(pZone);
    CCActionInterval* inner = static_cast<CCActionInterval*>(m_pInner->copy());
    pCopy->initWithAction(inner);
    // initWithAction retained the inner copy, so the reference that came from copy() is dropped.
    inner->release();
    CC_ACTION_COPY_END();
}

CCActionEase::~CCActionEase(void) {
    CC_SAFE_RELEASE(m_pInner);
}

void CCActionEase::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    // The base start runs first because m_pTarget is passed on here. The inner action needs its
    // own start to record the state it moves from.
    m_pInner->startWithTarget(m_pTarget);
}

void CCActionEase::stop(void) {
    // The inner action keeps its own target pointer, so it has to be stopped as well.
    m_pInner->stop();
    CCActionInterval::stop();
}

void CCActionEase::update(float time) {
    // Passes the time on unchanged; subclasses override this to shape it.
    m_pInner->update(time);
}

CCActionInterval* CCActionEase::reverse(void) {
    CCActionInterval* inner = m_pInner->reverse();
    return inner ? CCActionEase::create(inner) : nullptr;
}

CCActionInterval* CCActionEase::getInnerAction() {
    return m_pInner;
}

// CCEaseRateAction

CCEaseRateAction* CCEaseRateAction::create(CCActionInterval* pAction, float fRate) {
    CCEaseRateAction* pRet = new CCEaseRateAction();
    if (pRet->initWithAction(pAction, fRate)) {
        pRet->autorelease();
        return pRet;
    }
    delete pRet;
    return nullptr;
}

bool CCEaseRateAction::initWithAction(CCActionInterval* pAction, float fRate) {
    if (!CCActionEase::initWithAction(pAction))
        return false;
    m_fRate = fRate;
    return true;
}

CCObject* CCEaseRateAction::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCEaseRateAction);
    // Skips the CCActionEase version, which would copy the inner action once more only for it to
    // be replaced below.
    CCActionInterval::copyWithZone(pZone);
    CCActionInterval* inner = static_cast<CCActionInterval*>(m_pInner->copy());
    pCopy->initWithAction(inner, m_fRate);
    inner->release();
    CC_ACTION_COPY_END();
}

CCActionInterval* CCEaseRateAction::reverse(void) {
    CCActionInterval* inner = m_pInner->reverse();
    // Inverting the rate turns a slow start into a fast one: rate 2 becomes 0.5. The rate must not
    // be zero.
    return inner ? CCEaseRateAction::create(inner, 1 / m_fRate) : nullptr;
}

// The rate easings keep t = 1 exactly at the end, so wrapped moves land on their targets.
#define CC_EASE_RATE_COPY(T)                                                        \
    CCObject* T::copyWithZone(CCZone* pZone) {                                      \
        CC_ACTION_COPY_BEGIN(T);                                                    \
        CCActionInterval::copyWithZone(pZone);                                      \
        CCActionInterval* inner = static_cast<CCActionInterval*>(m_pInner->copy()); \
        pCopy->initWithAction(inner, m_fRate);                                      \
        inner->release();                                                           \
        CC_ACTION_COPY_END();                                                       \
    }                                                                               \
    T* T::create(CCActionInterval* pAction, float fRate) {                          \
        T* pRet = new T();                                                          \
        if (pRet->initWithAction(pAction, fRate)) {                                 \
            pRet->autorelease();                                                    \
            return pRet;                                                            \
        }                                                                           \
        delete pRet;                                                                \
        return nullptr;                                                             \
    }

// Each class needs its own create and copyWithZone, since the inherited ones would build a
// CCEaseRateAction, whose update does not bend the time.
CC_EASE_RATE_COPY(CCEaseIn)
CC_EASE_RATE_COPY(CCEaseOut)
CC_EASE_RATE_COPY(CCEaseInOut)

void CCEaseIn::update(float time) {
    // With rate 2, time 0.5 becomes 0.25, so a rate above 1 starts slowly and catches up at the
    // end.
    m_pInner->update(time >= 1 ? 1 : powf(time, m_fRate));
}

CCActionInterval* CCEaseIn::reverse(void) {
    CCActionInterval* inner = m_pInner->reverse();
    return inner ? CCEaseIn::create(inner, 1 / m_fRate) : nullptr;
}

void CCEaseOut::update(float time) {
    // The inverse of the CCEaseIn curve: with rate 2, time 0.25 becomes 0.5, so the action starts
    // fast and slows down.
    m_pInner->update(time >= 1 ? 1 : powf(time, 1 / m_fRate));
}

CCActionInterval* CCEaseOut::reverse() {
    CCActionInterval* inner = m_pInner->reverse();
    return inner ? CCEaseOut::create(inner, 1 / m_fRate) : nullptr;
}

void CCEaseInOut::update(float time) {
    // Besides giving an exact end, this keeps 2 - time below from going negative, where powf has
    // no real result for a fractional rate.
    if (time >= 1) {
        m_pInner->update(1);
        return;
    }
    // Doubling gives each half its own 0 to 1 range. With rate 2, time 0.25 becomes 0.5 * 0.5^2 =
    // 0.125, and time 0.75 becomes 1 - 0.5 * 0.5^2 = 0.875; the halves meet at 0.5.
    time *= 2;
    if (time < 1) {
        m_pInner->update(0.5f * powf(time, m_fRate));
    } else {
        m_pInner->update(1.0f - 0.5f * powf(2 - time, m_fRate));
    }
}

CCActionInterval* CCEaseInOut::reverse(void) {
    CCActionInterval* inner = m_pInner->reverse();
    // The curve is symmetric about its middle, so the same rate also fits the way back.
    return inner ? CCEaseInOut::create(inner, m_fRate) : nullptr;
}

// Sine easings

#define CC_EASE_PLAIN(T)                                                            \
    CCObject* T::copyWithZone(CCZone* pZone) {                                      \
        CC_ACTION_COPY_BEGIN(T);                                                    \
        CCActionInterval::copyWithZone(pZone);                                      \
        CCActionInterval* inner = static_cast<CCActionInterval*>(m_pInner->copy()); \
        pCopy->initWithAction(inner);                                               \
        inner->release();                                                           \
        CC_ACTION_COPY_END();                                                       \
    }                                                                               \
    T* T::create(CCActionInterval* pAction) {                                       \
        T* pRet = new T();                                                          \
        if (pRet->initWithAction(pAction)) {                                        \
            pRet->autorelease();                                                    \
            return pRet;                                                            \
        }                                                                           \
        delete pRet;                                                                \
        return nullptr;                                                             \
    }

// As with the rate easings, each class gets a create and a copyWithZone that build its own type,
// here without a rate to carry over.
CC_EASE_PLAIN(CCEaseSineIn)
CC_EASE_PLAIN(CCEaseSineOut)
CC_EASE_PLAIN(CCEaseSineInOut)

void CCEaseSineIn::update(float time) {
    // A quarter of a cosine wave, slow at first: time 0.5 gives 1 - 0.707 = 0.293. The end value
    // is set directly and does not depend on a rounded pi.
    m_pInner->update(time >= 1 ? 1 : -1 * cosf(time * (float)M_PI_2) + 1);
}

CCActionInterval* CCEaseSineIn::reverse(void) {
    CCActionInterval* inner = m_pInner->reverse();
    // Played backwards, a slow start is a slow end, and the sine-out curve is the exact mirror: 1
    // - (1 - cos) taken at 1 - time equals the sine at time.
    return inner ? (CCActionInterval*)CCEaseSineOut::create(inner) : nullptr;
}

void CCEaseSineOut::update(float time) {
    // Fast at first: time 0.5 gives 0.707. Without the test, times past 1 would make the sine fall
    // again and move the action back.
    m_pInner->update(time >= 1 ? 1 : sinf(time * (float)M_PI_2));
}

CCActionInterval* CCEaseSineOut::reverse(void) {
    CCActionInterval* inner = m_pInner->reverse();
    return inner ? (CCActionInterval*)CCEaseSineIn::create(inner) : nullptr;
}

void CCEaseSineInOut::update(float time) {
    // Half a cosine wave, slow at both ends: time 0.25 gives 0.146, 0.5 gives 0.5 and 0.75 gives
    // 0.854.
    m_pInner->update(time >= 1 ? 1 : -0.5f * (cosf((float)M_PI * time) - 1));
}

CCActionInterval* CCEaseSineInOut::reverse() {
    CCActionInterval* inner = m_pInner->reverse();
    // This curve is its own mirror image, so the reverse uses the same class.
    return inner ? (CCActionInterval*)CCEaseSineInOut::create(inner) : nullptr;
}

NS_CC_END
