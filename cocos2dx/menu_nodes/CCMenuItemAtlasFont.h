// A label item showing a CCLabelAtlas (score digits, map-drawn buttons).
#ifndef __CC_MENU_ITEM_ATLAS_FONT_H__
#define __CC_MENU_ITEM_ATLAS_FONT_H__

#include "CCMenuItem.h"

NS_CC_BEGIN

class CCMenuItemAtlasFont : public CCMenuItemLabel {
public:
    // Null when the character map cannot be made (see CCLabelAtlas::create).
    static CCMenuItemAtlasFont* create(const char* value, const char* charMapFile, int itemWidth,
                                       int itemHeight, char startCharMap);
    static CCMenuItemAtlasFont* create(const char* value, const char* charMapFile, int itemWidth,
                                       int itemHeight, char startCharMap, CCObject* target,
                                       SEL_MenuHandler selector);
    bool initWithString(const char* value, const char* charMapFile, int itemWidth, int itemHeight,
                        char startCharMap, CCObject* target, SEL_MenuHandler selector);
};

NS_CC_END

#endif
