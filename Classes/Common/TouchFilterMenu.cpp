/*
 * Tells a tap on a menu from a drag and ends the touch to match. The moved flag belongs to the
 * caller: endFilteredTouch takes it by reference, and either drops the selection or lets the
 * engine menu activate the item.
 */
#include "TouchFilterMenu.h"

#include "CCDirector.h"
#include "CCTouchDispatcher.h"

using namespace cocos2d;

namespace {
const float kTapSlop = 10;
}

bool TouchFilterMenu::movedBeyondTapSlop(const CCPoint& begin, const CCPoint& now) {
    float dx = now.x - begin.x;
    float dy = now.y - begin.y;
    return dx < -kTapSlop || dx > kTapSlop || dy < -kTapSlop || dy > kTapSlop;
}

bool TouchFilterMenu::insideViewRect(const CCRect& rect, const CCPoint& point) {
    // Written as a negation so that a NaN size also counts as no rectangle.
    if (!(rect.size.width > 0 && rect.size.height > 0)) {
        return true;
    }
    return rect.origin.x <= point.x && point.x <= rect.origin.x + rect.size.width &&
           rect.origin.y <= point.y && point.y <= rect.origin.y + rect.size.height;
}

void TouchFilterMenu::registerTargeted(int priority, bool swallows) {
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher()) {
        dispatcher->addTargetedDelegate(this, priority, swallows);
    }
}

void TouchFilterMenu::endWithoutActivating() {
    if (m_eState != kCCMenuStateTrackingTouch) {
        return;
    }
    if (m_pSelectedItem) {
        m_pSelectedItem->unselected();
    }
    // The engine menu accepts a new touch only in the waiting state, so without this the menu
    // would stop responding.
    m_eState = kCCMenuStateWaiting;
}

void TouchFilterMenu::endFilteredTouch(bool& moved, CCTouch* touch, CCEvent* event) {
    bool wasMoved = moved;
    // Cleared before the engine call, because activating an item runs its handler and the flag is
    // not touched after that.
    moved = false;
    if (wasMoved) {
        endWithoutActivating();
    } else {
        CCMenu::ccTouchEnded(touch, event);
    }
}
