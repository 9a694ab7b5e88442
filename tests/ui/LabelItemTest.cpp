// The press zoom of label items and the toggle item.
#include "CCMenu.h"
#include "CCMenuItem.h"
#include "CCString.h"
#include "UiFixture.h"

using namespace cocos2d;

namespace {
class LabelItemTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        CCNode* label = CCNode::create();
        label->setContentSize(CCSizeMake(80, 30));
        item = CCMenuItemLabel::create(label);
        item->setPosition(ccp(200, 200));
        CCMenu* menu = CCMenu::create(item, nullptr);
        menu->setPosition(CCPointZero);
        scene->addChild(menu);
    }
    CCMenuItemLabel* item = nullptr;
};
}  // namespace

TEST_F(LabelItemTest, PressZoomsToOnePointTwoAndBack) {
    EXPECT_TRUE(item->isScaleEnabled());
    touch("began", 1, 200, 200);
    step(12);  // 0.2 s: the 0.1 s zoom is over
    EXPECT_NEAR(item->getScale(), 1.2f, 1e-4);
    touch("ended", 1, 200, 200);
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);  // activation resets to the resting scale
}

TEST_F(LabelItemTest, ScaleDisabledItemStaysStillAndStillActivates) {
    int taps = 0;
    struct Counter : CCObject {
        int* taps;
        void onTap(CCObject*) { ++*taps; }
    } counter;
    counter.taps = &taps;
    item->setTarget(&counter, menu_selector(Counter::onTap));
    item->setScaleEnabled(false);
    touch("began", 1, 200, 200);
    step(12);
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
    touch("ended", 1, 200, 200);
    EXPECT_EQ(taps, 1);
    item->setTarget(nullptr, nullptr);
}

TEST_F(LabelItemTest, QuickSecondPressDoesNotCompoundTheZoom) {
    touch("began", 1, 200, 200);
    step(3);
    touch("moved", 1, 600, 600);  // unselected: zooming back
    step(1);
    touch("moved", 1, 200, 200);  // pressed again while the zoom action runs
    step(12);
    EXPECT_NEAR(item->getScale(), 1.2f, 1e-4);
    touch("cancelled", 1, 200, 200);
    step(12);
    EXPECT_NEAR(item->getScale(), 1.0f, 1e-4);
}

TEST_F(LabelItemTest, ToggleCyclesThroughItsSubItems) {
    CCMenuItem* on = CCMenuItem::create();
    on->setContentSize(CCSizeMake(40, 40));
    CCMenuItem* off = CCMenuItem::create();
    off->setContentSize(CCSizeMake(60, 40));
    CCMenuItemToggle* toggle = CCMenuItemToggle::create(on);
    toggle->addSubItem(off);
    toggle->setPosition(ccp(500, 300));
    CCMenu* menu = CCMenu::create(toggle, nullptr);
    menu->setPosition(CCPointZero);
    scene->addChild(menu);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    tap(500, 300);
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    EXPECT_EQ(toggle->selectedItem(), off);
    EXPECT_FLOAT_EQ(toggle->getContentSize().width, 60);
    tap(500, 300);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
}

// What scripts can hand a toggle (setSubItems with nil or with objects that are no menu items)
// leaves it usable: nothing else is reached through the wrong type.
TEST_F(LabelItemTest, ToggleSurvivesAMissingOrForeignSubItemList) {
    CCMenuItemToggle* toggle = CCMenuItemToggle::create(CCMenuItem::create());
    toggle->setPosition(ccp(500, 300));
    CCMenu* menu = CCMenu::create(toggle, nullptr);
    menu->setPosition(CCPointZero);
    scene->addChild(menu);

    toggle->setSubItems(nullptr);
    EXPECT_EQ(toggle->selectedItem(), nullptr);
    toggle->setEnabled(false);
    toggle->setEnabled(true);
    toggle->addSubItem(CCMenuItem::create());
    ASSERT_NE(toggle->getSubItems(), nullptr);
    EXPECT_EQ(toggle->getSubItems()->count(), 1u);

    CCArray* foreign = CCArray::create(CCNode::create(), CCString::create("x"), nullptr);
    toggle->setSubItems(foreign);
    EXPECT_EQ(toggle->selectedItem(), nullptr);
    toggle->setSelectedIndex(1);
    toggle->setEnabled(false);
    toggle->setEnabled(true);
    tap(500, 300);
    toggle->selected();
    toggle->unselected();
}

// A node that already has a parent (another item's label, this item's other image) is refused:
// taking it would leave the item pointing at a node it does not hold.
TEST_F(LabelItemTest, ItemsRefuseNodesThatBelongElsewhere) {
    CCNode* own = item->getLabel();
    CCNode* elsewhere = CCNode::create();
    scene->addChild(elsewhere);
    item->setLabel(elsewhere);
    EXPECT_EQ(item->getLabel(), own);
    EXPECT_EQ(own->getParent(), item);

    CCNode* normal = CCNode::create();
    CCNode* selected = CCNode::create();
    CCMenuItemSprite* sprite = CCMenuItemSprite::create(normal, selected);
    sprite->retain();
    sprite->setNormalImage(selected);  // already the selected image
    EXPECT_EQ(sprite->getNormalImage(), normal);
    sprite->setSelectedImage(CCNode::create());  // frees the old selected image
    sprite->setDisabledImage(elsewhere);
    EXPECT_EQ(sprite->getDisabledImage(), nullptr);
    step(1);
    sprite->setEnabled(false);
    sprite->selected();
    sprite->unselected();
    sprite->setEnabled(true);
    EXPECT_TRUE(sprite->getNormalImage()->isVisible());
    sprite->release();
}
