/*
 * Builds a menu item whose label is a CCLabelAtlas. Both create overloads end in initWithString,
 * which makes the label and hands it to initWithLabel; the shorter overload passes a null target
 * and selector.
 */
#include "CCMenuItemAtlasFont.h"

#include "CCLabelAtlas.h"

NS_CC_BEGIN

CCMenuItemAtlasFont* CCMenuItemAtlasFont::create(const char* value, const char* charMapFile,
                                                 int itemWidth, int itemHeight, char startCharMap) {
    return create(value, charMapFile, itemWidth, itemHeight, startCharMap, nullptr, nullptr);
}

CCMenuItemAtlasFont* CCMenuItemAtlasFont::create(const char* value, const char* charMapFile,
                                                 int itemWidth, int itemHeight, char startCharMap,
                                                 CCObject* target, SEL_MenuHandler selector) {
    CCMenuItemAtlasFont* p = new CCMenuItemAtlasFont();
    if (p->initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, target,
                          selector)) {
        p->autorelease();
        return p;
    }
    // A failed p has not been autoreleased, so nothing else would free it.
    delete p;
    return nullptr;
}

bool CCMenuItemAtlasFont::initWithString(const char* value, const char* charMapFile, int itemWidth,
                                         int itemHeight, char startCharMap, CCObject* target,
                                         SEL_MenuHandler selector) {
    // The sizes are cast to unsigned below, where -1 would become 4294967295, so zero and negative
    // values are refused before the label is made.
    if (itemWidth <= 0 || itemHeight <= 0)
        return false;
    CCLabelAtlas* label =
        CCLabelAtlas::create(value, charMapFile, (unsigned int)itemWidth, (unsigned int)itemHeight,
                             (unsigned char)startCharMap);
    return label && initWithLabel(label, target, selector);
}

NS_CC_END
