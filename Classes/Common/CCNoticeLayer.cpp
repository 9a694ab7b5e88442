/*
 * Shows short messages that stack upwards on a layer attached to the running scene. The layer is
 * found again by its tag, so callers in one scene share it along with its message count. Each
 * message is a label that waits, fades and then removes itself through a callback, while the layer
 * moves up one line to make room for the next.
 */
#include "CCNoticeLayer.h"

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCCommon.h"
#include "CCDirector.h"
#include "CCLabelTTF.h"
#include "CCLocalizedString.h"
#include "CCScene.h"
#include "CCToast.h"
#include "MyMenu.h"

using namespace cocos2d;

// Runs init itself, so plain new gives a usable layer with its menu already added.
CCNoticeLayer::CCNoticeLayer(bool flag) : messageCount(0), menu(nullptr) {
    CCLayer::init();
    setAnchorPoint(ccp(0, 0));
    menu = flag ? static_cast<CCMenu*>(MyMenuNotPass::create()) : CCMenu::create();
    menu->setPosition(ccp(0, 0));
    addChild(menu);
}

CCNoticeLayer* CCNoticeLayer::sharedNoticeLayer(int z, bool flag) {
    CCScene* scene = CCDirector::sharedDirector()->getRunningScene();
    if (!scene) {
        CCLog("CCNoticeLayer: no running scene");
        return nullptr;
    }
    CCNode* present = scene->getChildByTag(kLayerTag);
    // An existing layer is returned unchanged: z and flag count only when a new one is made.
    if (CCNoticeLayer* layer = dynamic_cast<CCNoticeLayer*>(present))
        return layer;
    // Another kind of node holding the tag is removed, or later lookups could find it instead of
    // the layer.
    if (present)
        present->removeFromParentAndCleanup(true);
    CCNoticeLayer* layer = new CCNoticeLayer(flag);
    layer->autorelease();
    layer->setTag(kLayerTag);
    scene->addChild(layer, z != 0 ? z : kLayerTag);
    return layer;
}

bool CCNoticeLayer::parseNoticeColor(const char* text, ccColor3B* out) {
    std::string s = text ? text : "";
    if (s.size() < 2)
        return false;
    // Drops the first two characters without looking at them: "0xf0f000" is parsed as "f0f000".
    return Quill::parseHexColor(s.substr(2), out);
}

int CCNoticeLayer::getColorCCC3(const char* text, int fallback) {
    ccColor3B color = {0, 0, 0};
    if (!parseNoticeColor(text, &color))
        return fallback;
    // Packs red, green and blue into one number: f0, f0, 00 gives 0xf0f000, or 15790080.
    return (color.r << 16) | (color.g << 8) | color.b;
}

void CCNoticeLayer::showMsgCont(const char* text, const char* color, float x, float y) {
    CCLabelTTF* label = CCLabelTTF::create(text ? text : "", "DroidSans-Bold", 22);
    ccColor3B parsed = {0, 0, 0};
    parseNoticeColor(color, &parsed);
    label->setColor(parsed);
    // Offsets the layer's climb. The third message sits two lines lower in a layer already raised
    // by two, so it appears at the same height as the first.
    label->setPosition(ccp(x, y - static_cast<float>(kLineSpacing * messageCount)));
    label->setScale(1);
    label->runAction(CCSequence::create(
        CCDelayTime::create(3), CCFadeOut::create(1),
        CCCallFuncN::create(this, callfuncN_selector(CCNoticeLayer::callback_label)), nullptr));
    addChild(label);
    setPositionY(getPositionY() + kLineSpacing);
    ++messageCount;
}

void CCNoticeLayer::showMsg(const char* key, const char* color, float x, float y) {
    // The empty argument makes a "{0}" in the text disappear.
    showMsgCont(CCLocalizedString(key, "").c_str(), color, x, y);
}

void CCNoticeLayer::showCostMsg(const char* key, int amount, float x, float y) {
    std::string text = CCLocalizedString(key, "") + std::to_string(amount) +
                       CCLocalizedString("sysset.notice.text11", "");
    showMsgCont(text.c_str(), "0xf0f000", x, y);
}

void CCNoticeLayer::callback_label(CCNode* node) {
    if (node && node->getParent() == this)
        removeChild(node, true);
}
