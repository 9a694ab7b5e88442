// A sprite menu item that grows to 1.2 times its resting scale while pressed and shrinks back
// when released; a quick second press starts again from the resting scale.
#ifndef __CC_MENU_ITEM_WITH_SCALE_H__
#define __CC_MENU_ITEM_WITH_SCALE_H__

#include "CCMenuItem.h"

class CCMenuItemWithScale : public cocos2d::CCMenuItemSprite {
public:
    CCMenuItemWithScale() : baseScale(0) {}

    static CCMenuItemWithScale* create(cocos2d::CCNode* normal, cocos2d::CCNode* selected,
                                       cocos2d::CCNode* disabled = nullptr);
    static CCMenuItemWithScale* create(cocos2d::CCNode* normal, cocos2d::CCNode* selected,
                                       cocos2d::CCObject* target,
                                       cocos2d::SEL_MenuHandler selector);
    static CCMenuItemWithScale* create(cocos2d::CCNode* normal, cocos2d::CCNode* selected,
                                       cocos2d::CCNode* disabled, cocos2d::CCObject* target,
                                       cocos2d::SEL_MenuHandler selector);
    bool initWithNormalSprite(cocos2d::CCNode* normal, cocos2d::CCNode* selected,
                              cocos2d::CCNode* disabled, cocos2d::CCObject* target,
                              cocos2d::SEL_MenuHandler selector);

    virtual void activate();
    virtual void selected();
    virtual void unselected();

    float getBaseScale() const { return baseScale; }

protected:
    void runZoomTo(float scale);
    float baseScale;
};

#endif
