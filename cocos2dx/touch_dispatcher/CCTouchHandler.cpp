/*
 * Holds what the touch dispatcher knows of each delegate: its priority and, for targeted ones, the
 * swallow flag and claimed touches. Handlers come from the static factories already autoreleased,
 * so whoever keeps one must retain it. Delegate and claimed touches are held by reference count,
 * and the destructors give those references back.
 */
#include "CCTouchHandler.h"

#include <algorithm>

#include "CCTouch.h"

NS_CC_BEGIN

namespace {
// Delegates are engine objects in practice (layers, sprites); plain delegates are not retained.
CCObject* asObject(CCTouchDelegate* pDelegate) {
    // The cast reads the object itself, so a plain delegate, which nobody retains here, must still
    // be alive when it is replaced or its handler is destroyed. Null gives null.
    return dynamic_cast<CCObject*>(pDelegate);
}
}  // namespace

CCTouchHandler::~CCTouchHandler() {
    if (CCObject* obj = asObject(m_pDelegate)) {
        obj->release();
    }
}

// The new delegate is retained before the old one is released: setting the same object again, when
// this handler holds its last reference, would otherwise destroy it.
void CCTouchHandler::setDelegate(CCTouchDelegate* pDelegate) {
    if (CCObject* obj = asObject(pDelegate)) {
        obj->retain();
    }
    if (CCObject* old = asObject(m_pDelegate)) {
        old->release();
    }
    m_pDelegate = pDelegate;
}

bool CCTouchHandler::initWithDelegate(CCTouchDelegate* pDelegate, int nPriority) {
    if (!pDelegate) {
        return false;
    }
    setDelegate(pDelegate);
    m_nPriority = nPriority;
    return true;
}

CCTouchHandler* CCTouchHandler::handlerWithDelegate(CCTouchDelegate* pDelegate, int nPriority) {
    CCTouchHandler* handler = new CCTouchHandler();
    if (handler->initWithDelegate(pDelegate, nPriority)) {
        handler->autorelease();
        return handler;
    }
    // Nothing was retained when init refused a null delegate, so a plain delete is enough.
    delete handler;
    return nullptr;
}

CCStandardTouchHandler* CCStandardTouchHandler::handlerWithDelegate(CCTouchDelegate* pDelegate,
                                                                    int nPriority) {
    CCStandardTouchHandler* handler = new CCStandardTouchHandler();
    if (handler->initWithDelegate(pDelegate, nPriority)) {
        handler->autorelease();
        return handler;
    }
    delete handler;
    return nullptr;
}

CCTargetedTouchHandler::~CCTargetedTouchHandler() {
    for (CCTouch* touch : m_claimedTouches) {
        touch->release();
    }
}

bool CCTargetedTouchHandler::hasClaimed(CCTouch* pTouch) const {
    return std::find(m_claimedTouches.begin(), m_claimedTouches.end(), pTouch) !=
           m_claimedTouches.end();
}

// A touch is listed and retained once however often it is claimed, so one unclaim balances it.
void CCTargetedTouchHandler::claim(CCTouch* pTouch) {
    if (!hasClaimed(pTouch)) {
        pTouch->retain();
        m_claimedTouches.push_back(pTouch);
    }
}

// Does nothing for a touch that was not claimed.
void CCTargetedTouchHandler::unclaim(CCTouch* pTouch) {
    auto found = std::find(m_claimedTouches.begin(), m_claimedTouches.end(), pTouch);
    if (found != m_claimedTouches.end()) {
        m_claimedTouches.erase(found);
        pTouch->release();
    }
}

bool CCTargetedTouchHandler::initWithDelegate(CCTouchDelegate* pDelegate, int nPriority,
                                              bool bSwallow) {
    if (!CCTouchHandler::initWithDelegate(pDelegate, nPriority)) {
        return false;
    }
    m_bSwallowsTouches = bSwallow;
    return true;
}

CCTargetedTouchHandler* CCTargetedTouchHandler::handlerWithDelegate(CCTouchDelegate* pDelegate,
                                                                    int nPriority, bool bSwallow) {
    CCTargetedTouchHandler* handler = new CCTargetedTouchHandler();
    if (handler->initWithDelegate(pDelegate, nPriority, bSwallow)) {
        handler->autorelease();
        return handler;
    }
    delete handler;
    return nullptr;
}

NS_CC_END
