// MyTableView's lookup under a touch: the touch form finds the same cell as the point form at
// the touch's world location (touches arrive in view coordinates, top-down).
#include <gtest/gtest.h>

#include "CCTouch.h"
#include "MyTableView.h"
#include "RenderFixture.h"

using namespace cocos2d;
using bmtest::RenderTest;

namespace {

class Rows : public CCTableViewDataSource {
public:
    CCSize cellSizeForTable(CCTableView*) override { return CCSizeMake(200, 50); }
    unsigned int numberOfCellsInTableView(CCTableView*) override { return 3; }
    CCTableViewCell* tableCellAtIndex(CCTableView* table, unsigned int) override {
        CCTableViewCell* cell = table->dequeueCell();
        return cell ? cell : CCTableViewCell::create();
    }
};

class TableLookupTest : public RenderTest {};

}  // namespace

TEST_F(TableLookupTest, TouchFormFindsTheCellUnderTheTouchLocation) {
    Rows rows;
    MyTableView* table = MyTableView::create(CCSizeMake(200, 200));
    ASSERT_NE(table, nullptr);
    table->setDataSource(&rows);
    table->setPosition(ccp(100, 50));
    table->setVerticalFillOrder(kCCTableViewFillTopDown);
    drawFrame(table);
    table->reloadData();
    // Rows of 50 from the top of the 150-point content: world y 100..250 (row 0 at the top).
    struct Case {
        float x, y;
        int row;  // -1: no cell
    } cases[] = {{150, 240, 0}, {150, 190, 1}, {150, 110, 2}, {150, 90, -1}, {350, 240, -1}};
    CCTouch touch;
    for (const Case& c : cases) {
        touch.setTouchInfo(1, c.x, bmtest::kFrameH - c.y);
        CCTableViewCell* byTouch = table->cellForTouch(&touch);
        CCTableViewCell* byPoint = table->cellForTouch(c.x, c.y);
        EXPECT_EQ(byTouch, byPoint) << c.x << "," << c.y;
        if (c.row < 0) {
            EXPECT_EQ(byTouch, nullptr) << c.x << "," << c.y;
        } else {
            ASSERT_NE(byTouch, nullptr) << c.x << "," << c.y;
            EXPECT_EQ(byTouch->getIdx(), (unsigned int)c.row) << c.x << "," << c.y;
        }
    }
    EXPECT_EQ(table->cellForTouch(nullptr), nullptr);
}
