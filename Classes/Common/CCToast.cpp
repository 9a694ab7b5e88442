/*
 * Shows short texts on a layer that getInstance finds or creates in the running scene. Banner
 * texts become labels on a sprite from addBanner, which then moves (runBanner) or fades
 * (sceneToast); all banners share one tag, so a new one removes the one before it. Floating labels
 * and rows are added straight to the layer and then spaced by restack, which reads the child order
 * as age. Each sequence of actions ends in removal(), so no timer or list of entries is kept.
 */
#include "CCToast.h"

#include <string>

#include "CCActionEase.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCDirector.h"
#include "CCLabelTTF.h"
#include "CCLocalizedString.h"
#include "CCScene.h"
#include "CCSprite.h"
#include "CCString.h"
#include "CCCommon.h"

using namespace cocos2d;

namespace {

const char* const kBannerImage = "a/na098_1.png";
const char* const kSceneImage = "a/na099.png";
const ccColor3B kCyan = {54, 255, 217};
const ccColor3B kGold = {255, 154, 54};
const ccColor3B kBlack = {0, 0, 0};

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A banner image the bundle lacks still shows its text: an empty sprite of a banner's size.
CCSprite* bannerSprite(const char* image) {
    if (CCSprite* sprite = CCSprite::create(image))
        return sprite;
    CCLog("CCToast: %s is missing, the banner shows its text only", image);
    CCSprite* sprite = CCSprite::create();
    sprite->setContentSize(CCSizeMake(480, 64));
    return sprite;
}

// A null or short colour list, an item that is no string and a text that does not parse all give
// black; the last case relies on parseColor leaving its output untouched on failure.
ccColor3B colorOrBlack(CCArray* colors, unsigned int i) {
    ccColor3B color = kBlack;
    CCString* text =
        colors && i < colors->count() ? dynamic_cast<CCString*>(colors->objectAtIndex(i)) : nullptr;
    if (text)
        CCToast::parseColor(text->getCString(), &color);
    return color;
}

// The caller keeps i below the count. An item that is no string becomes an empty label, so later
// texts still meet the colours of their own index.
const char* textAt(CCArray* texts, unsigned int i) {
    CCString* text = dynamic_cast<CCString*>(texts->objectAtIndex(i));
    return text ? text->getCString() : "";
}

CCFiniteTimeAction* removal() {
    return CCRemoveSelf::create(true);
}

}  // namespace

namespace Quill {

// All six digits are checked before the output is written, so a failure never leaves half a
// colour. "ff9a36" gives 15*16+15 = 255, 9*16+10 = 154 and 3*16+6 = 54.
bool parseHexColor(const std::string& hex, ccColor3B* out) {
    if (hex.size() != 6)
        return false;
    int v[6];
    for (int i = 0; i < 6; ++i) {
        v[i] = hexDigit(hex[i]);
        if (v[i] < 0)
            return false;
    }
    *out = ccc3(static_cast<GLubyte>(v[0] * 16 + v[1]), static_cast<GLubyte>(v[2] * 16 + v[3]),
                static_cast<GLubyte>(v[4] * 16 + v[5]));
    return true;
}

}  // namespace Quill

CCToast::CCToast() {
    setAnchorPoint(ccp(0, 0));
}

bool CCToast::parseColor(const char* text, ccColor3B* out) {
    std::string s = text ? text : "";
    if (s.empty())
        return false;
    if (s[0] == '#')
        return Quill::parseHexColor(s.substr(1), out);
    if (s.compare(0, 2, "0x") == 0)
        return Quill::parseHexColor(s.substr(2), out);
    return false;
}

CCToast* CCToast::getInstance() {
    CCScene* scene = CCDirector::sharedDirector()->getRunningScene();
    if (!scene) {
        CCLog("CCToast: no running scene");
        return nullptr;
    }
    CCNode* present = scene->getChildByTag(kLayerTag);
    if (CCToast* toast = dynamic_cast<CCToast*>(present))
        return toast;
    if (present)
        present->removeFromParentAndCleanup(true);
    CCToast* toast = new CCToast();
    // The scene's reference is the one that keeps the layer, so the layer goes away with its scene
    // and the next scene gets its own.
    toast->autorelease();
    toast->setTag(kLayerTag);
    scene->addChild(toast, kLayerTag);
    return toast;
}

void CCToast::removeBanner() {
    if (CCNode* banner = getChildByTag(kBannerTag)) {
        banner->stopAllActions();
        banner->removeFromParentAndCleanup(true);
    }
}

CCSprite* CCToast::addBanner(const char* image) {
    removeBanner();
    CCSize win = CCDirector::sharedDirector()->getWinSize();
    CCSprite* banner = bannerSprite(image);
    banner->setTag(kBannerTag);
    banner->setAnchorPoint(ccp(0.5f, 0.5f));
    banner->setPosition(ccp(win.width / 2, win.height / 2));
    addChild(banner);
    return banner;
}

void CCToast::runBanner(CCSprite* banner) {
    CCSize win = CCDirector::sharedDirector()->getWinSize();
    float top = 0.75f * win.height;
    // In a window 640 high the banner glides from 320 to 480, rests a second, rises to 560 and is
    // removed, 1.8 seconds in all. The ease-out rate of 1 leaves the last move at an even speed.
    banner->runAction(CCSequence::create(
        CCEaseIn::create(CCMoveTo::create(0.5f, ccp(win.width / 2, top)), 2),
        CCDelayTime::create(1),
        CCEaseOut::create(CCMoveTo::create(0.3f, ccp(win.width / 2, top + 80)), 1), removal(),
        nullptr));
}

// Labels laid out left to right, the row centred in a new moving banner.
void CCToast::bannerRow(CCArray* labels) {
    CCSprite* banner = addBanner(kBannerImage);
    CCSize size = banner->getContentSize();
    float total = 0;
    for (unsigned int i = 0; i < labels->count(); ++i)
        total += static_cast<CCNode*>(labels->objectAtIndex(i))->getContentSize().width;
    // A 480-wide banner with labels of 100, 60 and 40 starts at (480 - 200) / 2 = 140 and puts
    // them at 140, 240 and 300. A row wider than the banner starts at a negative x and overhangs
    // both sides equally.
    float x = (size.width - total) / 2;
    for (unsigned int i = 0; i < labels->count(); ++i) {
        CCNode* label = static_cast<CCNode*>(labels->objectAtIndex(i));
        label->setAnchorPoint(ccp(0, 0.5f));
        label->setPosition(ccp(x, size.height / 2));
        x += label->getContentSize().width;
        banner->addChild(label);
    }
    runBanner(banner);
}

void CCToast::html(const char* text) {
    CCSprite* banner = addBanner(kBannerImage);
    CCSize size = banner->getContentSize();
    CCLabelTTF* label = CCLabelTTF::create(text ? text : "", "HelveticaNeue-Bold", 24);
    label->setPosition(ccp(size.width / 2, size.height / 2));
    banner->addChild(label);
    runBanner(banner);
}

void CCToast::toast(const char* text) {
    CCLabelTTF* label = CCLabelTTF::create(text ? text : "", "ArialRoundedMTBold", 24);
    label->setColor(kCyan);
    bannerRow(CCArray::create(label, nullptr));
}

// Text and colour pair up by index. With null or empty texts an empty banner still runs and
// replaces the present one.
void CCToast::colorToast(CCArray* texts, CCArray* colors) {
    CCArray* labels = CCArray::create();
    for (unsigned int i = 0; texts && i < texts->count(); ++i) {
        CCLabelTTF* label = CCLabelTTF::create(textAt(texts, i), "HelveticaNeue-Bold", 24);
        label->setColor(colorOrBlack(colors, i));
        labels->addObject(label);
    }
    bannerRow(labels);
}

void CCToast::goldToast(int amount) {
    CCLabelTTF* cost =
        CCLabelTTF::create(CCLocalizedString("custom.label.cost").c_str(), "ArialHebrew", 24);
    CCLabelTTF* number = CCLabelTTF::create(std::to_string(amount).c_str(), "ArialHebrew", 24);
    number->setColor(kGold);
    CCLabelTTF* gold =
        CCLabelTTF::create(CCLocalizedString("common.label.gold").c_str(), "ArialHebrew", 24);
    bannerRow(CCArray::create(cost, number, gold, nullptr));
}

void CCToast::sceneToast(const char* text) {
    CCSprite* banner = addBanner(kSceneImage);
    banner->setOpacity(0);
    CCSize size = banner->getContentSize();
    CCLabelTTF* label = CCLabelTTF::create(text ? text : "", "ArialRoundedMTBold", 24);
    label->setOpacity(0);
    label->setColor(kCyan);
    label->setAnchorPoint(ccp(0.5f, 0.5f));
    label->setPosition(ccp(size.width / 2, size.height / 2));
    banner->addChild(label);
    CCFiniteTimeAction* fade = CCSequence::create(CCFadeIn::create(0.8f), CCDelayTime::create(1),
                                                  CCFadeOut::create(0.8f), removal(), nullptr);
    banner->runAction(static_cast<CCAction*>(fade));
    // An action runs on one target, so the label needs its own copy, and copy() returns an owned
    // reference that autorelease hands back. The label fades by itself because the banner's
    // opacity does not reach its children.
    label->runAction(static_cast<CCAction*>(fade->copy()->autorelease()));
}

void CCToast::htmlLabel(const char* text) {
    CCSize win = CCDirector::sharedDirector()->getWinSize();
    CCLabelTTF* label = CCLabelTTF::create(text ? text : "", "HelveticaNeue-Bold", 24);
    label->setDimensions(CCSizeMake(400, 0));
    label->setHorizontalAlignment(kCCTextAlignmentCenter);
    label->setPosition(ccp(win.width / 2, win.height / 2));
    addChild(label);
    label->runAction(
        CCSequence::create(CCDelayTime::create(1), CCFadeOut::create(1), removal(), nullptr));
}

void CCToast::labelToast(const char* text) {
    labelToast(text, "0xffffcc");
}

void CCToast::labelToast(const char* text, const char* color) {
    CCSize win = CCDirector::sharedDirector()->getWinSize();
    labelToast(text, color, win.width / 2, win.height / 2);
}

void CCToast::greenLabel(const char* text) {
    labelToast(text, "0x00ff00");
}

void CCToast::redLabel(const char* text) {
    labelToast(text, "0xff0000");
}

// A null or empty colour leaves the label's default, while a colour text that does not parse turns
// it black.
void CCToast::labelToast(const char* text, const char* color, float x, float y) {
    CCLabelTTF* label = CCLabelTTF::create("", "HelveticaNeue-Bold", 24);
    label->setAnchorPoint(ccp(0.5f, 0.5f));
    label->setPosition(ccp(x, y));
    label->setScale(1);
    addChild(label);
    if (text && *text)
        label->setString(text);
    if (color && *color) {
        ccColor3B parsed = kBlack;
        parseColor(color, &parsed);
        label->setColor(parsed);
    }
    // Scaling from 1 to 1 changes nothing and serves as a 3 second wait before the fade.
    label->runAction(
        CCSequence::create(CCScaleTo::create(3, 1), CCFadeOut::create(1), removal(), nullptr));
    // Must follow addChild: restack takes the last child as the newest and leaves it where it is.
    restack(x, y, false);
}

void CCToast::labelToast(CCArray* texts, CCArray* colors) {
    CCSize win = CCDirector::sharedDirector()->getWinSize();
    labelToast(texts, colors, win.width / 2, win.height / 2);
}

void CCToast::labelToast(CCArray* texts, CCArray* colors, float x, float y) {
    CCSprite* row = CCSprite::create();
    float width = 0;
    for (unsigned int i = 0; texts && i < texts->count(); ++i) {
        CCLabelTTF* label = CCLabelTTF::create(textAt(texts, i), "HelveticaNeue-Bold", 24);
        label->setAnchorPoint(ccp(0, 0.5f));
        label->setColor(colorOrBlack(colors, i));
        // The running width is the left edge of the next label: widths 30 and 50 go to 0 and 30,
        // and the row ends up 80 wide.
        label->setPosition(ccp(width, label->getContentSize().height / 2));
        width += label->getContentSize().width;
        row->addChild(label);
        // Each label fades itself, since fading the row does not reach its children; they are gone
        // after 3.4 seconds, before the row at 4.
        label->runAction(CCSequence::create(CCScaleTo::create(2.6f, 1), CCFadeOut::create(0.8f),
                                            removal(), nullptr));
    }
    // The content size is what centres the row on (x, y), because the sprite's anchor is its
    // middle.
    row->setContentSize(CCSizeMake(width, 26));
    row->setPosition(ccp(x, y));
    addChild(row);
    row->runAction(
        CCSequence::create(CCScaleTo::create(3, 1), CCFadeOut::create(1), removal(), nullptr));
    restack(x, y, true);
}

// Older entries move up one line for every new one; all take the newest one's x.
void CCToast::restack(float x, float y, bool spritesToo) {
    CCArray* children = getChildren();
    unsigned int n = children ? children->count() : 0;
    // With three children and y = 100, the first goes to 152, the second to 126 and the last stays
    // at 100. Every child takes a step in the count, moved or not. A label is a sprite too, so the
    // sprite form moves labels as well as rows.
    for (unsigned int i = 0; n >= 2 && i + 1 < n; ++i) {
        CCObject* child = children->objectAtIndex(i);
        CCNode* node = spritesToo ? static_cast<CCNode*>(dynamic_cast<CCSprite*>(child))
                                  : static_cast<CCNode*>(dynamic_cast<CCLabelTTF*>(child));
        if (node)
            node->setPosition(ccp(x, y + kLineSpacing * static_cast<float>(n - 1 - i)));
    }
}
