// Delivers the view's touch events to the registered delegates.
//
// Targeted delegates are asked first, one touch at a time, in priority order (lower number
// first; among equal priorities the one added last goes first). A delegate that returns true
// from ccTouchBegan claims the touch: it alone receives that touch's moved/ended/cancelled, and
// when it swallows, delegates after it never see the touch. Standard delegates then get the
// touches nobody swallowed, all at once. Delegates added, removed or re-prioritised while an
// event is being delivered take effect when the delivery is over (a removed delegate gets
// nothing more of the event being delivered).
#ifndef __TOUCH_DISPATCHER_CCTOUCH_DISPATCHER_H__
#define __TOUCH_DISPATCHER_CCTOUCH_DISPATCHER_H__

#include <functional>
#include <vector>

#include "CCObject.h"
#include "CCTouchDelegateProtocol.h"

NS_CC_BEGIN

class CCSet;
class CCEvent;
class CCTouchHandler;

typedef enum {
    ccTouchSelectorBeganBit = 1 << 0,
    ccTouchSelectorMovedBit = 1 << 1,
    ccTouchSelectorEndedBit = 1 << 2,
    ccTouchSelectorCancelledBit = 1 << 3,
    ccTouchSelectorAllBits = (ccTouchSelectorBeganBit | ccTouchSelectorMovedBit |
                              ccTouchSelectorEndedBit | ccTouchSelectorCancelledBit),
} ccTouchSelectorFlag;

// The touch phases, in the order of the delegate methods (same values as CCTOUCHBEGAN …).
enum {
    CCTOUCHBEGAN_INDEX = 0,
    CCTOUCHMOVED_INDEX,
    CCTOUCHENDED_INDEX,
    CCTOUCHCANCELLED_INDEX,
};

// What the view calls with each batch of touches of one phase.
class EGLTouchDelegate {
public:
    virtual void touchesBegan(CCSet* touches, CCEvent* pEvent) = 0;
    virtual void touchesMoved(CCSet* touches, CCEvent* pEvent) = 0;
    virtual void touchesEnded(CCSet* touches, CCEvent* pEvent) = 0;
    virtual void touchesCancelled(CCSet* touches, CCEvent* pEvent) = 0;
    virtual ~EGLTouchDelegate() {}
};

class CCTouchDispatcher : public CCObject, public EGLTouchDelegate {
public:
    CCTouchDispatcher();
    ~CCTouchDispatcher();
    bool init();

    // When false every event is dropped.
    bool isDispatchEvents() const { return m_bDispatchEvents; }
    void setDispatchEvents(bool bDispatchEvents) { m_bDispatchEvents = bDispatchEvents; }

    void addStandardDelegate(CCTouchDelegate* pDelegate, int nPriority);
    void addTargetedDelegate(CCTouchDelegate* pDelegate, int nPriority, bool bSwallowsTouches);
    void removeDelegate(CCTouchDelegate* pDelegate);
    void removeAllDelegates();
    void setPriority(int nPriority, CCTouchDelegate* pDelegate);

    // Delivers one phase (CCTOUCHBEGAN … CCTOUCHCANCELLED) of a batch of touches.
    void touches(CCSet* pTouches, CCEvent* pEvent, unsigned int uIndex);

    void touchesBegan(CCSet* touches, CCEvent* pEvent) override;
    void touchesMoved(CCSet* touches, CCEvent* pEvent) override;
    void touchesEnded(CCSet* touches, CCEvent* pEvent) override;
    void touchesCancelled(CCSet* touches, CCEvent* pEvent) override;

    // The registered handler of a delegate (targeted or standard), or null.
    CCTouchHandler* findHandler(CCTouchDelegate* pDelegate);

    // While this returns true every event is dropped before any delegate sees it (the director
    // installs its busy indicator's visibility here). Touches whose ended or cancelled event is
    // dropped are forgotten by their claimers.
    static void setTouchBlocker(std::function<bool()> blocker);

    size_t targetedHandlerCount() const { return m_targetedHandlers.size(); }
    size_t standardHandlerCount() const { return m_standardHandlers.size(); }

private:
    typedef std::vector<CCTouchHandler*> HandlerList;

    void addHandler(CCTouchHandler* pHandler, bool bTargeted);
    void forceAddHandler(CCTouchHandler* pHandler, HandlerList& list);
    void forceRemoveDelegate(CCTouchDelegate* pDelegate);
    void forceRemoveAllDelegates();
    void rearrangeHandlers(HandlerList& list);
    void applyPendingChanges();
    bool isPendingRemoval(CCTouchDelegate* pDelegate) const;
    void forgetTouches(CCSet* pTouches);

    HandlerList m_targetedHandlers;
    HandlerList m_standardHandlers;
    // Changes asked for while delivering, applied afterwards.
    HandlerList m_handlersToAdd;  // retained
    std::vector<bool> m_addTargeted;
    std::vector<CCTouchDelegate*> m_handlersToRemove;
    bool m_bToQuit = false;
    bool m_bToRearrange = false;
    int m_nDispatchDepth = 0;
    bool m_bDispatchEvents = true;
};

NS_CC_END

#endif
