// Short-lived texts over the running scene: moving banners (one at a time, the newest wins), a
// fading scene banner, a wrapped centred label, floating labels and rows of coloured labels
// that stack 26 points apart. The layer lives in the running scene under tag and z-order
// 2000000; everything it shows removes itself when its actions end.
#ifndef __CC_TOAST_H__
#define __CC_TOAST_H__

#include <string>

#include "CCArray.h"
#include "CCLayer.h"
#include "CCSprite.h"
#include "ccTypes.h"

class CCToast : public cocos2d::CCLayer {
public:
    static const int kLayerTag = 2000000;
    static const int kBannerTag = 2000001;
    static const int kLineSpacing = 26;

    CCToast();

    // The toast layer of the running scene, created there when missing (null without a scene).
    static CCToast* getInstance();

    void html(const char* text);
    void toast(const char* text);
    void colorToast(cocos2d::CCArray* texts, cocos2d::CCArray* colors);
    void goldToast(int amount);
    void sceneToast(const char* text);
    void htmlLabel(const char* text);

    void labelToast(const char* text);
    void labelToast(const char* text, const char* color);
    void labelToast(const char* text, const char* color, float x, float y);
    void labelToast(cocos2d::CCArray* texts, cocos2d::CCArray* colors);
    void labelToast(cocos2d::CCArray* texts, cocos2d::CCArray* colors, float x, float y);
    void greenLabel(const char* text);
    void redLabel(const char* text);

    // "#rrggbb" or "0xrrggbb" (hexadecimal digits in either case). False, and `out` untouched,
    // for an empty text, another prefix, another length or a character that is no hex digit.
    static bool parseColor(const char* text, cocos2d::ccColor3B* out);

private:
    void removeBanner();
    cocos2d::CCSprite* addBanner(const char* image);
    void runBanner(cocos2d::CCSprite* banner);
    void bannerRow(cocos2d::CCArray* labels);
    void restack(float x, float y, bool spritesToo);
};

namespace Quill {

// Six hexadecimal digits (either case) as red, green, blue; false for any other text.
bool parseHexColor(const std::string& six, cocos2d::ccColor3B* out);

}  // namespace Quill

#endif
