// Menu items: a node that a CCMenu selects while a finger is on it and activates when the
// finger lifts on it. Activation calls the native target/selector and the script tap handler.
// Every item carries the name of its click sound (default "UI001.mp3", empty = silent) that the
// menu plays from "Sound/" when a touch begins on the item.
#ifndef __CCMENU_ITEM_H__
#define __CCMENU_ITEM_H__

#include <string>

#include "CCNode.h"
#include "CCProtocols.h"

NS_CC_BEGIN

class CCLabelTTF;
class CCSpriteFrame;

#define kCCItemSize 32

// Tag of the zoom action of label items while pressed.
static const unsigned int kZoomActionTag = 0xc0c05002;
// Tag of the shown sub-item of a toggle item.
static const unsigned int kCurrentItem = 0xc0c05001;

class CCMenuItem : public CCNodeRGBA {
public:
    CCMenuItem();
    virtual ~CCMenuItem();

    static CCMenuItem* create();
    static CCMenuItem* create(CCObject* rec, SEL_MenuHandler selector);
    bool initWithTarget(CCObject* rec, SEL_MenuHandler selector);

    // The item's rectangle in its parent's space.
    CCRect rect();
    virtual void activate();
    virtual void selected();
    virtual void unselected();

    virtual void registerScriptTapHandler(int nHandler);
    virtual void unregisterScriptTapHandler(void);
    int getScriptTapHandler() { return m_nScriptTapHandler; }

    virtual bool isEnabled();
    virtual void setEnabled(bool value);
    virtual bool isSelected();

    void setTarget(CCObject* rec, SEL_MenuHandler selector);

    // The click sound, a file name under "Sound/".
    void setEffect(const char* effect) { m_effect = effect ? effect : ""; }
    std::string getEffect() const { return m_effect; }

protected:
    bool m_bSelected;
    bool m_bEnabled;
    CCObject* m_pListener;
    SEL_MenuHandler m_pfnSelector;
    int m_nScriptTapHandler;
    std::string m_effect;
};

// An item showing a label (any node; a CCLabelProtocol for setString). While pressed the item
// zooms to 1.2 times its resting scale unless setScaleEnabled(false).
class CCMenuItemLabel : public CCMenuItem {
public:
    CCMenuItemLabel();
    virtual ~CCMenuItemLabel();

    static CCMenuItemLabel* create(CCNode* label, CCObject* target, SEL_MenuHandler selector);
    static CCMenuItemLabel* create(CCNode* label);
    bool initWithLabel(CCNode* label, CCObject* target, SEL_MenuHandler selector);

    void setString(const char* label);

    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual void setEnabled(bool enabled);

    virtual const ccColor3B& getDisabledColor();
    virtual void setDisabledColor(const ccColor3B& color);
    virtual CCNode* getLabel();
    virtual void setLabel(CCNode* label);

    void setScaleEnabled(bool enabled) { m_bScaleEnabled = enabled; }
    bool isScaleEnabled() const { return m_bScaleEnabled; }

protected:
    ccColor3B m_tDisabledColor;
    CCNode* m_pLabel;
    ccColor3B m_tColorBackup;
    float m_fOriginalScale;
    bool m_bScaleEnabled;
};

// A label item with a CCLabelTTF in the class-wide font name and size.
class CCMenuItemFont : public CCMenuItemLabel {
public:
    CCMenuItemFont() : m_uFontSize(0), m_strFontName("") {}
    static void setFontSize(unsigned int s);
    static unsigned int fontSize();
    static void setFontName(const char* name);
    static const char* fontName();

    static CCMenuItemFont* create(const char* value);
    static CCMenuItemFont* create(const char* value, CCObject* target, SEL_MenuHandler selector);
    bool initWithString(const char* value, CCObject* target, SEL_MenuHandler selector);

    void setFontSizeObj(unsigned int s);
    unsigned int fontSizeObj();
    void setFontNameObj(const char* name);
    const char* fontNameObj();

protected:
    void recreateLabel();
    unsigned int m_uFontSize;
    std::string m_strFontName;
};

// An item showing one of up to three nodes: normal, selected (while pressed), disabled.
class CCMenuItemSprite : public CCMenuItem {
public:
    CCMenuItemSprite();

    static CCMenuItemSprite* create(CCNode* normalSprite, CCNode* selectedSprite,
                                    CCNode* disabledSprite = nullptr);
    static CCMenuItemSprite* create(CCNode* normalSprite, CCNode* selectedSprite, CCObject* target,
                                    SEL_MenuHandler selector);
    static CCMenuItemSprite* create(CCNode* normalSprite, CCNode* selectedSprite,
                                    CCNode* disabledSprite, CCObject* target,
                                    SEL_MenuHandler selector);
    bool initWithNormalSprite(CCNode* normalSprite, CCNode* selectedSprite, CCNode* disabledSprite,
                              CCObject* target, SEL_MenuHandler selector);

    virtual void selected();
    virtual void unselected();
    virtual void setEnabled(bool bEnabled);

    virtual CCNode* getNormalImage();
    virtual void setNormalImage(CCNode* pImage);
    virtual CCNode* getSelectedImage();
    virtual void setSelectedImage(CCNode* pImage);
    virtual CCNode* getDisabledImage();
    virtual void setDisabledImage(CCNode* pImage);

protected:
    virtual void updateImagesVisibility();
    CCNode* m_pNormalImage;
    CCNode* m_pSelectedImage;
    CCNode* m_pDisabledImage;
};

// A sprite item made from image files.
class CCMenuItemImage : public CCMenuItemSprite {
public:
    static CCMenuItemImage* create();
    static CCMenuItemImage* create(const char* normalImage, const char* selectedImage);
    static CCMenuItemImage* create(const char* normalImage, const char* selectedImage,
                                   const char* disabledImage);
    static CCMenuItemImage* create(const char* normalImage, const char* selectedImage,
                                   CCObject* target, SEL_MenuHandler selector);
    static CCMenuItemImage* create(const char* normalImage, const char* selectedImage,
                                   const char* disabledImage, CCObject* target,
                                   SEL_MenuHandler selector);
    bool init();
    bool initWithNormalImage(const char* normalImage, const char* selectedImage,
                             const char* disabledImage, CCObject* target, SEL_MenuHandler selector);

    void setNormalSpriteFrame(CCSpriteFrame* frame);
    void setSelectedSpriteFrame(CCSpriteFrame* frame);
    void setDisabledSpriteFrame(CCSpriteFrame* frame);
};

// An item that cycles through sub-items on each activation.
class CCMenuItemToggle : public CCMenuItem {
public:
    CCMenuItemToggle();
    virtual ~CCMenuItemToggle();

    static CCMenuItemToggle* createWithTarget(CCObject* target, SEL_MenuHandler selector,
                                              CCArray* menuItems);
    static CCMenuItemToggle* create();
    static CCMenuItemToggle* create(CCMenuItem* item);
    bool initWithItem(CCMenuItem* item);
    void addSubItem(CCMenuItem* item);

    CCMenuItem* selectedItem();
    virtual unsigned int getSelectedIndex();
    virtual void setSelectedIndex(unsigned int index);
    virtual CCArray* getSubItems();
    virtual void setSubItems(CCArray* items);

    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual void setEnabled(bool var);

protected:
    CCMenuItem* subItemAt(unsigned int index);
    unsigned int m_uSelectedIndex;
    CCArray* m_pSubItems;
};

NS_CC_END

#endif
