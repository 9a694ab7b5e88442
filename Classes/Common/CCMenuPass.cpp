/*
 * Filters touches before and after the engine's menu handling. A touch is accepted only inside the
 * view rectangle, its start point is remembered, and a move past the tap slop sets a flag that is
 * consulted when the finger lifts. The radio variants replace the move and end steps with their
 * own, so that one child can stay highlighted as the chosen item between taps.
 */
#include "CCMenuPass.h"

#include "CCArray.h"
#include "CCTouch.h"

using namespace cocos2d;

namespace {
// A one-item array for createWithItem (none for a null item).
CCArray* arrayOf(CCMenuItem* item) {
    // The trailing nullptr ends the variadic argument list.
    return item ? CCArray::create(item, nullptr) : nullptr;
}
}  // namespace

// ---- CCMenuPass --------------------------------------------------------------------------------

CCMenuPass* CCMenuPass::create() {
    return createFilterMenu<CCMenuPass>();
}

CCMenuPass* CCMenuPass::createWithArray(CCArray* items) {
    return createFilterMenu<CCMenuPass>(items);
}

CCMenuPass* CCMenuPass::createWithItem(CCMenuItem* item) {
    return createFilterMenu<CCMenuPass>(arrayOf(item));
}

bool CCMenuPass::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    if (!touch) {
        return false;
    }
    touchBeginPoint = touch->getLocation();
    if (!insideViewRect(viewRect, touchBeginPoint)) {
        // After a false return the dispatcher sends no move, end or cancel for this touch.
        return false;
    }
    return CCMenu::ccTouchBegan(touch, event);
}

void CCMenuPass::ccTouchMoved(CCTouch* touch, CCEvent* event) {
    if (!touch) {
        return;
    }
    if (movedBeyondTapSlop(touchBeginPoint, touch->getLocation())) {
        // The flag is only ever raised here, so a finger that strays and comes back to its start
        // still counts as moved.
        moved = true;
    }
    CCMenu::ccTouchMoved(touch, event);
}

void CCMenuPass::ccTouchEnded(CCTouch* touch, CCEvent* event) {
    endFilteredTouch(moved, touch, event);
}

void CCMenuPass::ccTouchCancelled(CCTouch* touch, CCEvent* event) {
    CCMenu::ccTouchCancelled(touch, event);
}

void CCMenuPass::registerWithTouchDispatcher() {
    registerTargeted(getTouchPriority(), false);
}

// ---- CCMenuRadioPass ---------------------------------------------------------------------------

CCMenuRadioPass* CCMenuRadioPass::create() {
    return createFilterMenu<CCMenuRadioPass>();
}

CCMenuRadioPass* CCMenuRadioPass::createWithArray(CCArray* items) {
    return createFilterMenu<CCMenuRadioPass>(items);
}

CCMenuRadioPass* CCMenuRadioPass::createWithItem(CCMenuItem* item) {
    return createFilterMenu<CCMenuRadioPass>(arrayOf(item));
}

bool CCMenuRadioPass::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    if (!touch) {
        return false;
    }
    CCPoint world = touch->getLocation();
    // A touch that hits no item is refused outright, so tapping an empty part of the menu leaves
    // the chosen item as it was.
    if (!insideViewRect(viewRect, world) || !itemUnderTouch(touch)) {
        return false;
    }
    touchBeginPoint = world;
    return CCMenu::ccTouchBegan(touch, event);
}

// The highlight stays on the item pressed at touch-began.
void CCMenuRadioPass::ccTouchMoved(CCTouch* touch, CCEvent* event) {
    CC_UNUSED_PARAM(event);
    if (touch && movedBeyondTapSlop(touchBeginPoint, touch->getLocation())) {
        moved = true;
    }
}

void CCMenuRadioPass::ccTouchEnded(CCTouch* touch, CCEvent* event) {
    CC_UNUSED_PARAM(touch);
    CC_UNUSED_PARAM(event);
    bool wasMoved = moved;
    // Cleared before the early returns, so a drag cannot spoil the next tap.
    moved = false;
    if (m_eState != kCCMenuStateTrackingTouch) {
        return;
    }
    // Set back to waiting before any callback, since the menu may no longer exist once activate
    // returns.
    m_eState = kCCMenuStateWaiting;
    CCMenuItem* tracked = m_pSelectedItem;
    if (wasMoved) {
        // A drag undoes the highlight given at touch-began, except on the chosen item, which has
        // to stay highlighted.
        if (tracked && tracked != chosenItem) {
            tracked->unselected();
            m_pSelectedItem = nullptr;
        }
        return;
    }
    if (!tracked) {
        chosenItem = nullptr;
        return;
    }
    tracked->retain();  // activation may remove the item (or the whole menu)
    // Chosen before it is activated, so a callback that asks for getChosenItem already sees the
    // new item.
    setItemSelected(tracked);
    tracked->activate();
    tracked->release();
}

void CCMenuRadioPass::ccTouchCancelled(CCTouch* touch, CCEvent* event) {
    CCMenu::ccTouchCancelled(touch, event);
}

void CCMenuRadioPass::registerWithTouchDispatcher() {
    registerTargeted(getTouchPriority(), false);
}

void CCMenuRadioPass::removeChild(CCNode* child, bool cleanup) {
    if (child && child == chosenItem) {
        // The pointer is not retained, so it is dropped before the base class can release the
        // child; otherwise it could dangle.
        chosenItem = nullptr;
    }
    CCMenu::removeChild(child, cleanup);
}

void CCMenuRadioPass::removeAllChildrenWithCleanup(bool cleanup) {
    chosenItem = nullptr;
    CCMenu::removeAllChildrenWithCleanup(cleanup);
}

void CCMenuRadioPass::setItemSelected(CCMenuItem* item) {
    if (!item) {
        return;
    }
    // Keeps the rule that chosenItem is a child of this menu, on which the clearing in the two
    // remove methods relies.
    if (item->getParent() != this) {
        CCLog("CCMenuRadioPass: setItemSelected ignores an item of another menu");
        return;
    }
    CCArray* children = getChildren();
    unsigned int count = children ? children->count() : 0;
    for (unsigned int i = 0; i < count; ++i) {
        CCObject* slot = children->objectAtIndex(i);
        if (!slot) {
            break;
        }
        CCMenuItem* child = dynamic_cast<CCMenuItem*>(slot);
        // With A chosen and B tapped, both are selected at this point, B since touch-began. The
        // loop unselects both, and B alone is selected again afterwards. Disabled or hidden
        // children keep their state.
        if (child && child->isEnabled() && child->isVisible() && child->isSelected()) {
            child->unselected();
            chosenItem = nullptr;
        }
    }
    item->selected();
    chosenItem = item;
}

void CCMenuRadioPass::cleanSelectedItem() {
    if (chosenItem) {
        chosenItem->unselected();
    }
    chosenItem = nullptr;
}

// ---- CCMenuRadio -------------------------------------------------------------------------------

CCMenuRadio* CCMenuRadio::create() {
    return createFilterMenu<CCMenuRadio>();
}

CCMenuRadio* CCMenuRadio::createWithArray(CCArray* items) {
    return createFilterMenu<CCMenuRadio>(items);
}

CCMenuRadio* CCMenuRadio::createWithItem(CCMenuItem* item) {
    return createFilterMenu<CCMenuRadio>(arrayOf(item));
}

void CCMenuRadio::registerWithTouchDispatcher() {
    // The flag is the only difference from the parent class: true makes the menu swallow the
    // touches it accepts.
    registerTargeted(getTouchPriority(), true);
}
