// Radio choices over disabled and hidden items, and the touch a touch sprite keeps.
#include <gtest/gtest.h>

#include "CCAutoreleasePool.h"
#include "CCMenuPass.h"
#include "CCTouch.h"
#include "MySprite.h"
#include "RenderFixture.h"

using namespace cocos2d;
using bmtest::RenderTest;

namespace {
// Drives a radio menu and a touch sprite by direct calls, without real input events. The radio
// test fills its menu through this helper, which marks an item selected without telling the menu,
// so several items can look selected while none was chosen. The touch test follows retain counts
// to see which touch the sprite holds.
CCMenuItem* selectedItem(CCMenu* menu) {
    CCMenuItem* item = CCMenuItem::create();
    menu->addChild(item);
    item->selected();
    return item;
}
class WidgetMenuTest : public RenderTest {};
}  // namespace

TEST_F(WidgetMenuTest, RadioChoiceUnselectsOnlyEnabledVisibleItems) {
    CCMenuRadioPass* menu = CCMenuRadioPass::create();
    CCMenuItem* plain = selectedItem(menu);
    CCMenuItem* disabled = selectedItem(menu);
    disabled->setEnabled(false);
    CCMenuItem* hidden = selectedItem(menu);
    hidden->setVisible(false);
    CCMenuItem* next = CCMenuItem::create();
    menu->addChild(next);

    // Three items look selected at this point, and the disabled and hidden ones each differ from
    // plain in one property, so each exception is tested by itself.
    menu->setItemSelected(next);
    EXPECT_FALSE(plain->isSelected());
    EXPECT_TRUE(disabled->isSelected()) << "a disabled item keeps its look";
    EXPECT_TRUE(hidden->isSelected()) << "a hidden item keeps its look";
    EXPECT_TRUE(next->isSelected());
    EXPECT_EQ(menu->getChosenItem(), next);

    menu->removeChild(next, true);
    EXPECT_EQ(menu->getChosenItem(), nullptr) << "a removed choice is not kept";
    CCMenuPass* other = CCMenuPass::create();
    CCMenuItem* foreign = CCMenuItem::create();
    other->addChild(foreign);
    // The menu has no choice left by now, so the check on the foreign item's own look is needed to
    // show that the call had no effect.
    menu->setItemSelected(foreign);
    EXPECT_EQ(menu->getChosenItem(), nullptr) << "an item of another menu is refused";
    EXPECT_FALSE(foreign->isSelected());
}

TEST_F(WidgetMenuTest, TouchSpriteKeepsTheTouchItAcceptedUntilTheNext) {
    MySprite* sprite = new MySprite();
    ASSERT_TRUE(sprite->init());
    sprite->setContentSize(CCSizeMake(100, 100));
    // With the anchor at zero the sprite covers 0 to 100 on both axes: (50, 50) and (10, 10) hit
    // it, x = 500 misses.
    sprite->setAnchorPoint(CCPointZero);
    sprite->onEnter();  // on the stage: it takes touches only there
    CCTouch* first = new CCTouch();
    first->setTouchInfo(1, 50, bmtest::kFrameH - 50);  // view coordinates: (50, 50)
    ASSERT_TRUE(sprite->ccTouchBegan(first, nullptr));
    EXPECT_EQ(first->retainCount(), 2u) << "held for a long press after a cancel";
    CCTouch* second = new CCTouch();
    second->setTouchInfo(2, 500, 100);  // outside
    EXPECT_FALSE(sprite->ccTouchBegan(second, nullptr));
    EXPECT_EQ(first->retainCount(), 2u) << "a refused touch changes nothing";
    second->setTouchInfo(2, 10, bmtest::kFrameH - 10);
    ASSERT_TRUE(sprite->ccTouchBegan(second, nullptr));
    EXPECT_EQ(first->retainCount(), 1u);
    EXPECT_EQ(second->retainCount(), 2u);
    sprite->onExit();
    sprite->cleanup();  // as when removed from its parent: the long-press check goes
    sprite->release();
    // Releasing the sprite need not destroy it while that handler waits in the autorelease pool,
    // so the pool is drained before the touch's count is read.
    CCPoolManager::sharedPoolManager()->pop();  // the dispatcher's handler of the sprite
    EXPECT_EQ(second->retainCount(), 1u) << "given up with the sprite";
    first->release();
    second->release();
}
