// A registered delegate with its priority; the targeted kind also keeps the touches it claimed.
// A handler retains its delegate when the delegate is an engine object.
#ifndef __TOUCH_DISPATCHER_CCTOUCH_HANDLER_H__
#define __TOUCH_DISPATCHER_CCTOUCH_HANDLER_H__

#include <cstddef>
#include <vector>

#include "CCObject.h"
#include "CCTouchDelegateProtocol.h"

NS_CC_BEGIN

class CCTouchHandler : public CCObject {
public:
    virtual ~CCTouchHandler();

    CCTouchDelegate* getDelegate() { return m_pDelegate; }
    void setDelegate(CCTouchDelegate* pDelegate);
    int getPriority() const { return m_nPriority; }
    void setPriority(int nPriority) { m_nPriority = nPriority; }

    virtual bool initWithDelegate(CCTouchDelegate* pDelegate, int nPriority);
    static CCTouchHandler* handlerWithDelegate(CCTouchDelegate* pDelegate, int nPriority);

protected:
    CCTouchHandler() = default;
    CCTouchDelegate* m_pDelegate = nullptr;
    int m_nPriority = 0;
};

class CCStandardTouchHandler : public CCTouchHandler {
public:
    static CCStandardTouchHandler* handlerWithDelegate(CCTouchDelegate* pDelegate, int nPriority);
};

class CCTargetedTouchHandler : public CCTouchHandler {
public:
    ~CCTargetedTouchHandler();

    bool isSwallowsTouches() const { return m_bSwallowsTouches; }
    void setSwallowsTouches(bool bSwallowsTouches) { m_bSwallowsTouches = bSwallowsTouches; }

    // The touches this delegate claimed at touch-began and has not seen end yet (retained).
    bool hasClaimed(CCTouch* pTouch) const;
    void claim(CCTouch* pTouch);
    void unclaim(CCTouch* pTouch);
    size_t claimedCount() const { return m_claimedTouches.size(); }

    using CCTouchHandler::initWithDelegate;
    bool initWithDelegate(CCTouchDelegate* pDelegate, int nPriority, bool bSwallow);
    static CCTargetedTouchHandler* handlerWithDelegate(CCTouchDelegate* pDelegate, int nPriority,
                                                       bool bSwallow);

private:
    bool m_bSwallowsTouches = false;
    std::vector<CCTouch*> m_claimedTouches;
};

NS_CC_END

#endif
