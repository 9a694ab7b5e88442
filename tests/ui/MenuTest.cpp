// Menus and layers through the real path: view → touch dispatcher → menu/layer → item.
#include <string>
#include <vector>

#include "CCLayer.h"
#include "CCMenu.h"
#include "CCMenuItem.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"
#include "CCTouchHandler.h"
#include "UiFixture.h"

using namespace cocos2d;

namespace {

// Counts activations through the engine's target/selector path.
class Target : public CCObject {
public:
    void onTap(CCObject* sender) {
        ++taps;
        last = sender;
    }
    int taps = 0;
    CCObject* last = nullptr;
};

// A one-by-one layer that claims every touch and records what it saw.
class TouchLayer : public CCLayer {
public:
    CREATE_FUNC(TouchLayer);
    bool ccTouchBegan(CCTouch* touch, CCEvent*) override {
        events.push_back("began");
        lastLocation = touch->getLocation();
        return true;
    }
    void ccTouchMoved(CCTouch*, CCEvent*) override { events.push_back("moved"); }
    void ccTouchEnded(CCTouch*, CCEvent*) override { events.push_back("ended"); }
    std::vector<std::string> events;
    CCPoint lastLocation;
};

class MenuTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        target = new Target();
        // A 50 × 50 item centred at (125, 125) in a menu at the origin.
        item = CCMenuItem::create(target, menu_selector(Target::onTap));
        item->setContentSize(CCSizeMake(50, 50));
        item->setPosition(ccp(125, 125));
        menu = CCMenu::create(item, nullptr);
        menu->setPosition(CCPointZero);
        scene->addChild(menu);
    }
    void TearDown() override {
        target->release();
        UiFixture::TearDown();
    }
    Target* target = nullptr;
    CCMenuItem* item = nullptr;
    CCMenu* menu = nullptr;
};

}  // namespace

TEST_F(MenuTest, TapActivatesTheItemAndPlaysItsClickSound) {
    tap(110, 110);
    EXPECT_EQ(target->taps, 1);
    EXPECT_EQ(target->last, item);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"Sound/UI001.mp3"}));
    EXPECT_FALSE(item->isSelected());
}

TEST_F(MenuTest, WithoutAPlayerMenusAreSilentAndStillWork) {
    CCMenu::setEffectPlayer(nullptr);
    tap(110, 110);
    EXPECT_EQ(target->taps, 1);
    EXPECT_TRUE(sounds().empty());
}

TEST_F(MenuTest, SoundPlaysWhenTheTouchBeginsAndFollowsSetEffect) {
    item->setEffect("click.wav");
    touch("began", 1, 125, 125);
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(sounds(), (std::vector<std::string>{"Sound/click.wav"}));
    EXPECT_EQ(target->taps, 0);  // not before the finger lifts
    touch("ended", 1, 125, 125);
    EXPECT_EQ(target->taps, 1);

    item->setEffect("");  // silent, still works
    tap(125, 125);
    EXPECT_EQ(target->taps, 2);
    EXPECT_EQ(sounds().size(), 1u);
}

TEST_F(MenuTest, TouchEndingOutsideTheItemDoesNotActivate) {
    touch("began", 1, 110, 110);
    EXPECT_TRUE(item->isSelected());
    touch("moved", 1, 400, 400);
    EXPECT_FALSE(item->isSelected());
    touch("ended", 1, 400, 400);
    EXPECT_EQ(target->taps, 0);
    // Coming back onto the item before lifting activates it again.
    touch("began", 1, 110, 110);
    touch("moved", 1, 400, 400);
    touch("moved", 1, 120, 120);
    touch("ended", 1, 120, 120);
    EXPECT_EQ(target->taps, 1);
}

TEST_F(MenuTest, CancelledTouchUnselectsWithoutActivating) {
    touch("began", 1, 110, 110);
    touch("cancelled", 1, 110, 110);
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(target->taps, 0);
    tap(110, 110);  // the menu is waiting again
    EXPECT_EQ(target->taps, 1);
}

TEST_F(MenuTest, DisabledHiddenOrOutsideItemsLetTheTouchThrough) {
    TouchLayer* below = TouchLayer::create();
    below->setTouchMode(kCCTouchesOneByOne);
    below->setTouchEnabled(true);
    scene->addChild(below, -1);

    item->setEnabled(false);
    tap(110, 110);
    EXPECT_EQ(target->taps, 0);
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(below->events, (std::vector<std::string>{"began", "ended"}));
    EXPECT_FLOAT_EQ(below->lastLocation.x, 110);
    EXPECT_FLOAT_EQ(below->lastLocation.y, 110);

    item->setEnabled(true);
    item->setVisible(false);
    tap(110, 110);
    EXPECT_EQ(target->taps, 0);

    item->setVisible(true);
    menu->setEnabled(false);
    tap(110, 110);
    EXPECT_EQ(target->taps, 0);

    menu->setEnabled(true);
    below->events.clear();
    tap(110, 110);  // the menu (priority -128) swallows what it takes
    EXPECT_EQ(target->taps, 1);
    EXPECT_TRUE(below->events.empty());
    tap(500, 500);  // no item there
    EXPECT_EQ(below->events, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(MenuTest, HiddenAncestorRefusesAndRemovalMidTouchIsSafe) {
    CCNode* parent = CCNode::create();
    menu->retain();
    menu->removeFromParent();
    parent->addChild(menu);
    menu->release();
    scene->addChild(parent);
    parent->setVisible(false);
    tap(110, 110);
    EXPECT_EQ(target->taps, 0);
    parent->setVisible(true);

    touch("began", 1, 110, 110);
    item->removeFromParent();  // the tracked item goes away during the touch
    touch("ended", 1, 110, 110);
    EXPECT_EQ(target->taps, 0);
    parent->removeFromParent();  // the menu leaves the stage: no handler keeps asking it
    tap(110, 110);
    EXPECT_EQ(director->getTouchDispatcher()->findHandler(menu), nullptr);
}

TEST_F(MenuTest, RectIsInTheParentSpaceAndAlignmentCentresItems) {
    EXPECT_FLOAT_EQ(item->rect().origin.x, 100);
    EXPECT_FLOAT_EQ(item->rect().size.width, 50);
    CCMenuItem* second = CCMenuItem::create();
    second->setContentSize(CCSizeMake(30, 20));
    menu->addChild(second);
    menu->alignItemsVerticallyWithPadding(10);  // heights 50 + 10 + 20 = 80
    EXPECT_FLOAT_EQ(item->getPositionY(), 15);
    EXPECT_FLOAT_EQ(second->getPositionY(), -30);
    menu->alignItemsHorizontallyWithPadding(0);  // widths 50 + 30
    EXPECT_FLOAT_EQ(item->getPositionX(), -15);
    EXPECT_FLOAT_EQ(second->getPositionX(), 25);
}

TEST_F(MenuTest, LayerRegistrationFollowsModeAndPriority) {
    TouchLayer* layer = TouchLayer::create();
    layer->setTouchEnabled(true);  // not on stage yet: registers when it enters
    EXPECT_EQ(director->getTouchDispatcher()->findHandler(layer), nullptr);
    scene->addChild(layer);
    CCTouchHandler* handler = director->getTouchDispatcher()->findHandler(layer);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(dynamic_cast<CCTargetedTouchHandler*>(handler), nullptr);  // all at once

    layer->setTouchMode(kCCTouchesOneByOne);
    layer->setTouchPriority(-200);  // now before the menu
    handler = director->getTouchDispatcher()->findHandler(layer);
    ASSERT_NE(dynamic_cast<CCTargetedTouchHandler*>(handler), nullptr);
    EXPECT_EQ(handler->getPriority(), -200);
    tap(110, 110);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(target->taps, 0);

    layer->setTouchEnabled(false);
    EXPECT_EQ(director->getTouchDispatcher()->findHandler(layer), nullptr);
    EXPECT_EQ(layer->getContentSize().width, 960);
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
}

TEST_F(MenuTest, LayerRgbaCascadesOpacityAndColourWhenAsked) {
    CCLayerRGBA* layer = CCLayerRGBA::create();
    CCNodeRGBA* child = CCNodeRGBA::create();
    layer->addChild(child);
    layer->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);  // cascading is off by default
    layer->setCascadeOpacityEnabled(true);
    layer->setCascadeColorEnabled(true);
    layer->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    child->setOpacity(128);
    EXPECT_EQ(layer->getOpacity(), 128);
    layer->setColor(ccc3(255, 128, 0));
    EXPECT_EQ(child->getDisplayedColor().g, 128);
    EXPECT_EQ(child->getColor().g, 255);  // its own colour is kept
    // A menu cascades to its items from the start.
    menu->setOpacity(51);
    EXPECT_EQ(item->getDisplayedOpacity(), 51);
}

// A script refreshing a menu (removeAllChildren) while a finger is down frees the tracked item;
// the menu must forget it instead of calling it at the next touch event.
TEST_F(MenuTest, RemovingAllItemsMidTouchForgetsTheTrackedItem) {
    step(1);  // the pool lets go of the item: the menu holds its only reference
    touch("began", 1, 125, 125);
    ASSERT_TRUE(item->isSelected());
    menu->removeAllChildrenWithCleanup(true);
    touch("moved", 1, 126, 126);
    touch("ended", 1, 126, 126);
    EXPECT_EQ(target->taps, 0);
    // The menu waits for the next touch as usual.
    CCMenuItem* fresh = CCMenuItem::create(target, menu_selector(Target::onTap));
    fresh->setContentSize(CCSizeMake(50, 50));
    fresh->setPosition(ccp(125, 125));
    menu->addChild(fresh);
    tap(125, 125);
    EXPECT_EQ(target->taps, 1);
}

// Scripts can call the touch operations themselves, with nil for the touch.
TEST_F(MenuTest, TouchOperationsCalledWithoutATouchDoNothing) {
    EXPECT_FALSE(menu->ccTouchBegan(nullptr, nullptr));
    touch("began", 1, 125, 125);
    menu->ccTouchMoved(nullptr, nullptr);
    EXPECT_TRUE(item->isSelected());
    touch("ended", 1, 125, 125);
    EXPECT_EQ(target->taps, 1);
}
