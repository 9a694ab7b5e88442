// Menus that pass touches on and honour a view rectangle (world coordinates, edges included;
// a rectangle without positive sides tests nothing):
// - CCMenuPass: does not swallow; a finger that moves more than 10 points cancels the tap.
// - CCMenuRadioPass: does not swallow; the tapped item stays selected (the chosen item) until
//   another is tapped; a drag neither chooses nor moves the highlight.
// - CCMenuRadio: CCMenuRadioPass that swallows.
#ifndef __CC_MENU_PASS_H__
#define __CC_MENU_PASS_H__

#include "TouchFilterMenu.h"

class CCMenuPass : public TouchFilterMenu {
public:
    CCMenuPass()
        : touchBeginPoint(cocos2d::CCPointZero), moved(false), viewRect(cocos2d::CCRectZero) {}
    static CCMenuPass* create();
    static CCMenuPass* createWithArray(cocos2d::CCArray* items);
    static CCMenuPass* createWithItem(cocos2d::CCMenuItem* item);

    virtual bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchCancelled(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void registerWithTouchDispatcher();

    void setViewRect(const cocos2d::CCRect& rect) { viewRect = rect; }
    const cocos2d::CCRect& getViewRect() const { return viewRect; }

protected:
    cocos2d::CCPoint touchBeginPoint;
    bool moved;
    cocos2d::CCRect viewRect;
};

class CCMenuRadioPass : public TouchFilterMenu {
public:
    CCMenuRadioPass()
        : viewRect(cocos2d::CCRectZero),
          touchBeginPoint(cocos2d::CCPointZero),
          moved(false),
          chosenItem(nullptr) {}
    static CCMenuRadioPass* create();
    static CCMenuRadioPass* createWithArray(cocos2d::CCArray* items);
    static CCMenuRadioPass* createWithItem(cocos2d::CCMenuItem* item);

    virtual bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchCancelled(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void registerWithTouchDispatcher();
    virtual void removeChild(cocos2d::CCNode* child, bool cleanup);
    using CCMenu::removeChild;
    virtual void removeAllChildrenWithCleanup(bool cleanup);

    // Unselects every enabled, visible, selected child, then selects the item and makes it
    // the chosen one. Null, or an item of another menu, does nothing.
    void setItemSelected(cocos2d::CCMenuItem* item);
    // Unselects the chosen item, if any, and forgets it.
    void cleanSelectedItem();
    cocos2d::CCMenuItem* getChosenItem() const { return chosenItem; }

    void setViewRect(const cocos2d::CCRect& rect) { viewRect = rect; }
    const cocos2d::CCRect& getViewRect() const { return viewRect; }

protected:
    cocos2d::CCRect viewRect;
    cocos2d::CCPoint touchBeginPoint;
    bool moved;
    cocos2d::CCMenuItem* chosenItem;  // a child of this menu, not retained
};

class CCMenuRadio : public CCMenuRadioPass {
public:
    static CCMenuRadio* create();
    static CCMenuRadio* createWithArray(cocos2d::CCArray* items);
    static CCMenuRadio* createWithItem(cocos2d::CCMenuItem* item);

    virtual void registerWithTouchDispatcher();
};

#endif
