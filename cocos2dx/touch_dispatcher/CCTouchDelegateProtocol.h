// What a touch delegate implements. Targeted delegates get one touch at a time (ccTouch…) and
// claim a touch by returning true from ccTouchBegan; standard delegates get every touch of an
// event at once (ccTouches…).
#ifndef __TOUCH_DISPATHCHER_CCTOUCH_DELEGATE_PROTOCOL_H__
#define __TOUCH_DISPATHCHER_CCTOUCH_DELEGATE_PROTOCOL_H__

#include "CCObject.h"

NS_CC_BEGIN

class CCTouch;
class CCEvent;
class CCSet;

class CCTouchDelegate {
public:
    CCTouchDelegate() {}
    virtual ~CCTouchDelegate() {}

    virtual bool ccTouchBegan(CCTouch* pTouch, CCEvent* pEvent) {
        CC_UNUSED_PARAM(pTouch);
        CC_UNUSED_PARAM(pEvent);
        return false;
    }
    virtual void ccTouchMoved(CCTouch* pTouch, CCEvent* pEvent) {
        CC_UNUSED_PARAM(pTouch);
        CC_UNUSED_PARAM(pEvent);
    }
    virtual void ccTouchEnded(CCTouch* pTouch, CCEvent* pEvent) {
        CC_UNUSED_PARAM(pTouch);
        CC_UNUSED_PARAM(pEvent);
    }
    virtual void ccTouchCancelled(CCTouch* pTouch, CCEvent* pEvent) {
        CC_UNUSED_PARAM(pTouch);
        CC_UNUSED_PARAM(pEvent);
    }

    virtual void ccTouchesBegan(CCSet* pTouches, CCEvent* pEvent) {
        CC_UNUSED_PARAM(pTouches);
        CC_UNUSED_PARAM(pEvent);
    }
    virtual void ccTouchesMoved(CCSet* pTouches, CCEvent* pEvent) {
        CC_UNUSED_PARAM(pTouches);
        CC_UNUSED_PARAM(pEvent);
    }
    virtual void ccTouchesEnded(CCSet* pTouches, CCEvent* pEvent) {
        CC_UNUSED_PARAM(pTouches);
        CC_UNUSED_PARAM(pEvent);
    }
    virtual void ccTouchesCancelled(CCSet* pTouches, CCEvent* pEvent) {
        CC_UNUSED_PARAM(pTouches);
        CC_UNUSED_PARAM(pEvent);
    }
};

class CCTargetedTouchDelegate : public CCTouchDelegate {};
class CCStandardTouchDelegate : public CCTouchDelegate {};

NS_CC_END

#endif
