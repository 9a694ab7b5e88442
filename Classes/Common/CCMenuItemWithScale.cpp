/*
 * Animates a menu item's scale on press and release through one tagged action, so that a new zoom
 * can find and replace the one still running. The resting scale is captured when a press begins
 * with no zoom running, and both the release and the activation return to it.
 */
#include "CCMenuItemWithScale.h"

#include "CCActionInterval.h"

using namespace cocos2d;

namespace {
const float kZoomSeconds = 0.1f;
const float kPressedZoom = 1.2f;
}  // namespace

CCMenuItemWithScale* CCMenuItemWithScale::create(CCNode* normal, CCNode* selected,
                                                 CCNode* disabled) {
    return create(normal, selected, disabled, nullptr, nullptr);
}

CCMenuItemWithScale* CCMenuItemWithScale::create(CCNode* normal, CCNode* selected, CCObject* target,
                                                 SEL_MenuHandler selector) {
    return create(normal, selected, nullptr, target, selector);
}

CCMenuItemWithScale* CCMenuItemWithScale::create(CCNode* normal, CCNode* selected, CCNode* disabled,
                                                 CCObject* target, SEL_MenuHandler selector) {
    CCMenuItemWithScale* item = new CCMenuItemWithScale();
    if (item->initWithNormalSprite(normal, selected, disabled, target, selector)) {
        item->autorelease();
        return item;
    }
    // The item has not been autoreleased yet when init fails, so it is deleted directly and the
    // caller gets null.
    delete item;
    return nullptr;
}

bool CCMenuItemWithScale::initWithNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled,
                                               CCObject* target, SEL_MenuHandler selector) {
    if (!CCMenuItemSprite::initWithNormalSprite(normal, selected, disabled, target, selector)) {
        return false;
    }
    baseScale = 1.0f;
    return true;
}

void CCMenuItemWithScale::runZoomTo(float scale) {
    CCAction* zoom = CCScaleTo::create(kZoomSeconds, scale);
    // The tag is what lets selected and unselected find this action again.
    zoom->setTag(static_cast<int>(kZoomActionTag));
    runAction(zoom);
}

void CCMenuItemWithScale::selected() {
    CCMenuItemSprite::selected();
    if (!m_pNormalImage) {
        return;
    }
    int tag = static_cast<int>(kZoomActionTag);
    if (CCAction* running = getActionByTag(tag)) {
        // Still zooming from the last press or release: keep the resting scale.
        stopAction(running);
    } else {
        // Captured only when no zoom is running. A press at a passing scale of 1.1 would otherwise
        // make 1.1 the resting scale and grow the item to 1.32 instead of 1.2.
        baseScale = getScale();
    }
    runZoomTo(baseScale * kPressedZoom);
}

void CCMenuItemWithScale::unselected() {
    CCMenuItemSprite::unselected();
    if (!m_pNormalImage) {
        return;
    }
    stopActionByTag(static_cast<int>(kZoomActionTag));
    runZoomTo(baseScale);
}

void CCMenuItemWithScale::activate() {
    if (!m_bEnabled) {
        return;
    }
    // Snaps to the resting scale before the callback runs, because the callback may remove the
    // item. This stops every action on the item, not just the zoom.
    stopAllActions();
    setScale(baseScale);
    CCMenuItem::activate();
}
