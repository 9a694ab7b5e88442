/*
 * Turns a world point into a frame pixel and passes it to the view as a batch of one touch.
 */
#include "CCTouchInjector.h"

#include "CCDirector.h"
#include "CCEGLView.h"
#include "CCTouchDispatcher.h"

NS_CC_BEGIN

bool ccInjectTouch(int phase, int id, float x, float y, std::string& error) {
    CCDirector* director = CCDirector::sharedDirector();
    CCEGLView* view = director ? director->getOpenGLView() : nullptr;
    if (!view) {
        error = "no view to receive touches";
        return false;
    }
    // World point -> view point (origin top left) -> frame pixel.
    CCPoint ui = director->convertToUI(ccp(x, y));
    // Scale first, then the viewport's offset: with scale 2 and viewport origin (0, 40), view
    // point (100, 50) becomes pixel (200, 140).
    const CCRect& viewport = view->getViewPortRect();
    float px = ui.x * view->getScaleX() + viewport.origin.x;
    float py = ui.y * view->getScaleY() + viewport.origin.y;
    int ids[1] = {id};
    float xs[1] = {px};
    float ys[1] = {py};
    // The phase is looked at only here, so without a view the caller gets the view's error even
    // for an unknown phase. Neither failure sends a touch.
    switch (phase) {
        case CCTOUCHBEGAN_INDEX:
            view->handleTouchesBegin(1, ids, xs, ys);
            return true;
        case CCTOUCHMOVED_INDEX:
            view->handleTouchesMove(1, ids, xs, ys);
            return true;
        case CCTOUCHENDED_INDEX:
            view->handleTouchesEnd(1, ids, xs, ys);
            return true;
        case CCTOUCHCANCELLED_INDEX:
            view->handleTouchesCancel(1, ids, xs, ys);
            return true;
        default:
            error = "unknown touch phase";
            return false;
    }
}

NS_CC_END
