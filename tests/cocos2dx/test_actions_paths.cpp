// Curved and following moves: Bezier curves, cardinal splines and Catmull-Rom paths, the follow
// action with and without a boundary.
#include "ActionFixture.h"
#include "CCActionBezier.h"
#include "CCActionCatmullRom.h"
#include "CCActionFollow.h"
#include "CCScreenMetrics.h"
#include "cocos2d.h"

USING_NS_CC;

namespace {

class PathActions : public bmtest::ActionFixture {
protected:
    static CCPointArray* points(std::initializer_list<CCPoint> list) {
        CCPointArray* a = CCPointArray::create(list.size());
        for (const CCPoint& p : list)
            a->addControlPoint(p);
        return a;
    }
};

::testing::AssertionResult at(CCNode* node, float x, float y, float tol = 0.01f) {
    CCPoint p = node->getPosition();
    if (fabsf(p.x - x) <= tol && fabsf(p.y - y) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "at (" << p.x << ", " << p.y << "), expected (" << x << ", " << y << ")";
}

}  // namespace

TEST_F(PathActions, BezierPassesTheCurvePointsAndLandsOnTheEnd) {
    ccBezierConfig c;
    c.controlPoint_1 = ccp(0, 100);
    c.controlPoint_2 = ccp(100, 100);
    c.endPosition = ccp(100, 0);
    struct Case {
        const char* name;
        CCActionInterval* action;
        CCPoint start;
        CCPoint mid;  // after half the time
        CCPoint end;
    } cases[] = {
        // Relative: the curve starts where the node stands.
        {"by", CCBezierBy::create(1, c), ccp(10, 20), ccp(60, 95), ccp(110, 20)},
        // Absolute: the same points are places in the parent.
        {"to", CCBezierTo::create(1, c), ccp(10, 20), ccp(51.25f, 77.5f), ccp(100, 0)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        node->setPosition(k.start);
        node->runAction(k.action);
        step(31);  // frame 0 counts as time 0; frame 30 is half of one second
        EXPECT_TRUE(at(node, k.mid.x, k.mid.y, 0.05f));
        step(30);
        EXPECT_TRUE(at(node, k.end.x, k.end.y));
        EXPECT_EQ(0u, node->numberOfRunningActions());
    }
}

TEST_F(PathActions, BezierByReverseWalksBackAndMovesStack) {
    ccBezierConfig c;
    c.controlPoint_1 = ccp(30, 60);
    c.controlPoint_2 = ccp(90, -40);
    c.endPosition = ccp(120, 10);
    CCBezierBy* there = CCBezierBy::create(0.5f, c);
    node->setPosition(ccp(5, 5));
    node->runAction(CCSequence::createWithTwoActions(there, there->reverse()));
    step(31);
    EXPECT_TRUE(at(node, 125, 15));
    step(15);  // the way back at its middle is the way there at its middle
    EXPECT_TRUE(at(node, 5 + ccBezierAt(0, 30, 90, 120, 0.5f), 5 + ccBezierAt(0, 60, -40, 10, 0.5f),
                   0.05f));
    step(15);
    EXPECT_TRUE(at(node, 5, 5));
    EXPECT_EQ(nullptr, CCBezierTo::create(1, c)->reverse());

    // Someone else moving the node shifts the rest of the curve.
    node->setPosition(ccp(0, 0));
    node->runAction(CCBezierBy::create(0.5f, c));
    step(10);
    node->setPosition(ccpAdd(node->getPosition(), ccp(0, 50)));
    step(30);
    EXPECT_TRUE(at(node, 120, 60));
}

TEST_F(PathActions, SplinesPassEveryControlPointAtItsShareOfTheTime) {
    const CCPoint pts[] = {ccp(0, 0), ccp(100, 0), ccp(100, 100), ccp(0, 100)};
    for (float tension : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(tension);
        node->setPosition(ccp(7, 7));
        node->runAction(
            CCCardinalSplineTo::create(1.5f, points({pts[0], pts[1], pts[2], pts[3]}), tension));
        step(1);
        EXPECT_TRUE(at(node, 0, 0));
        for (int i = 1; i < 4; ++i) {
            step(30);  // three segments of half a second each
            EXPECT_TRUE(at(node, pts[i].x, pts[i].y, 0.05f)) << "point " << i;
        }
        EXPECT_EQ(0u, node->numberOfRunningActions());
    }
    // Between the points the tension shapes the curve: tension 1 runs on the chord, lower
    // tensions bulge out of the corner square.
    float y[2];
    for (int i = 0; i < 2; ++i) {
        node->setPosition(CCPointZero);
        node->runAction(CCCardinalSplineTo::create(1.5f, points({pts[0], pts[1], pts[2], pts[3]}),
                                                   i == 0 ? 1.0f : 0.0f));
        step(1 + 30 + 15);  // the middle of the second segment
        y[i] = node->getPositionX();
        manager->removeAllActionsFromTarget(node);
    }
    EXPECT_NEAR(100, y[0], 0.05f);
    EXPECT_GT(y[1], 110);
}

TEST_F(PathActions, SplineByIsRelativeAndItsReverseComesBack) {
    CCCatmullRomBy* by = CCCatmullRomBy::create(1, points({ccp(0, 0), ccp(50, 20), ccp(80, -30)}));
    node->setPosition(ccp(200, 100));
    node->runAction(CCSequence::createWithTwoActions(by, by->reverse()));
    step(31);
    EXPECT_TRUE(at(node, 250, 120, 0.05f));
    step(30);
    EXPECT_TRUE(at(node, 280, 70));
    step(60);
    EXPECT_TRUE(at(node, 200, 100, 0.05f));

    // The To form's reverse runs the points backwards.
    CCCatmullRomTo* to = CCCatmullRomTo::create(1, points({ccp(1, 2), ccp(3, 4), ccp(5, 6)}));
    node->runAction(to->reverse());
    step(1);
    EXPECT_TRUE(at(node, 5, 6));
    step(60);
    EXPECT_TRUE(at(node, 1, 2));
}

TEST_F(PathActions, SplineWithFewPointsNeitherDividesByZeroNorMovesAnywhereElse) {
    node->setPosition(ccp(9, 9));
    node->runAction(CCCardinalSplineTo::create(0.2f, points({ccp(40, 50)}), 0));
    step(3);
    EXPECT_TRUE(at(node, 40, 50));
    step(20);
    EXPECT_TRUE(at(node, 40, 50));

    node->runAction(CCCardinalSplineBy::create(0.2f, points({}), 0));
    step(20);
    EXPECT_TRUE(at(node, 40, 50));
    EXPECT_EQ(0u, node->numberOfRunningActions());
    EXPECT_EQ(nullptr, CCCardinalSplineTo::create(1, nullptr, 0));
}

TEST_F(PathActions, CopiedSplineOwnsItsPoints) {
    CCPointArray* a = points({ccp(0, 0), ccp(10, 0)});
    CCCardinalSplineTo* s = CCCardinalSplineTo::create(0.5f, a, 0);
    CCCardinalSplineTo* copy = static_cast<CCCardinalSplineTo*>(s->copy());
    a->addControlPoint(ccp(99, 99));
    EXPECT_EQ(2u, copy->getPoints()->count());
    node->runAction(copy);
    copy->release();
    step(40);
    EXPECT_TRUE(at(node, 10, 0));
}

TEST_F(PathActions, FollowCentresTheFollowedNodeWithinItsBoundary) {
    const CCSize saved = CCScreenMetrics::winSizeInPoints();
    CCScreenMetrics::setWinSizeInPoints(CCSizeMake(480, 320));
    CCNode* hero = CCNode::create();
    node->addChild(hero);
    struct Case {
        CCRect bounds;
        CCPoint hero;
        CCPoint layer;  // where the follow puts the layer
    } cases[] = {
        {CCRectZero, ccp(1000, 700), ccp(240 - 1000, 160 - 700)},
        // World of 2000 x 1000 from the origin: the view stops at its edges.
        {CCRectMake(0, 0, 2000, 1000), ccp(100, 100), ccp(0, 0)},
        {CCRectMake(0, 0, 2000, 1000), ccp(1000, 500), ccp(-760, -340)},
        {CCRectMake(0, 0, 2000, 1000), ccp(1990, 990), ccp(-1520, -680)},
        // A world smaller than the window stays centred, wherever the hero goes.
        {CCRectMake(0, 0, 200, 100), ccp(190, 90), ccp(140, 110)},
    };
    for (const Case& c : cases) {
        hero->setPosition(c.hero);
        CCFollow* follow = CCFollow::create(hero, c.bounds);
        ASSERT_NE(nullptr, follow);
        node->runAction(follow);
        step(2);
        EXPECT_TRUE(at(node, c.layer.x, c.layer.y)) << c.hero.x << "," << c.hero.y;
        EXPECT_EQ(1u, node->numberOfRunningActions());
        manager->removeAllActionsFromTarget(node);
    }
    // The follow ends when the followed node leaves the stage.
    node->runAction(CCFollow::create(hero));
    step(1);
    hero->removeFromParent();
    step(1);
    EXPECT_EQ(0u, node->numberOfRunningActions());
    EXPECT_EQ(nullptr, CCFollow::create(nullptr));
    CCScreenMetrics::setWinSizeInPoints(saved);
}
