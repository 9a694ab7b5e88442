// A window onto a larger container node: the player drags the container (with inertia after a
// fling and a bounce at the edges), pinches to zoom it, and only the part inside the view
// rectangle is drawn (scissor). Delegates and script handlers hear about scrolling and zooming.
#ifndef __CCSCROLLVIEW_H__
#define __CCSCROLLVIEW_H__

#include <map>

#include "CCLayer.h"
#include "CCArray.h"
#include "CCGeometry.h"
#include "CCScissorClip.h"

NS_CC_BEGIN

class CCScrollView;
class CCTableView;
class CCTableViewCell;

typedef enum : int {
    kCCScrollViewDirectionNone = -1,
    kCCScrollViewDirectionHorizontal = 0,
    kCCScrollViewDirectionVertical,
    kCCScrollViewDirectionBoth
} CCScrollViewDirection;

class CCScrollViewDelegate {
public:
    virtual ~CCScrollViewDelegate() {}
    virtual void scrollViewDidScroll(CCScrollView* view) = 0;
    virtual void scrollViewDidZoom(CCScrollView* view) = 0;
};

// How the scroll and table views reach script handlers. The script host installs one at start
// (the extension knows no script language); without one, script handlers are never called.
class CCScrollViewScriptBridge {
public:
    virtual ~CCScrollViewScriptBridge() {}
    // handler(view) for scroll and zoom events.
    virtual void viewEvent(int handler, CCScrollView* view) = 0;
    // handler() with no arguments (the fling-end handler).
    virtual void plainEvent(int handler) = 0;
    // handler(table, cell): touched, highlight, unhighlight, will recycle.
    virtual void cellEvent(int handler, CCTableView* table, CCTableViewCell* cell) = 0;
    // handler(table, idx) -> width, height (one number: the height); false when it gave none.
    virtual bool cellSize(int handler, CCTableView* table, unsigned int idx, CCSize* size) = 0;
    // handler(table, idx) -> cell, or null.
    virtual CCTableViewCell* cellAtIndex(int handler, CCTableView* table, unsigned int idx) = 0;
    // handler(table) -> count (a negative or missing answer counts as 0).
    virtual unsigned int cellCount(int handler, CCTableView* table) = 0;
};

void CCScrollViewSetScriptBridge(CCScrollViewScriptBridge* bridge);
CCScrollViewScriptBridge* CCScrollViewGetScriptBridge();

class CCScrollView : public CCLayer {
public:
    enum { kScrollViewScroll = 0, kScrollViewZoom };

    CCScrollView();
    virtual ~CCScrollView();

    virtual bool init();
    // The container is retained as a child; null gives an empty layer of the view's size.
    virtual bool initWithViewSize(CCSize size, CCNode* container = nullptr);
    static CCScrollView* create(CCSize size, CCNode* container = nullptr);
    static CCScrollView* create();

    virtual void registerWithTouchDispatcher();

    // The container's position. Without bounce the offset is kept inside the bounds.
    void setContentOffset(CCPoint offset, bool animated = false);
    CCPoint getContentOffset();
    void setContentOffsetInDuration(CCPoint offset, float dt);

    // The container's scale, clamped to [min, max], kept about the view centre (or the
    // pinch centre while pinching).
    void setZoomScale(float s);
    void setZoomScale(float s, bool animated);
    float getZoomScale();
    void setZoomScaleInDuration(float s, float dt);
    void setMinScale(float s) { m_fMinScale = s; }
    void setMaxScale(float s) { m_fMaxScale = s; }

    CCPoint minContainerOffset();
    CCPoint maxContainerOffset();
    bool isNodeVisible(CCNode* node);
    void pause(CCObject* sender);
    void resume(CCObject* sender);

    bool isDragging() { return m_bDragging; }
    bool isTouchMoved() { return m_bTouchMoved; }
    bool isBounceable() { return m_bBounceable; }
    void setBounceable(bool value) { m_bBounceable = value; }

    CCSize getViewSize() { return m_tViewSize; }
    void setViewSize(CCSize size);
    CCNode* getContainer() { return m_pContainer; }
    void setContainer(CCNode* container);
    CCScrollViewDirection getDirection() { return m_eDirection; }
    virtual void setDirection(CCScrollViewDirection direction) { m_eDirection = direction; }
    CCScrollViewDelegate* getDelegate() { return m_pDelegate; }
    void setDelegate(CCScrollViewDelegate* delegate) { m_pDelegate = delegate; }
    bool isClippingToBounds() { return m_bClippingToBounds; }
    void setClippingToBounds(bool value) { m_bClippingToBounds = value; }

    virtual bool ccTouchBegan(CCTouch* touch, CCEvent* event);
    virtual void ccTouchMoved(CCTouch* touch, CCEvent* event);
    virtual void ccTouchEnded(CCTouch* touch, CCEvent* event);
    virtual void ccTouchCancelled(CCTouch* touch, CCEvent* event);

    // The content size is the container's.
    virtual void setContentSize(const CCSize& size);
    virtual const CCSize& getContentSize() const;
    void updateInset();

    virtual void visit();
    virtual void addChild(CCNode* child, int zOrder, int tag);
    virtual void addChild(CCNode* child, int zOrder);
    virtual void addChild(CCNode* child);
    virtual void setTouchEnabled(bool e);

    // The view rectangle in world coordinates.
    CCRect getViewRect();

    void registerScriptHandler(int handler, int type);
    void unregisterScriptHandler(int type);
    int getScriptHandler(int type);
    using CCNode::getScriptHandler;
    using CCNode::registerScriptHandler;
    using CCNode::unregisterScriptHandler;
    // Called (no arguments) when a fling's glide ends below the lower vertical bound.
    void setDownHander(int handler) { m_nDownHandler = handler; }
    int getDownHander() const { return m_nDownHandler; }

protected:
    void relocateContainer(bool animated);
    void deaccelerateScrolling(float dt);
    void performedAnimatedScroll(float dt);
    void stopAnimatedScroll();
    void stoppedAnimatedScroll(CCNode* node);
    void animateZoom(float dt);
    void beforeDraw();
    void afterDraw();
    void notifyScroll();
    void notifyZoom();

    CCScrollViewDelegate* m_pDelegate;
    CCScrollViewDirection m_eDirection;
    bool m_bDragging;
    CCPoint m_tContentOffset;
    CCNode* m_pContainer;
    bool m_bTouchMoved;
    CCPoint m_fMaxInset;
    CCPoint m_fMinInset;
    bool m_bBounceable;
    bool m_bClippingToBounds;
    CCPoint m_tScrollDistance;
    CCPoint m_tTouchPoint;
    float m_fTouchLength;
    CCArray* m_pTouches;
    CCSize m_tViewSize;
    float m_fMinScale, m_fMaxScale;
    CCScissorClip m_clip;
    float m_fZoomFrom, m_fZoomTo, m_fZoomDuration, m_fZoomElapsed;
    std::map<int, int> m_scriptHandlers;
    int m_nDownHandler;
};

NS_CC_END

#endif
