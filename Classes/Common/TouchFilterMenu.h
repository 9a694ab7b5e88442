// What the game's menus share on top of the engine menu: the tap-cancel rule (a finger that
// moves more than 10 points is a drag, not a tap), view-rectangle tests, ending a touch
// without activating, and registering with a chosen priority and swallow flag. It adds no
// fields; each menu class keeps its own.
#ifndef __TOUCH_FILTER_MENU_H__
#define __TOUCH_FILTER_MENU_H__

#include "CCMenu.h"

class TouchFilterMenu : public cocos2d::CCMenu {
public:
    // More than 10 points on either axis from the begin point (exactly 10 does not count).
    static bool movedBeyondTapSlop(const cocos2d::CCPoint& begin, const cocos2d::CCPoint& now);
    // Whether the point lies in the rectangle, edges included. A rectangle without a positive
    // width and height tests nothing (every point passes).
    static bool insideViewRect(const cocos2d::CCRect& rect, const cocos2d::CCPoint& point);

    cocos2d::CCMenuItem* getTrackedItem() const { return m_pSelectedItem; }
    cocos2d::tCCMenuState getMenuState() const { return m_eState; }

protected:
    void registerTargeted(int priority, bool swallows);
    // The end of a touch that moved: the tracked item is unselected, nothing is activated.
    void endWithoutActivating();
    // Touch-ended of the tap-cancelling menus: reads and resets the moved flag; a touch that
    // moved ends without activating, any other ends as in the engine menu.
    void endFilteredTouch(bool& moved, cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    // Finds the item under the touch (a menu item child); exposed for the radio menus.
    cocos2d::CCMenuItem* itemUnderTouch(cocos2d::CCTouch* touch) { return itemForTouch(touch); }
};

// Two-phase creation shared by the menu classes: the engine menu's initialisation with the
// items of the array (none for null), autoreleased; null when it fails.
template <class Menu>
Menu* createFilterMenu(cocos2d::CCArray* items = nullptr) {
    Menu* menu = new Menu();
    if (menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

#endif
