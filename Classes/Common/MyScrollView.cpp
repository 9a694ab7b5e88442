/*
 * Turns a scroll view into a pager that comes to rest on whole pages. A touch records where it
 * began, a move marks it as a drag, and the end passes the horizontal distance to
 * adjustScrollView. That method picks the page, starts the slide and tells the script handler.
 * Pages count from 1, and both the drag and the setShowPage methods place the content through
 * pageOffset.
 */
#include "MyScrollView.h"

#include <cmath>

#include "CCDirector.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"
#include "IntHandlerCall.h"

using namespace cocos2d;

// Seconds of the scroll after a drag, and of setShowPageInDuration.
static const float kDragScrollDuration = 0.2f;
static const float kShowPageDuration = 0.3f;

MyScrollView::MyScrollView(int page, int pageCount, float threshold, float pageWidth)
    : moved(false),
      touchBeginPoint(CCPointZero),
      touchEndPoint(CCPointZero),
      currentPage(page),
      pageCount(pageCount),
      threshold(threshold),
      pageWidth(pageWidth),
      pageHandler(0),
      touchPriority(0),
      swallowsTouches(true),
      delayLoad(false) {}

MyScrollView::~MyScrollView() {}

MyScrollView* MyScrollView::create(int page, int pageCount, float threshold, float pageWidth) {
    MyScrollView* view = new MyScrollView(page, pageCount, threshold, pageWidth);
    // A failed init comes before autorelease, so the view is deleted directly.
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->setTouchEnabled(true);
    view->autorelease();
    return view;
}

void MyScrollView::registerWithTouchDispatcher() {
    CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, touchPriority,
                                                                            swallowsTouches);
}

void MyScrollView::setDelegate(int priority, bool swallows) {
    touchPriority = priority;
    swallowsTouches = swallows;
}

// With a page width of 300, page 1 rests at 0 and page 3 at -600: the content moves left as the
// page number grows.
CCPoint MyScrollView::pageOffset(int page) const {
    return ccp((1 - page) * pageWidth, 0.0f);
}

// Inside the view the touch is claimed whatever the base class answers, so that the end of the
// drag arrives here.
bool MyScrollView::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    touchBeginPoint = touch->getLocation();
    CCPoint p = convertToNodeSpace(touchBeginPoint);
    if (p.x < 0 || p.x > m_tViewSize.width || p.y < 0 || p.y > m_tViewSize.height)
        return false;
    CCScrollView::ccTouchBegan(touch, event);
    return true;
}

void MyScrollView::ccTouchMoved(CCTouch* touch, CCEvent* event) {
    CCScrollView::ccTouchMoved(touch, event);
    moved = true;
}

void MyScrollView::ccTouchEnded(CCTouch* touch, CCEvent* event) {
    CCScrollView::ccTouchEnded(touch, event);
    touchEndPoint = touch->getLocation();
    if (moved)
        adjustScrollView(std::trunc(touchEndPoint.x - touchBeginPoint.x));
}

// A page turns only when the distance exceeds the threshold. With a threshold of 50 on page 2 of
// 3, a drag from 300 to 220 gives -80 and page 3; on page 3 the same drag gives step 0 and slides
// back.
void MyScrollView::adjustScrollView(float offset) {
    // Ends the engine's glide: the page animation takes over.
    unscheduleAllSelectors();
    const int distance = (int)std::trunc(offset);
    int step = 0;
    if (distance > threshold && currentPage > 1)
        step = -1;
    else if (distance < -threshold && currentPage < pageCount)
        step = 1;
    currentPage += step;
    // With delayLoad a page change does not scroll here; the handler is told the step as a third
    // number instead. A drag without a page change slides back in both modes.
    if (step == 0 || !delayLoad)
        setContentOffsetInDuration(pageOffset(currentPage), kDragScrollDuration);
    if (step != 0 && pageHandler) {
        if (delayLoad)
            Quill::callIntHandler(pageHandler, {currentPage, pageCount, step});
        else
            Quill::callIntHandler(pageHandler, {currentPage, pageCount});
    }
    moved = false;
}

// Jumps without animation and without calling the handler, unlike setShowPageInDuration. Neither
// limits n to the page count.
void MyScrollView::setShowPage(int n) {
    currentPage = n;
    setContentOffset(pageOffset(n), false);
}

void MyScrollView::setShowPageInDuration(int n) {
    currentPage = n;
    setContentOffsetInDuration(pageOffset(n), kShowPageDuration);
    if (pageHandler)
        Quill::callIntHandler(pageHandler, {currentPage, pageCount});
}
