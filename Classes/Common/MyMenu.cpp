/*
 * Puts the menus' own touch tests in front of the engine's CCMenu handling. A touch is first
 * checked against a view area where the menu has one, and a refused touch never reaches CCMenu, so
 * no item lights up. MyMenu and MyMenuWithContent also watch the finger: a move beyond the slop
 * sets moved, which ccTouchEnded passes to endFilteredTouch. MyRadioMenu keeps a choice beside the
 * engine's selected item and must drop it whenever that child leaves.
 */
#include "MyMenu.h"

#include "CCTouch.h"

using namespace cocos2d;

// ---- MyMenu ------------------------------------------------------------------------------------

MyMenu* MyMenu::create() {
    return createFilterMenu<MyMenu>();
}

bool MyMenu::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    if (!touch) {
        return false;
    }
    // Taken in node space because ccTouchMoved compares it with a point converted the same way;
    // both ends of the distance must use one space.
    touchBeginPoint = convertToNodeSpace(touch->getLocation());
    return CCMenu::ccTouchBegan(touch, event);
}

void MyMenu::ccTouchMoved(CCTouch* touch, CCEvent* event) {
    if (!touch) {
        return;
    }
    if (movedBeyondTapSlop(touchBeginPoint, convertToNodeSpace(touch->getLocation()))) {
        moved = true;
    }
    CCMenu::ccTouchMoved(touch, event);
}

void MyMenu::ccTouchEnded(CCTouch* touch, CCEvent* event) {
    endFilteredTouch(moved, touch, event);
}

void MyMenu::registerWithTouchDispatcher() {
    registerTargeted(0, false);
}

// ---- MyRadioMenu -------------------------------------------------------------------------------

MyRadioMenu* MyRadioMenu::create() {
    return createFilterMenu<MyRadioMenu>();
}

bool MyRadioMenu::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    if (!touch || !insideViewRect(viewRect, touch->getLocation())) {
        return false;
    }
    return CCMenu::ccTouchBegan(touch, event);
}

void MyRadioMenu::removeChild(CCNode* child, bool cleanup) {
    // The choice is not retained, so it is forgotten before the removal, which may destroy the
    // item.
    if (child && child == onSelectItem) {
        onSelectItem = nullptr;
    }
    CCMenu::removeChild(child, cleanup);
}

void MyRadioMenu::removeAllChildrenWithCleanup(bool cleanup) {
    onSelectItem = nullptr;
    CCMenu::removeAllChildrenWithCleanup(cleanup);
}

void MyRadioMenu::setOnSelectItem(CCMenuItem* item) {
    if (!item || item == onSelectItem) {
        return;
    }
    // Only this menu's own removal methods clear the choice. An item of another menu could be
    // destroyed without notice and leave the pointer dangling.
    if (item->getParent() != this) {
        CCLog("MyRadioMenu: setOnSelectItem ignores an item of another menu");
        return;
    }
    // The old choice loses its selected look first, so two items are never shown as chosen
    // together.
    if (onSelectItem) {
        onSelectItem->unselected();
        onSelectItem = nullptr;
    }
    item->selected();
    onSelectItem = item;
}

void MyRadioMenu::resetMenu() {
    m_pSelectedItem = nullptr;
    onSelectItem = nullptr;
}

// ---- MyMenuWithContent -------------------------------------------------------------------------

MyMenuWithContent* MyMenuWithContent::create() {
    return createFilterMenu<MyMenuWithContent>();
}

void MyMenuWithContent::setViewContent(const CCSize& size) {
    viewSize = size;
    CCLog("this CRadioMenu ... %f", viewSize.width);
}

void MyMenuWithContent::setDelagteAndSwal(int priority, bool swallows) {
    touchPriority = priority;
    swallowsTouches = swallows;
}

bool MyMenuWithContent::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    if (!touch) {
        return false;
    }
    CCLog("this->viewSize.width : %f", viewSize.width);
    // A width or height of 0 means that no window is set, and the touch goes straight to the
    // engine menu.
    if (viewSize.width != 0 && viewSize.height != 0) {
        CCPoint p = touch->getLocation();
        float px = viewPosition.x;
        float py = viewPosition.y;
        // The edges are outside: with x at 100 and a width of 200, a touch at 100 or 300 is
        // refused and one at 101 passes.
        if (!(px < p.x && p.x < px + viewSize.width && py < p.y && p.y < py + viewSize.height)) {
            return false;
        }
    }
    return CCMenu::ccTouchBegan(touch, event);
}

// This menu keeps no begin point of its own; the touch remembers where it started.
void MyMenuWithContent::ccTouchMoved(CCTouch* touch, CCEvent* event) {
    if (!touch) {
        return;
    }
    if (movedBeyondTapSlop(touch->getStartLocation(), touch->getLocation())) {
        moved = true;
    }
    CCMenu::ccTouchMoved(touch, event);
}

void MyMenuWithContent::ccTouchEnded(CCTouch* touch, CCEvent* event) {
    endFilteredTouch(moved, touch, event);
}

void MyMenuWithContent::registerWithTouchDispatcher() {
    registerTargeted(touchPriority, swallowsTouches);
}

// ---- MyMenuNotPass -----------------------------------------------------------------------------

MyMenuNotPass* MyMenuNotPass::create() {
    return createFilterMenu<MyMenuNotPass>();
}

bool MyMenuNotPass::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    if (!touch || !insideViewRect(viewRect, touch->getLocation())) {
        return false;
    }
    return CCMenu::ccTouchBegan(touch, event);
}

void MyMenuNotPass::registerWithTouchDispatcher() {
    registerTargeted(0, true);
}
