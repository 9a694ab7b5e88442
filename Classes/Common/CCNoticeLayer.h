// The notice feed: messages shown over the running scene that drift upward 24 points for every
// new one, stay 3 seconds, fade out over 1 second and remove themselves. The layer lives in the
// running scene under tag 119891004; `messageCount` only grows, and so does the layer's drift.
#ifndef __CC_NOTICE_LAYER_H__
#define __CC_NOTICE_LAYER_H__

#include <string>

#include "CCLayer.h"
#include "CCMenu.h"
#include "ccTypes.h"

class CCNoticeLayer : public cocos2d::CCLayer {
public:
    static const int kLayerTag = 119891004;
    static const int kLineSpacing = 24;

    // A notice layer, not attached; `flag` true holds a MyMenuNotPass, else a plain menu.
    explicit CCNoticeLayer(bool flag = false);

    // The notice layer of the running scene, created there with z-order `z` (119891004 when 0)
    // and `flag` when missing; one present is returned as it is. Null without a scene.
    static CCNoticeLayer* sharedNoticeLayer(int z = 0, bool flag = false);

    void showMsgCont(const char* text, const char* color, float x, float y);
    // The localized text of `key` with every "{0}" removed.
    void showMsg(const char* key, const char* color, float x, float y);
    // The key's text, the amount and the text of "sysset.notice.text11", joined, in 0xf0f000.
    void showCostMsg(const char* key, int amount, float x, float y);
    void callback_label(cocos2d::CCNode* node);

    // The notice colour format: the first two characters are dropped whatever they are, the
    // rest must be six hexadecimal digits. False (and `out` untouched) otherwise.
    static bool parseNoticeColor(const char* text, cocos2d::ccColor3B* out);
    // The script form: the colour as 0xRRGGBB, or `fallback` when the text does not parse.
    static int getColorCCC3(const char* text, int fallback);

    int getMessageCount() const { return messageCount; }
    cocos2d::CCMenu* getMenu() const { return menu; }

protected:
    int messageCount;
    cocos2d::CCMenu* menu;
};

#endif
