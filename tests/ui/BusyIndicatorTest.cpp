// The director's busy indicator: hidden at creation, drawn last while shown, ticking every
// 0.05 s of frame time, and dropping every touch while it shows.
#include <string>
#include <vector>

#include "CCLayer.h"
#include "CCMenu.h"
#include "CCMenuItem.h"
#include "CCSprite.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"
#include "CCTouchInjector.h"
#include "GlobalFunctions.h"
#include "RenderFixture.h"

using namespace cocos2d;

namespace {

std::vector<int> g_ticks;
CCSprite* g_tickSprite = nullptr;

void recordTick(int handler, CCSprite* sprite) {
    g_ticks.push_back(handler);
    g_tickSprite = sprite;
}

class Claimer : public CCLayer {
public:
    CREATE_FUNC(Claimer);
    bool ccTouchBegan(CCTouch*, CCEvent*) override {
        events.push_back("began");
        return true;
    }
    void ccTouchMoved(CCTouch*, CCEvent*) override { events.push_back("moved"); }
    void ccTouchEnded(CCTouch*, CCEvent*) override { events.push_back("ended"); }
    std::vector<std::string> events;
};

class BusyIndicatorTest : public bmtest::RenderTest {
protected:
    void SetUp() override {
        bmtest::RenderTest::SetUp();
        g_ticks.clear();
        g_tickSprite = nullptr;
        CCDirector::setProgressCallback(recordTick);
    }
    void TearDown() override {
        closeProgress();
        CCDirector::setProgressCallback(nullptr);
        CCDirector::sharedDirector()->setProgressHandler(0);
        bmtest::RenderTest::TearDown();
    }
    void touch(int phase, float x, float y) {
        std::string error;
        ASSERT_TRUE(ccInjectTouch(phase, 1, x, y, error)) << error;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            CCDirector::sharedDirector()->drawScene();
        }
    }
};

}  // namespace

TEST_F(BusyIndicatorTest, CreatedHiddenAtTheCentreAndRecreatedHidden) {
    CCDirector* director = CCDirector::sharedDirector();
    CCSprite* sprite = director->getProgressSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_FALSE(sprite->isVisible());
    EXPECT_FLOAT_EQ(sprite->getPositionX(), director->getWinSize().width / 2);
    EXPECT_FLOAT_EQ(sprite->getPositionY(), director->getWinSize().height / 2);
    showProgress();
    EXPECT_TRUE(director->isProgressVisible());
    director->setContentScaleFactor(2);  // the engine re-creates the statistics and indicator
    director->setContentScaleFactor(1);
    ASSERT_NE(director->getProgressSprite(), nullptr);
    EXPECT_FALSE(director->isProgressVisible());
}

TEST_F(BusyIndicatorTest, TicksAboutEveryThirdFrameOnlyWhileShown) {
    CCDirector::sharedDirector()->setProgressHandler(42);
    drawFrame(nullptr);
    frames(9);
    EXPECT_TRUE(g_ticks.empty());  // hidden: no ticks
    showProgress();
    frames(9);  // 9 frames of 1/60 s: 0.05 s reached on every third
    EXPECT_EQ(g_ticks, (std::vector<int>{42, 42, 42}));
    EXPECT_EQ(g_tickSprite, CCDirector::sharedDirector()->getProgressSprite());
    closeProgress();
    frames(6);
    EXPECT_EQ(g_ticks.size(), 3u);
}

TEST_F(BusyIndicatorTest, TouchesAreDroppedWhileShown) {
    Claimer* layer = Claimer::create();
    layer->setTouchMode(kCCTouchesOneByOne);
    layer->setTouchEnabled(true);
    drawFrame(layer);

    touch(CCTOUCHBEGAN_INDEX, 100, 100);  // began before the indicator
    showProgress();
    touch(CCTOUCHMOVED_INDEX, 110, 100);
    touch(CCTOUCHENDED_INDEX, 110, 100);
    touch(CCTOUCHBEGAN_INDEX, 120, 100);  // a new touch while busy
    touch(CCTOUCHENDED_INDEX, 120, 100);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"began"}));

    closeProgress();
    touch(CCTOUCHBEGAN_INDEX, 130, 100);
    touch(CCTOUCHENDED_INDEX, 130, 100);
    EXPECT_EQ(layer->events, (std::vector<std::string>{"began", "began", "ended"}));
}

namespace {
class TapCounter : public CCObject {
public:
    void onTap(CCObject*) { ++taps; }
    int taps = 0;
};
}  // namespace

// A button held down when the indicator appears loses its release to the indicator; once the
// indicator is gone the menu takes new taps again instead of waiting for that release for ever.
TEST_F(BusyIndicatorTest, MenuPressedWhenTheIndicatorShowsWorksAgainAfterIt) {
    TapCounter counter;
    CCMenuItem* item = CCMenuItem::create(&counter, menu_selector(TapCounter::onTap));
    item->setContentSize(CCSizeMake(50, 50));
    item->setPosition(ccp(100, 100));
    CCMenu* menu = CCMenu::create(item, nullptr);
    menu->setPosition(CCPointZero);
    drawFrame(menu);

    touch(CCTOUCHBEGAN_INDEX, 100, 100);
    EXPECT_TRUE(item->isSelected());
    showProgress();
    touch(CCTOUCHENDED_INDEX, 100, 100);
    closeProgress();
    EXPECT_EQ(counter.taps, 0);

    touch(CCTOUCHBEGAN_INDEX, 100, 100);
    touch(CCTOUCHENDED_INDEX, 100, 100);
    EXPECT_EQ(counter.taps, 1);
    EXPECT_FALSE(item->isSelected());
    // A second finger while one is tracked is still refused.
    touch(CCTOUCHBEGAN_INDEX, 100, 100);
    std::string error;
    ASSERT_TRUE(ccInjectTouch(CCTOUCHBEGAN_INDEX, 2, 100, 100, error)) << error;
    ASSERT_TRUE(ccInjectTouch(CCTOUCHENDED_INDEX, 2, 100, 100, error)) << error;
    EXPECT_EQ(counter.taps, 1);
    touch(CCTOUCHENDED_INDEX, 100, 100);
    EXPECT_EQ(counter.taps, 2);
}
