/*
 * Lays out a group of menu items and turns one touch at a time into the highlighting and
 * activation of an item. The create methods funnel into initWithArray, which sets up touch
 * handling and adds the items. A touch then runs through ccTouchBegan, which picks an item and
 * starts tracking, ccTouchMoved, which shifts the highlight, and ccTouchEnded or ccTouchCancelled,
 * which return the menu to waiting. m_eState and m_pSelectedItem carry the touch from one call to
 * the next. The align methods place the children around the menu's origin and need the items to be
 * added first.
 */
#include "CCMenu.h"

#include <algorithm>

#include "CCCommon.h"
#include "CCInteger.h"
#include "CCDirector.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"
#include "CCTouchHandler.h"

NS_CC_BEGIN

static const float kDefaultPadding = 5;

CCMenu* CCMenu::create() {
    // A null first item means no list at all: createWithItems then never reads the variable
    // arguments.
    return CCMenu::create(nullptr, nullptr);
}

CCMenu* CCMenu::create(CCMenuItem* item, ...) {
    va_list args;
    va_start(args, item);
    CCMenu* menu = CCMenu::createWithItems(item, args);
    va_end(args);
    return menu;
}

CCMenu* CCMenu::createWithItems(CCMenuItem* item, va_list args) {
    CCArray* items = nullptr;
    if (item) {
        items = CCArray::create(item, nullptr);
        // The caller's argument list must end with a null pointer, since that is what stops this
        // loop; without it va_arg would read past the arguments.
        CCMenuItem* next = va_arg(args, CCMenuItem*);
        while (next) {
            items->addObject(next);
            next = va_arg(args, CCMenuItem*);
        }
    }
    return CCMenu::createWithArray(items);
}

CCMenu* CCMenu::createWithArray(CCArray* pArrayOfItems) {
    CCMenu* menu = new CCMenu();
    if (menu->initWithArray(pArrayOfItems)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

CCMenu* CCMenu::createWithItem(CCMenuItem* item) {
    return CCMenu::create(item, nullptr);
}

bool CCMenu::init() {
    return initWithArray(nullptr);
}

bool CCMenu::initWithArray(CCArray* pArrayOfItems) {
    if (!CCLayer::init()) {
        return false;
    }
    setTouchPriority(kCCMenuHandlerPriority);
    setTouchMode(kCCTouchesOneByOne);
    setTouchEnabled(true);
    m_bEnabled = true;

    CCSize s = CCDirector::sharedDirector()->getWinSize();
    // With the anchor ignored, the position places the menu's lower left corner, so its origin
    // lands on the window's centre. The align methods rely on this: a child at (0, 0) appears in
    // the middle of the window.
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(ccp(0.5f, 0.5f));
    setContentSize(s);
    setPosition(ccp(s.width / 2, s.height / 2));

    if (pArrayOfItems) {
        int z = 0;
        CCObject* obj = nullptr;
        CCARRAY_FOREACH(pArrayOfItems, obj) {
            if (CCMenuItem* item = dynamic_cast<CCMenuItem*>(obj)) {
                // Each item gets the next z order, so the array's order is kept among the
                // children. Objects that are not menu items are skipped without using up a number.
                addChild(item, z++);
            }
        }
    }
    m_pSelectedItem = nullptr;
    m_eState = kCCMenuStateWaiting;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// Only menu items belong in a menu; anything else is refused with a log line.
void CCMenu::addChild(CCNode* child) {
    addChild(child, child ? child->getZOrder() : 0);
}

void CCMenu::addChild(CCNode* child, int zOrder) {
    addChild(child, zOrder, child ? child->getTag() : kCCNodeTagInvalid);
}

void CCMenu::addChild(CCNode* child, int zOrder, int tag) {
    // The cast of a null child gives null too, so null ends in the same refusal; the shorter
    // overloads check for null before they read its z order or tag.
    if (!dynamic_cast<CCMenuItem*>(child)) {
        CCLog("Menu only supports MenuItem objects as children");
        return;
    }
    CCLayer::addChild(child, zOrder, tag);
}

void CCMenu::removeChild(CCNode* child, bool cleanup) {
    if (child && child == m_pSelectedItem) {
        // The pointer is cleared before the removal because that may free the item. The menu stays
        // in the tracking state, so the finger can still slide onto another item, and a touch that
        // ends with no selection activates nothing.
        m_pSelectedItem = nullptr;
    }
    CCLayer::removeChild(child, cleanup);
}

// A menu refreshed while a finger is down loses the tracked item with the rest.
void CCMenu::removeAllChildrenWithCleanup(bool cleanup) {
    m_pSelectedItem = nullptr;
    CCLayer::removeAllChildrenWithCleanup(cleanup);
}

void CCMenu::onExit() {
    // Leaving the stage in mid-touch drops the highlight and goes back to waiting, so the menu can
    // take a new touch when it is shown again.
    if (m_eState == kCCMenuStateTrackingTouch) {
        if (m_pSelectedItem) {
            m_pSelectedItem->unselected();
            m_pSelectedItem = nullptr;
        }
        m_eState = kCCMenuStateWaiting;
    }
    CCLayer::onExit();
}

void CCMenu::setHandlerPriority(int newPriority) {
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher()) {
        // Changes the dispatcher's entry alone. A later registerWithTouchDispatcher reads
        // getTouchPriority, which is not set here.
        dispatcher->setPriority(newPriority, this);
    }
}

void CCMenu::registerWithTouchDispatcher() {
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher()) {
        // The last argument makes the menu swallow the touches it claims, so handlers after it do
        // not see a touch that began on an item.
        dispatcher->addTargetedDelegate(this, getTouchPriority(), true);
    }
}

// One player shared by all menus; while it is null, items make no sound.
static CCMenu::EffectPlayer s_effectPlayer = nullptr;

void CCMenu::setEffectPlayer(EffectPlayer player) {
    s_effectPlayer = player;
}

void CCMenu::playItemEffect(CCMenuItem* item) {
    std::string effect = item->getEffect();
    if (!effect.empty() && s_effectPlayer) {
        // Folder and effect name are joined as they are, with no separator put between them.
        std::string path = std::string(soundFolder()) + effect;
        s_effectPlayer(path.c_str());
    }
}

// Whether the touch this menu tracks is still held for it by the dispatcher. The dispatcher
// forgets a touch whose end it dropped (while the busy indicator shows); the menu then never
// hears the end and would refuse every later touch.
bool CCMenu::tracksLiveTouch() {
    CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
    CCTargetedTouchHandler* handler =
        dispatcher ? dynamic_cast<CCTargetedTouchHandler*>(dispatcher->findHandler(this)) : nullptr;
    // Without a handler to ask, the touch counts as live and the tracking state is left alone.
    return !handler || handler->claimedCount() > 0;
}

bool CCMenu::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    CC_UNUSED_PARAM(event);
    // Tracking a touch the dispatcher has let go of is undone here, before the state check below,
    // which would otherwise turn the new touch away.
    if (m_eState == kCCMenuStateTrackingTouch && !tracksLiveTouch()) {
        if (m_pSelectedItem) {
            m_pSelectedItem->unselected();
        }
        m_pSelectedItem = nullptr;
        m_eState = kCCMenuStateWaiting;
    }
    if (m_eState != kCCMenuStateWaiting || !m_bVisible || !m_bEnabled) {
        return false;
    }
    // The menu's own flag says nothing about its ancestors, so the whole parent chain is checked:
    // a menu inside a hidden node must not react.
    for (CCNode* c = m_pParent; c != nullptr; c = c->getParent()) {
        if (!c->isVisible()) {
            return false;
        }
    }
    m_pSelectedItem = itemForTouch(touch);
    if (!m_pSelectedItem) {
        return false;
    }
    m_eState = kCCMenuStateTrackingTouch;
    m_pSelectedItem->selected();
    playItemEffect(m_pSelectedItem);
    // Returning true claims the touch, which is what brings its later move, end or cancel to this
    // menu.
    return true;
}

void CCMenu::ccTouchEnded(CCTouch* touch, CCEvent* event) {
    CC_UNUSED_PARAM(touch);
    CC_UNUSED_PARAM(event);
    if (m_eState != kCCMenuStateTrackingTouch) {
        return;
    }
    // The state is reset and the item copied to a local before activation, because the callback
    // may destroy this menu; no member is touched after it. The item is null when the finger was
    // lifted away from the items, and then nothing is activated.
    m_eState = kCCMenuStateWaiting;
    CCMenuItem* item = m_pSelectedItem;
    if (item) {
        item->retain();  // activation may remove the item (or the whole menu)
        item->unselected();
        item->activate();
        item->release();
    }
}

void CCMenu::ccTouchCancelled(CCTouch* touch, CCEvent* event) {
    CC_UNUSED_PARAM(touch);
    CC_UNUSED_PARAM(event);
    if (m_eState != kCCMenuStateTrackingTouch) {
        return;
    }
    if (m_pSelectedItem) {
        m_pSelectedItem->unselected();
    }
    m_eState = kCCMenuStateWaiting;
}

void CCMenu::ccTouchMoved(CCTouch* touch, CCEvent* event) {
    CC_UNUSED_PARAM(event);
    if (m_eState != kCCMenuStateTrackingTouch || !touch) {
        return;
    }
    CCMenuItem* currentItem = itemForTouch(touch);
    // Acts when the item under the finger changes, so moves within one item do not repeat
    // selected(). Sliding off the items leaves a null selection, and sliding back on selects
    // again, without the effect that ccTouchBegan plays.
    if (currentItem != m_pSelectedItem) {
        if (m_pSelectedItem) {
            m_pSelectedItem->unselected();
        }
        m_pSelectedItem = currentItem;
        if (m_pSelectedItem) {
            m_pSelectedItem->selected();
        }
    }
}

CCMenuItem* CCMenu::itemForTouch(CCTouch* touch) {
    if (!touch) {
        return nullptr;
    }
    CCPoint touchLocation = touch->getLocation();
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_pChildren, obj) {
        CCMenuItem* child = dynamic_cast<CCMenuItem*>(obj);
        if (child && child->isVisible() && child->isEnabled()) {
            CCPoint local = child->convertToNodeSpace(touchLocation);
            CCRect r = child->rect();
            // The touch has been converted to the child's own space, so the rectangle must start
            // at zero as well: one at (100, 50) sized 80 by 30 is tested as (0, 0) sized 80 by 30.
            // The first match in child order wins.
            r.origin = CCPointZero;
            if (r.containsPoint(local)) {
                return child;
            }
        }
    }
    return nullptr;
}

void CCMenu::alignItemsVertically() {
    alignItemsVerticallyWithPadding(kDefaultPadding);
}

void CCMenu::alignItemsVerticallyWithPadding(float padding) {
    // Starting at minus one padding cancels the extra one the loop adds after the last item.
    // Heights 40 and 20 with padding 5 give 65, so y starts at 32.5 and the items are centred at
    // 12.5 and -22.5.
    float height = -padding;
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_pChildren, obj) {
        CCNode* child = static_cast<CCNode*>(obj);
        height += child->getContentSize().height * child->getScaleY() + padding;
    }
    float y = height / 2.0f;
    CCARRAY_FOREACH(m_pChildren, obj) {
        CCNode* child = static_cast<CCNode*>(obj);
        float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(ccp(0, y - h / 2.0f));
        y -= h + padding;
    }
}

void CCMenu::alignItemsHorizontally() {
    alignItemsHorizontallyWithPadding(kDefaultPadding);
}

void CCMenu::alignItemsHorizontallyWithPadding(float padding) {
    float width = -padding;
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_pChildren, obj) {
        CCNode* child = static_cast<CCNode*>(obj);
        width += child->getContentSize().width * child->getScaleX() + padding;
    }
    // Runs from the left edge rightwards, so the first child is the leftmost.
    float x = -width / 2.0f;
    CCARRAY_FOREACH(m_pChildren, obj) {
        CCNode* child = static_cast<CCNode*>(obj);
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(ccp(x + w / 2.0f, 0));
        x += w + padding;
    }
}

// Counts from a 0-terminated argument list after the first.
static std::vector<unsigned int> countsFrom(unsigned int first, va_list args) {
    std::vector<unsigned int> counts;
    // A first count of 0 gives an empty list, which itemsForCounts later refuses.
    for (unsigned int n = first; n != 0; n = va_arg(args, unsigned int))
        counts.push_back(n);
    return counts;
}

// Counts from an array of CCInteger; anything else, or a count below 1, makes the list invalid.
static bool countsFrom(CCArray* array, std::vector<unsigned int>& counts) {
    if (!array)
        return false;
    for (CCObject* o : array->data) {
        CCInteger* n = dynamic_cast<CCInteger*>(o);
        if (!n || n->getValue() < 1)
            return false;
        // Counts read before a bad entry stay in the vector, so callers must not use it after a
        // false result.
        counts.push_back((unsigned int)n->getValue());
    }
    return true;
}

bool CCMenu::itemsForCounts(const std::vector<unsigned int>& counts, std::vector<CCNode*>& items) {
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_pChildren, obj) {
        if (CCNode* child = dynamic_cast<CCNode*>(obj))
            items.push_back(child);
    }
    unsigned long total = 0;
    for (unsigned int n : counts)
        total += n;
    // This check keeps the align loops in bounds: they index items with a running k that goes as
    // far as the sum of the counts. Counts 2 and 3 need exactly five children.
    if (counts.empty() || total != items.size()) {
        CCLog("CCMenu: the counts (%lu items) do not match the menu's %zu items", total,
              items.size());
        return false;
    }
    return true;
}

// Each count is the number of items in one row, from the top down. The first pass finds each row's
// tallest item and the total height; the second places the items.
void CCMenu::alignInColumns(const std::vector<unsigned int>& rows) {
    std::vector<CCNode*> items;
    if (!itemsForCounts(rows, items))
        return;
    std::vector<float> heights;
    float height = -kDefaultPadding;
    size_t k = 0;
    for (unsigned int n : rows) {
        float rowHeight = 0;
        for (unsigned int i = 0; i < n; ++i, ++k)
            rowHeight =
                std::max(rowHeight, items[k]->getContentSize().height * items[k]->getScaleY());
        heights.push_back(rowHeight);
        height += rowHeight + kDefaultPadding;
    }
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    float y = height / 2;
    k = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        // Splits the width into one more gap than there are items. At width 480, two items get a
        // step of 160 and sit at -80 and 80; a single one sits at 0.
        const float step = win.width / (1 + rows[r]);
        for (unsigned int i = 0; i < rows[r]; ++i, ++k)
            items[k]->setPosition(ccp(step * (i + 1) - win.width / 2, y - heights[r] / 2));
        y -= heights[r] + kDefaultPadding;
    }
}

// The same layout turned on its side: each count is the size of one column, from left to right,
// and a column is as wide as its widest item.
void CCMenu::alignInRows(const std::vector<unsigned int>& columns) {
    std::vector<CCNode*> items;
    if (!itemsForCounts(columns, items))
        return;
    std::vector<float> widths;
    float width = -kDefaultPadding;
    size_t k = 0;
    for (unsigned int n : columns) {
        float columnWidth = 0;
        for (unsigned int i = 0; i < n; ++i, ++k)
            columnWidth =
                std::max(columnWidth, items[k]->getContentSize().width * items[k]->getScaleX());
        widths.push_back(columnWidth);
        width += columnWidth + kDefaultPadding;
    }
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    float x = -width / 2;
    k = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
        const float step = win.height / (1 + columns[c]);
        for (unsigned int i = 0; i < columns[c]; ++i, ++k)
            items[k]->setPosition(ccp(x + widths[c] / 2, win.height / 2 - step * (i + 1)));
        x += widths[c] + kDefaultPadding;
    }
}

void CCMenu::alignItemsInColumns(unsigned int columns, ...) {
    va_list args;
    va_start(args, columns);
    std::vector<unsigned int> rows = countsFrom(columns, args);
    va_end(args);
    alignInColumns(rows);
}

void CCMenu::alignItemsInColumnsWithArray(CCArray* rows) {
    std::vector<unsigned int> counts;
    if (!countsFrom(rows, counts)) {
        CCLog("CCMenu: alignItemsInColumnsWithArray needs counts of 1 or more");
        return;
    }
    alignInColumns(counts);
}

void CCMenu::alignItemsInRows(unsigned int rows, ...) {
    va_list args;
    va_start(args, rows);
    std::vector<unsigned int> columns = countsFrom(rows, args);
    va_end(args);
    alignInRows(columns);
}

void CCMenu::alignItemsInRowsWithArray(CCArray* columns) {
    std::vector<unsigned int> counts;
    if (!countsFrom(columns, counts)) {
        CCLog("CCMenu: alignItemsInRowsWithArray needs counts of 1 or more");
        return;
    }
    alignInRows(counts);
}

NS_CC_END
