// A layer holding menu items. A touch that begins on a visible, enabled item selects it (and
// plays the item's click sound), moving selects whatever item is under the finger, lifting
// activates the selected item, cancelling unselects it. The menu registers as a swallowing
// targeted delegate at its touch priority (kCCMenuHandlerPriority unless changed).
#ifndef __CCMENU_H_
#define __CCMENU_H_

#include <cstdarg>
#include <vector>

#include "CCLayer.h"
#include "CCMenuItem.h"

NS_CC_BEGIN

typedef enum { kCCMenuStateWaiting, kCCMenuStateTrackingTouch } tCCMenuState;

enum {
    kCCMenuHandlerPriority = -128,
};

class CCMenu : public CCLayerRGBA {
public:
    CCMenu() : m_bEnabled(false), m_eState(kCCMenuStateWaiting), m_pSelectedItem(nullptr) {}
    virtual ~CCMenu() {}

    static CCMenu* create();
    static CCMenu* create(CCMenuItem* item, ...) __attribute__((sentinel));
    static CCMenu* createWithArray(CCArray* pArrayOfItems);
    static CCMenu* createWithItem(CCMenuItem* item);
    static CCMenu* createWithItems(CCMenuItem* firstItem, va_list args);

    bool init();
    bool initWithArray(CCArray* pArrayOfItems);

    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    // Rows from the top, each holding the given number of items (the list ends with 0), spread
    // evenly across the window; rows are as tall as their tallest item, 5 points apart.
    void alignItemsInColumns(unsigned int columns, ...);
    void alignItemsInColumnsWithArray(CCArray* rows);
    // Columns from the left, each holding the given number of items (ends with 0), spread
    // evenly up the window; columns are as wide as their widest item, 5 points apart.
    void alignItemsInRows(unsigned int rows, ...);
    void alignItemsInRowsWithArray(CCArray* columns);

    void setHandlerPriority(int newPriority);

    virtual void addChild(CCNode* child);
    virtual void addChild(CCNode* child, int zOrder);
    virtual void addChild(CCNode* child, int zOrder, int tag);
    virtual void removeChild(CCNode* child, bool cleanup);
    using CCNode::removeChild;
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    using CCNode::removeAllChildren;

    virtual void registerWithTouchDispatcher();
    virtual bool ccTouchBegan(CCTouch* touch, CCEvent* event);
    virtual void ccTouchEnded(CCTouch* touch, CCEvent* event);
    virtual void ccTouchCancelled(CCTouch* touch, CCEvent* event);
    virtual void ccTouchMoved(CCTouch* touch, CCEvent* event);

    virtual void onExit();

    virtual void setOpacityModifyRGB(bool bValue) { CC_UNUSED_PARAM(bValue); }
    virtual bool isOpacityModifyRGB(void) { return false; }

    virtual bool isEnabled() { return m_bEnabled; }
    virtual void setEnabled(bool value) { m_bEnabled = value; }

    // Where menus play their items' click sounds from.
    static const char* soundFolder() { return "Sound/"; }

    // Plays a click sound file once. The engine has no audio of its own: the game installs the
    // player at launch; without one, menus are silent.
    typedef void (*EffectPlayer)(const char* path);
    static void setEffectPlayer(EffectPlayer player);

protected:
    // The first visible, enabled item whose rectangle holds the touch.
    CCMenuItem* itemForTouch(CCTouch* touch);
    // Plays "Sound/" + the item's effect once, unless the effect is empty.
    void playItemEffect(CCMenuItem* item);
    bool tracksLiveTouch();
    // The items in child order, when the counts add up to them (else logs and gives false).
    bool itemsForCounts(const std::vector<unsigned int>& counts, std::vector<CCNode*>& items);
    void alignInColumns(const std::vector<unsigned int>& rows);
    void alignInRows(const std::vector<unsigned int>& columns);

    bool m_bEnabled;
    tCCMenuState m_eState;
    CCMenuItem* m_pSelectedItem;
};

NS_CC_END

#endif
