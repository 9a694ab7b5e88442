// The game's menus over scrollable content:
// - MyMenu: does not swallow (priority 0), so a scroll view under it gets the same touch; a
//   finger that moves more than 10 points (node space) cancels the tap.
// - MyRadioMenu: the engine menu with a radio choice set by the scripts and a view rectangle.
// - MyMenuWithContent: accepts touches only strictly inside a view window, at a chosen
//   priority and swallow flag; a drag cancels the tap.
// - MyMenuNotPass: swallows (priority 0) and accepts touches only inside its view rectangle.
#ifndef __MY_MENU_H__
#define __MY_MENU_H__

#include "TouchFilterMenu.h"

class MyMenu : public TouchFilterMenu {
public:
    MyMenu() : touchBeginPoint(cocos2d::CCPointZero), moved(false) {}
    static MyMenu* create();

    virtual bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void registerWithTouchDispatcher();

    void setIsMoved(bool value) { moved = value; }
    bool getIsMoved() const { return moved; }
    cocos2d::CCMenuItem* getOnSelectItem() { return m_pSelectedItem; }

protected:
    cocos2d::CCPoint touchBeginPoint;
    bool moved;
};

class MyRadioMenu : public TouchFilterMenu {
public:
    MyRadioMenu() : viewRect(cocos2d::CCRectZero), onSelectItem(nullptr) {}
    static MyRadioMenu* create();

    // Applies the view rectangle (world coordinates, edges included) as the other
    // view-rectangle menus do, then the engine menu's touch handling.
    virtual bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void removeChild(cocos2d::CCNode* child, bool cleanup);
    using CCMenu::removeChild;
    virtual void removeAllChildrenWithCleanup(bool cleanup);

    // Unselects the previous choice and selects the item; null, the current choice or an
    // item of another menu does nothing.
    void setOnSelectItem(cocos2d::CCMenuItem* item);
    cocos2d::CCMenuItem* getOnSelectItem() { return m_pSelectedItem; }
    cocos2d::CCMenuItem* getChoice() const { return onSelectItem; }
    // Forgets the tracked item and the choice without changing any item's look.
    void resetMenu();
    void setViewRect(const cocos2d::CCRect& rect) { viewRect = rect; }
    const cocos2d::CCRect& getViewRect() const { return viewRect; }

protected:
    cocos2d::CCRect viewRect;
    cocos2d::CCMenuItem* onSelectItem;  // a child of this menu, not retained
};

class MyMenuWithContent : public TouchFilterMenu {
public:
    MyMenuWithContent()
        : moved(false),
          viewSize(cocos2d::CCSizeZero),
          viewPosition(cocos2d::CCPointZero),
          touchPriority(0),
          swallowsTouches(false) {}
    static MyMenuWithContent* create();

    virtual bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void registerWithTouchDispatcher();

    void setViewContent(const cocos2d::CCSize& size);
    void setViewPosition(const cocos2d::CCPoint& point) { viewPosition = point; }
    // Takes effect at the next registration.
    void setDelagteAndSwal(int priority, bool swallows);
    bool getIsMoved() const { return moved; }

protected:
    bool moved;
    cocos2d::CCSize viewSize;
    cocos2d::CCPoint viewPosition;
    int touchPriority;
    bool swallowsTouches;
};

class MyMenuNotPass : public TouchFilterMenu {
public:
    MyMenuNotPass() : viewRect(cocos2d::CCRectZero) {}
    static MyMenuNotPass* create();

    virtual bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void registerWithTouchDispatcher();
    void setViewRect(const cocos2d::CCRect& rect) { viewRect = rect; }

protected:
    cocos2d::CCRect viewRect;
};

#endif
