// A pager on the engine scroll view: pages of equal width side by side, page n shown at
// content offset ((1 - n) * pageWidth, 0). A horizontal drag longer than the threshold turns
// one page (0.2 s scroll), a shorter one springs back; the page handler hears each turn.
// With delayLoad a turn by dragging leaves the content where the finger left it and the
// handler (given the step as a third number) shows the page itself.
#ifndef __MY_SCROLL_VIEW_H__
#define __MY_SCROLL_VIEW_H__

#include "CCScrollView.h"

class MyScrollView : public cocos2d::CCScrollView {
public:
    MyScrollView(int page = 1, int pageCount = 1, float threshold = 0, float pageWidth = 0);
    virtual ~MyScrollView();
    static MyScrollView* create(int page, int pageCount, float threshold, float pageWidth);

    virtual bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void registerWithTouchDispatcher();

    // The page decision for a horizontal drag of `offset` points.
    void adjustScrollView(float offset);
    void setCallback(int handler) { pageHandler = handler; }
    void setScrollPage(int n) { pageCount = n; }
    // Jumps to page n (no handler call).
    void setShowPage(int n);
    // Scrolls to page n over 0.3 s and calls the handler.
    void setShowPageInDuration(int n);
    // Used at the next touch registration.
    void setDelegate(int priority, bool swallows = true);
    void setDelayLoad(bool value) { delayLoad = value; }

    int getCurrentPage() const { return currentPage; }
    int getPageCount() const { return pageCount; }

protected:
    cocos2d::CCPoint pageOffset(int page) const;

    bool moved;
    cocos2d::CCPoint touchBeginPoint;
    cocos2d::CCPoint touchEndPoint;
    int currentPage;
    int pageCount;
    float threshold;
    float pageWidth;
    int pageHandler;
    int touchPriority;
    bool swallowsTouches;
    bool delayLoad;
};

#endif
