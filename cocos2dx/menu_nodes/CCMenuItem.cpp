/*
 * Carries a menu entry through press, release and activation, and keeps what it shows in step with
 * those states. The base class holds the flags and callbacks; the subclasses override the state
 * hooks, change their own look and pass the call on to the base. Labels, images and toggle
 * sub-items are child nodes whose size is copied to the item, so the rectangle used for touches
 * follows the visible content. Label items note their resting scale in selected(), so that call
 * has to come before unselected() or activate() for the scale to return to the right value. The
 * create functions return autoreleased objects, which a caller must retain or add to a parent to
 * keep.
 */
#include "CCMenuItem.h"

#include <climits>

#include "CCActionInterval.h"
#include "CCCommon.h"
#include "CCLabelTTF.h"
#include "CCScriptSupport.h"
#include "CCSprite.h"

NS_CC_BEGIN

namespace {
// Each image slot of a sprite item gets its own child tag, but the setters track their images
// through the member pointers, not through these tags.
const int kNormalTag = 0x1;
const int kSelectedTag = 0x2;
const int kDisableTag = 0x3;

// Class-wide defaults, copied into each font item when it is initialised. Changing them later
// affects only items initialised afterwards.
unsigned int s_fontSize = kCCItemSize;
std::string s_fontName = "Marker Felt";
}  // namespace

// CCMenuItem

CCMenuItem::CCMenuItem()
    : m_bSelected(false),
      m_bEnabled(false),
      m_pListener(nullptr),
      m_pfnSelector(nullptr),
      m_nScriptTapHandler(0),
      m_effect("UI001.mp3") {}

// Inside a destructor the virtual call resolves to this class's own version, so an override in a
// subclass does not run here.
CCMenuItem::~CCMenuItem() {
    unregisterScriptTapHandler();
}

CCMenuItem* CCMenuItem::create() {
    return CCMenuItem::create(nullptr, nullptr);
}

CCMenuItem* CCMenuItem::create(CCObject* rec, SEL_MenuHandler selector) {
    CCMenuItem* item = new CCMenuItem();
    item->initWithTarget(rec, selector);
    item->autorelease();
    return item;
}

// The target is stored as a plain pointer without a retain, so it must outlive the item or be
// cleared through setTarget(). The constructor leaves the item disabled; it can be activated only
// after this has run.
bool CCMenuItem::initWithTarget(CCObject* rec, SEL_MenuHandler selector) {
    setAnchorPoint(ccp(0.5f, 0.5f));
    m_pListener = rec;
    m_pfnSelector = selector;
    m_bEnabled = true;
    m_bSelected = false;
    return true;
}

void CCMenuItem::selected() {
    m_bSelected = true;
}
void CCMenuItem::unselected() {
    m_bSelected = false;
}

// An item holds one script handler at a time; registering another replaces it.
void CCMenuItem::registerScriptTapHandler(int nHandler) {
    unregisterScriptTapHandler();
    m_nScriptTapHandler = nHandler;
}

// The handler reference belongs to the script state; the item only forgets it.
void CCMenuItem::unregisterScriptTapHandler() {
    m_nScriptTapHandler = 0;
}

// Runs the native callback first and the script handler second. A disabled item calls neither.
void CCMenuItem::activate() {
    if (!m_bEnabled) {
        return;
    }
    retain();  // the handler may remove this item from the scene
    if (m_pListener && m_pfnSelector) {
        (m_pListener->*m_pfnSelector)(this);
    }
    // Read after the native callback, so a callback that unregisters the handler also prevents the
    // script call.
    if (m_nScriptTapHandler) {
        if (CCScriptEngineProtocol* engine =
                CCScriptEngineManager::sharedManager()->getScriptEngine()) {
            engine->executeMenuItemEvent(this);
        }
    }
    // This may drop the last reference and destroy the item, so no member may be touched after it.
    release();
}

void CCMenuItem::setEnabled(bool enabled) {
    m_bEnabled = enabled;
}
bool CCMenuItem::isEnabled() {
    return m_bEnabled;
}
bool CCMenuItem::isSelected() {
    return m_bSelected;
}

// Computed from position, anchor and unscaled content size. At position (100, 50) with size 80 x
// 40 and anchor (0.5, 0.5) the origin is (60, 30). Scale is ignored, so the rectangle stays the
// same while a label item is zoomed.
CCRect CCMenuItem::rect() {
    return CCRectMake(m_obPosition.x - m_obContentSize.width * m_obAnchorPoint.x,
                      m_obPosition.y - m_obContentSize.height * m_obAnchorPoint.y,
                      m_obContentSize.width, m_obContentSize.height);
}

void CCMenuItem::setTarget(CCObject* rec, SEL_MenuHandler selector) {
    m_pListener = rec;
    m_pfnSelector = selector;
}

// CCMenuItemLabel

CCMenuItemLabel::CCMenuItemLabel()
    : m_tDisabledColor(ccc3(126, 126, 126)),
      m_pLabel(nullptr),
      m_tColorBackup(ccWHITE),
      m_fOriginalScale(1.0f),
      m_bScaleEnabled(true) {}

CCMenuItemLabel::~CCMenuItemLabel() {}

const ccColor3B& CCMenuItemLabel::getDisabledColor() {
    return m_tDisabledColor;
}
// Only stores the colour: a label that is already disabled keeps its present one until the item is
// enabled and disabled again.
void CCMenuItemLabel::setDisabledColor(const ccColor3B& color) {
    m_tDisabledColor = color;
}
CCNode* CCMenuItemLabel::getLabel() {
    return m_pLabel;
}

// The item holds its label (and sprite items their images) only as children: a node that
// already has a parent, this item included, is refused, since the item would keep a pointer
// to a node it does not hold (or remove one it still points at as another image).
static bool refusesParentedNode(CCNode* node) {
    // Null passes this check, because the setters accept it as a request to empty the slot.
    if (node && node->getParent()) {
        CCLog("cocos2d: a menu item cannot take a node that already has a parent");
        return true;
    }
    return false;
}

// Passing the current label again changes nothing. Passing null removes the old label but leaves
// the content size as it was.
void CCMenuItemLabel::setLabel(CCNode* label) {
    if (label == m_pLabel || refusesParentedNode(label)) {
        return;
    }
    if (label) {
        addChild(label);
        // With the anchor at the corner, a label at its default position (0, 0) fills exactly the
        // content area copied from it below.
        label->setAnchorPoint(ccp(0, 0));
        setContentSize(label->getContentSize());
    }
    // Removal gives up the item's hold on the old label, so m_pLabel must be reassigned straight
    // after and not read in between.
    if (m_pLabel && m_pLabel != label) {
        removeChild(m_pLabel, true);
    }
    m_pLabel = label;
}

CCMenuItemLabel* CCMenuItemLabel::create(CCNode* label, CCObject* target,
                                         SEL_MenuHandler selector) {
    CCMenuItemLabel* item = new CCMenuItemLabel();
    item->initWithLabel(label, target, selector);
    item->autorelease();
    return item;
}

CCMenuItemLabel* CCMenuItemLabel::create(CCNode* label) {
    return CCMenuItemLabel::create(label, nullptr, nullptr);
}

// The base init comes first and enables the item, so the first setEnabled(false) saves the label's
// real colour before the white backup could be applied. A null or refused label still gives true
// and leaves an item without a label.
bool CCMenuItemLabel::initWithLabel(CCNode* label, CCObject* target, SEL_MenuHandler selector) {
    CCMenuItem::initWithTarget(target, selector);
    m_fOriginalScale = 1.0f;
    m_tColorBackup = ccWHITE;
    setDisabledColor(ccc3(126, 126, 126));
    setLabel(label);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void CCMenuItemLabel::setString(const char* label) {
    // The cast gives null both for a missing label and for a node that is not a text label; the
    // call then does nothing.
    if (CCLabelProtocol* text = dynamic_cast<CCLabelProtocol*>(m_pLabel)) {
        text->setString(label);
        // New text usually has another width, and the touch rectangle has to follow it.
        setContentSize(m_pLabel->getContentSize());
    }
}

void CCMenuItemLabel::activate() {
    if (m_bEnabled) {
        // Stops every action on the item, not just the zoom, then restores the scale before the
        // callbacks, so a handler sees the item at its resting size.
        stopAllActions();
        setScale(m_fOriginalScale);
        CCMenuItem::activate();
    }
}

void CCMenuItemLabel::selected() {
    if (!m_bEnabled) {
        return;
    }
    CCMenuItem::selected();
    // With a resting scale of 1.0, a second press while the item is at 1.1 would otherwise record
    // 1.1 as the resting scale and zoom to 1.32 instead of 1.2.
    if (getActionByTag(kZoomActionTag)) {
        stopActionByTag(kZoomActionTag);  // a press during the zoom keeps the resting scale
    } else {
        m_fOriginalScale = getScale();
    }
    if (m_bScaleEnabled) {
        CCAction* zoom = CCScaleTo::create(0.1f, m_fOriginalScale * 1.2f);
        zoom->setTag(kZoomActionTag);
        runAction(zoom);
    }
}

void CCMenuItemLabel::unselected() {
    if (!m_bEnabled) {
        return;
    }
    CCMenuItem::unselected();
    // The growing zoom has to end first, or two actions would set the scale at the same time. The
    // way back starts from whatever scale was reached.
    stopActionByTag(kZoomActionTag);
    CCAction* zoom = CCScaleTo::create(0.1f, m_fOriginalScale);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

void CCMenuItemLabel::setEnabled(bool enabled) {
    // Acting only on a change protects the backup: disabling twice would otherwise save the
    // disabled colour as the original, and enabling could not bring the real one back.
    if (m_bEnabled != enabled) {
        CCRGBAProtocol* label = dynamic_cast<CCRGBAProtocol*>(m_pLabel);
        if (label) {
            if (!enabled) {
                m_tColorBackup = label->getColor();
                label->setColor(m_tDisabledColor);
            } else {
                label->setColor(m_tColorBackup);
            }
        }
    }
    CCMenuItem::setEnabled(enabled);
}

// CCMenuItemFont

void CCMenuItemFont::setFontSize(unsigned int s) {
    s_fontSize = s;
}
unsigned int CCMenuItemFont::fontSize() {
    return s_fontSize;
}
void CCMenuItemFont::setFontName(const char* name) {
    // A std::string cannot be built from a null pointer, so null is stored as an empty name.
    s_fontName = name ? name : "";
}
// The returned pointer is valid only until the font name is next changed.
const char* CCMenuItemFont::fontName() {
    return s_fontName.c_str();
}

CCMenuItemFont* CCMenuItemFont::create(const char* value) {
    return CCMenuItemFont::create(value, nullptr, nullptr);
}

CCMenuItemFont* CCMenuItemFont::create(const char* value, CCObject* target,
                                       SEL_MenuHandler selector) {
    CCMenuItemFont* item = new CCMenuItemFont();
    if (item->initWithString(value, target, selector)) {
        item->autorelease();
        return item;
    }
    // A failed item was never autoreleased, so it is deleted directly and the caller gets null.
    delete item;
    return nullptr;
}

bool CCMenuItemFont::initWithString(const char* value, CCObject* target, SEL_MenuHandler selector) {
    if (!value) {
        return false;
    }
    // The item keeps its own copy of the defaults, so setFontSizeObj() and setFontNameObj() can
    // later change one value and rebuild the label with the other.
    m_strFontName = s_fontName;
    m_uFontSize = s_fontSize;
    CCLabelTTF* label =
        CCLabelTTF::create(value, m_strFontName.c_str(), static_cast<float>(m_uFontSize));
    if (!label) {
        return false;
    }
    return initWithLabel(label, target, selector);
}

// Builds a new label with the item's own font and the old text, then lets setLabel() swap them.
// The old label is removed only after its text has been used, and if creation fails it stays in
// place.
void CCMenuItemFont::recreateLabel() {
    CCLabelProtocol* old = dynamic_cast<CCLabelProtocol*>(m_pLabel);
    CCLabelTTF* label = CCLabelTTF::create(old ? old->getString() : "", m_strFontName.c_str(),
                                           static_cast<float>(m_uFontSize));
    if (label) {
        setLabel(label);
    }
}

void CCMenuItemFont::setFontSizeObj(unsigned int s) {
    m_uFontSize = s;
    recreateLabel();
}

unsigned int CCMenuItemFont::fontSizeObj() {
    return m_uFontSize;
}

void CCMenuItemFont::setFontNameObj(const char* name) {
    m_strFontName = name ? name : "";
    recreateLabel();
}

const char* CCMenuItemFont::fontNameObj() {
    return m_strFontName.c_str();
}

// CCMenuItemSprite

CCMenuItemSprite::CCMenuItemSprite()
    : m_pNormalImage(nullptr), m_pSelectedImage(nullptr), m_pDisabledImage(nullptr) {}

CCNode* CCMenuItemSprite::getNormalImage() {
    return m_pNormalImage;
}
CCNode* CCMenuItemSprite::getSelectedImage() {
    return m_pSelectedImage;
}
CCNode* CCMenuItemSprite::getDisabledImage() {
    return m_pDisabledImage;
}

// Only the normal image sets the item's size, so the touch area does not change when another image
// is shown. Null empties the slot and makes the size 0 x 0.
void CCMenuItemSprite::setNormalImage(CCNode* pImage) {
    if (pImage == m_pNormalImage || refusesParentedNode(pImage)) {
        return;
    }
    if (pImage) {
        addChild(pImage, 0, kNormalTag);
        pImage->setAnchorPoint(ccp(0, 0));
    }
    if (m_pNormalImage) {
        removeChild(m_pNormalImage, true);
    }
    m_pNormalImage = pImage;
    setContentSize(m_pNormalImage ? m_pNormalImage->getContentSize() : CCSizeMake(0, 0));
    // A newly added node is visible by default, so visibility has to be worked out again after
    // each swap.
    updateImagesVisibility();
}

void CCMenuItemSprite::setSelectedImage(CCNode* pImage) {
    if (pImage == m_pSelectedImage || refusesParentedNode(pImage)) {
        return;
    }
    if (pImage) {
        addChild(pImage, 0, kSelectedTag);
        pImage->setAnchorPoint(ccp(0, 0));
    }
    if (m_pSelectedImage) {
        removeChild(m_pSelectedImage, true);
    }
    m_pSelectedImage = pImage;
    updateImagesVisibility();
}

// If the item is already disabled, the new image shows at once through updateImagesVisibility().
void CCMenuItemSprite::setDisabledImage(CCNode* pImage) {
    if (pImage == m_pDisabledImage || refusesParentedNode(pImage)) {
        return;
    }
    if (pImage) {
        addChild(pImage, 0, kDisableTag);
        pImage->setAnchorPoint(ccp(0, 0));
    }
    if (m_pDisabledImage) {
        removeChild(m_pDisabledImage, true);
    }
    m_pDisabledImage = pImage;
    updateImagesVisibility();
}

CCMenuItemSprite* CCMenuItemSprite::create(CCNode* normalSprite, CCNode* selectedSprite,
                                           CCNode* disabledSprite) {
    return CCMenuItemSprite::create(normalSprite, selectedSprite, disabledSprite, nullptr, nullptr);
}

CCMenuItemSprite* CCMenuItemSprite::create(CCNode* normalSprite, CCNode* selectedSprite,
                                           CCObject* target, SEL_MenuHandler selector) {
    return CCMenuItemSprite::create(normalSprite, selectedSprite, nullptr, target, selector);
}

CCMenuItemSprite* CCMenuItemSprite::create(CCNode* normalSprite, CCNode* selectedSprite,
                                           CCNode* disabledSprite, CCObject* target,
                                           SEL_MenuHandler selector) {
    CCMenuItemSprite* item = new CCMenuItemSprite();
    item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, target, selector);
    item->autorelease();
    return item;
}

bool CCMenuItemSprite::initWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite,
                                            CCNode* disabledSprite, CCObject* target,
                                            SEL_MenuHandler selector) {
    // Must come before the image setters: it enables the item, and updateImagesVisibility() reads
    // that flag to decide which image to show.
    CCMenuItem::initWithTarget(target, selector);
    setNormalImage(normalSprite);
    // If the same node is passed for two slots, the first setter takes it and the later one
    // refuses it, since it now has a parent; the later slot then stays empty.
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    if (m_pNormalImage) {
        setContentSize(m_pNormalImage->getContentSize());
    }
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void CCMenuItemSprite::selected() {
    CCMenuItem::selected();
    if (!m_pNormalImage) {
        return;
    }
    if (m_pDisabledImage) {
        m_pDisabledImage->setVisible(false);
    }
    // Without a selected image the normal one stays visible, so a press never leaves the item
    // blank.
    if (m_pSelectedImage) {
        m_pNormalImage->setVisible(false);
        m_pSelectedImage->setVisible(true);
    } else {
        m_pNormalImage->setVisible(true);
    }
}

void CCMenuItemSprite::unselected() {
    CCMenuItem::unselected();
    if (!m_pNormalImage) {
        return;
    }
    m_pNormalImage->setVisible(true);
    if (m_pSelectedImage) {
        m_pSelectedImage->setVisible(false);
    }
    if (m_pDisabledImage) {
        m_pDisabledImage->setVisible(false);
    }
}

void CCMenuItemSprite::setEnabled(bool bEnabled) {
    if (m_bEnabled != bEnabled) {
        // The base call updates m_bEnabled, which updateImagesVisibility() reads, so it has to
        // come first.
        CCMenuItem::setEnabled(bEnabled);
        updateImagesVisibility();
    }
}

// Looks only at m_bEnabled, not at m_bSelected; the pressed look comes from selected() and
// unselected() alone.
void CCMenuItemSprite::updateImagesVisibility() {
    if (m_bEnabled) {
        if (m_pNormalImage)
            m_pNormalImage->setVisible(true);
        if (m_pSelectedImage)
            m_pSelectedImage->setVisible(false);
        if (m_pDisabledImage)
            m_pDisabledImage->setVisible(false);
    } else if (m_pDisabledImage) {
        if (m_pNormalImage)
            m_pNormalImage->setVisible(false);
        if (m_pSelectedImage)
            m_pSelectedImage->setVisible(false);
        m_pDisabledImage->setVisible(true);
    } else {
        // Without a disabled image the item falls back to the normal one and looks the same as
        // when enabled.
        if (m_pNormalImage)
            m_pNormalImage->setVisible(true);
        if (m_pSelectedImage)
            m_pSelectedImage->setVisible(false);
    }
}

// CCMenuItemImage

CCMenuItemImage* CCMenuItemImage::create() {
    CCMenuItemImage* item = new CCMenuItemImage();
    if (item->init()) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

// Gives an item with no images and no target, to be filled in later through the image or sprite
// frame setters.
bool CCMenuItemImage::init() {
    return initWithNormalImage(nullptr, nullptr, nullptr, nullptr, nullptr);
}

CCMenuItemImage* CCMenuItemImage::create(const char* normalImage, const char* selectedImage) {
    return CCMenuItemImage::create(normalImage, selectedImage, nullptr, nullptr, nullptr);
}

CCMenuItemImage* CCMenuItemImage::create(const char* normalImage, const char* selectedImage,
                                         const char* disabledImage) {
    return CCMenuItemImage::create(normalImage, selectedImage, disabledImage, nullptr, nullptr);
}

CCMenuItemImage* CCMenuItemImage::create(const char* normalImage, const char* selectedImage,
                                         CCObject* target, SEL_MenuHandler selector) {
    return CCMenuItemImage::create(normalImage, selectedImage, nullptr, target, selector);
}

CCMenuItemImage* CCMenuItemImage::create(const char* normalImage, const char* selectedImage,
                                         const char* disabledImage, CCObject* target,
                                         SEL_MenuHandler selector) {
    CCMenuItemImage* item = new CCMenuItemImage();
    if (item->initWithNormalImage(normalImage, selectedImage, disabledImage, target, selector)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool CCMenuItemImage::initWithNormalImage(const char* normalImage, const char* selectedImage,
                                          const char* disabledImage, CCObject* target,
                                          SEL_MenuHandler selector) {
    // A null path, or a file from which no sprite can be made, leaves that slot empty; the init
    // still gives true.
    CCNode* normal = normalImage ? CCSprite::create(normalImage) : nullptr;
    CCNode* selected = selectedImage ? CCSprite::create(selectedImage) : nullptr;
    CCNode* disabled = disabledImage ? CCSprite::create(disabledImage) : nullptr;
    return initWithNormalSprite(normal, selected, disabled, target, selector);
}

// The frame is wrapped in a fresh sprite, which has no parent and so passes the setter's parent
// check.
void CCMenuItemImage::setNormalSpriteFrame(CCSpriteFrame* frame) {
    setNormalImage(CCSprite::createWithSpriteFrame(frame));
}

void CCMenuItemImage::setSelectedSpriteFrame(CCSpriteFrame* frame) {
    setSelectedImage(CCSprite::createWithSpriteFrame(frame));
}

void CCMenuItemImage::setDisabledSpriteFrame(CCSpriteFrame* frame) {
    setDisabledImage(CCSprite::createWithSpriteFrame(frame));
}

// CCMenuItemToggle

CCMenuItemToggle::CCMenuItemToggle() : m_uSelectedIndex(0), m_pSubItems(nullptr) {}

CCMenuItemToggle::~CCMenuItemToggle() {
    // The array is still null if no init function ran, hence the null-checking release.
    CC_SAFE_RELEASE(m_pSubItems);
}

CCArray* CCMenuItemToggle::getSubItems() {
    return m_pSubItems;
}

// The scripts may hand over nil (the toggle then keeps an empty list) or an array holding
// other objects: those are skipped wherever an item is looked up.
void CCMenuItemToggle::setSubItems(CCArray* items) {
    if (!items)
        items = CCArray::create();
    // Retaining before releasing keeps the array alive when the one already held is passed in
    // again.
    CC_SAFE_RETAIN(items);
    CC_SAFE_RELEASE(m_pSubItems);
    m_pSubItems = items;
}

// Gives null for an index past the end, which includes the UINT_MAX used for "nothing chosen", and
// for an entry that is not a menu item.
CCMenuItem* CCMenuItemToggle::subItemAt(unsigned int index) {
    if (!m_pSubItems || index >= m_pSubItems->count())
        return nullptr;
    return dynamic_cast<CCMenuItem*>(m_pSubItems->objectAtIndex(index));
}

CCMenuItemToggle* CCMenuItemToggle::createWithTarget(CCObject* target, SEL_MenuHandler selector,
                                                     CCArray* menuItems) {
    CCMenuItemToggle* toggle = new CCMenuItemToggle();
    toggle->CCMenuItem::initWithTarget(target, selector);
    // The toggle fills an array of its own, so later changes to menuItems do not reach it, and
    // entries that are not menu items are left out.
    toggle->m_pSubItems = CCArray::create();
    toggle->m_pSubItems->retain();
    if (menuItems) {
        CCObject* obj = nullptr;
        CCARRAY_FOREACH(menuItems, obj) {
            if (CCMenuItem* item = dynamic_cast<CCMenuItem*>(obj)) {
                toggle->m_pSubItems->addObject(item);
            }
        }
    }
    // setSelectedIndex() ignores an index equal to the current one, so the value is first set to
    // one no entry can have. With an empty list it stays UINT_MAX and nothing is shown.
    toggle->m_uSelectedIndex = UINT_MAX;
    toggle->setSelectedIndex(0);
    toggle->autorelease();
    return toggle;
}

CCMenuItemToggle* CCMenuItemToggle::create() {
    CCMenuItemToggle* toggle = new CCMenuItemToggle();
    toggle->initWithItem(nullptr);
    toggle->autorelease();
    return toggle;
}

CCMenuItemToggle* CCMenuItemToggle::create(CCMenuItem* item) {
    CCMenuItemToggle* toggle = new CCMenuItemToggle();
    toggle->initWithItem(item);
    toggle->autorelease();
    return toggle;
}

// A null item gives an empty toggle, and the first addSubItem() then fills it. No target is set
// here; setTarget() supplies one.
bool CCMenuItemToggle::initWithItem(CCMenuItem* item) {
    CCMenuItem::initWithTarget(nullptr, nullptr);
    setSubItems(CCArray::create());
    if (item) {
        m_pSubItems->addObject(item);
    }
    m_uSelectedIndex = UINT_MAX;
    setSelectedIndex(0);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void CCMenuItemToggle::addSubItem(CCMenuItem* item) {
    if (item && m_pSubItems) {
        m_pSubItems->addObject(item);
        // The first item added to an empty list becomes the shown one at once; later ones wait for
        // their turn in the cycle.
        if (m_pSubItems->count() == 1) {
            m_uSelectedIndex = UINT_MAX;
            setSelectedIndex(0);
        }
    }
}

unsigned int CCMenuItemToggle::getSelectedIndex() {
    return m_uSelectedIndex;
}

// Swaps the shown child and takes over its size. An index without a menu item, or the current
// index, leaves the toggle unchanged.
void CCMenuItemToggle::setSelectedIndex(unsigned int index) {
    CCMenuItem* item = subItemAt(index);
    if (!item || index == m_uSelectedIndex) {
        return;
    }
    m_uSelectedIndex = index;
    if (CCNode* current = getChildByTag(static_cast<int>(kCurrentItem))) {
        // No cleanup, because the sub-item may be shown again later; the list's reference keeps it
        // alive while it has no parent.
        current->removeFromParentAndCleanup(false);
    }
    addChild(item, 0, static_cast<int>(kCurrentItem));
    CCSize s = item->getContentSize();
    setContentSize(s);
    // Sub-items are anchored at their centre by default, so half the size puts them flush with the
    // toggle: a 60 x 30 item goes to (30, 15) and covers 0 to 60 by 0 to 30.
    item->setPosition(ccp(s.width / 2, s.height / 2));
}

CCMenuItem* CCMenuItemToggle::selectedItem() {
    return subItemAt(m_uSelectedIndex);
}

void CCMenuItemToggle::selected() {
    CCMenuItem::selected();
    // The toggle is what the menu presses, so it passes the state on for the shown sub-item to
    // display its own pressed look.
    if (CCMenuItem* item = selectedItem()) {
        item->selected();
    }
}

void CCMenuItemToggle::unselected() {
    CCMenuItem::unselected();
    if (CCMenuItem* item = selectedItem()) {
        item->unselected();
    }
}

void CCMenuItemToggle::activate() {
    if (m_bEnabled && m_pSubItems && m_pSubItems->count() > 0) {
        // Advances before the callbacks run, so a handler reads the new index. Three items go 0,
        // 1, 2, 0. The count check above prevents a modulo by zero, and UINT_MAX + 1 wraps to 0.
        setSelectedIndex((m_uSelectedIndex + 1) % m_pSubItems->count());
    }
    CCMenuItem::activate();
}

void CCMenuItemToggle::setEnabled(bool enabled) {
    if (m_bEnabled != enabled) {
        CCMenuItem::setEnabled(enabled);
        CCObject* obj = nullptr;
        // Hidden sub-items are updated too, so one shown later already has the right state and
        // look.
        CCARRAY_FOREACH(m_pSubItems, obj) {
            if (CCMenuItem* item = dynamic_cast<CCMenuItem*>(obj))
                item->setEnabled(enabled);
        }
    }
}

NS_CC_END
