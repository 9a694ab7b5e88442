// The moving sprite natively: the eight-way quantisation, its animation choices and its walks,
// stepped frame by frame at 60 frames a second.
#include <gtest/gtest.h>

#include <cmath>

#include "CCActionInterval.h"
#include "CCActionManager.h"
#include "CCFileUtils.h"
#include "DirectionPad.h"
#include "MonsterSprite.h"
#include "MovingSprite.h"
#include "RenderFixture.h"

using namespace cocos2d;
using bmtest::RenderTest;
using Quill::MovingSprite;

namespace {

class MovingSpriteTest : public RenderTest {
protected:
    // A walk slot whose inner timer shows whether the animation was started anew.
    static CCRepeatForever* slotAction() {
        // The delay shows nothing and serves as a clock. Ten seconds is far longer than the steps
        // taken in these tests, so the repeat never wraps and the elapsed time can be compared
        // directly.
        return CCRepeatForever::create(CCDelayTime::create(10.0f));
    }
    // The cast is unchecked, so pass only actions made by slotAction. The inner elapsed time falls
    // back to zero when the action is started again.
    static float elapsedOf(CCAction* slot) {
        return static_cast<CCRepeatForever*>(slot)->getInnerAction()->getElapsed();
    }
    // Steps the director's shared action manager and so advances every action that is not paused,
    // not just those of one sprite.
    static void runActions(float dt) {
        CCDirector::sharedDirector()->getActionManager()->update(dt);
    }
};

// A monster with empty slots and no figure to find or download.
class BareMonster : public Quill::MonsterSprite {
public:
    // The object is autoreleased, so a caller that needs it beyond the current pool has to retain
    // it.
    static BareMonster* create() {
        BareMonster* m = new BareMonster();
        m->initMonster(Quill::enumStopStateDown);
        m->autorelease();
        return m;
    }
};

// 57.29578 is 180 divided by pi. The length of 100 is arbitrary because only the angle counts; 45
// degrees gives about (70.7, 70.7).
CCPoint atDegrees(float degrees) {
    const float r = degrees / 57.29578f;
    return CCPoint(100.0f * cosf(r), 100.0f * sinf(r));
}

}  // namespace

TEST_F(MovingSpriteTest, QuantisationKeepsAxisBoundsAndLeavesDiagonalBoundsOpen) {
    // Each axis owns 22.5 degrees to either side. The tangent of 22.5 degrees is about 0.4142136,
    // so (10, 4.142135) lies just on the axis side, while 23 degrees is already diagonal. NaN
    // compares false with everything and ends as no direction at all.
    struct Case {
        CCPoint v;
        CCPoint expected;
    } cases[] = {
        {CCPoint(0, 0), CCPoint(1, 0)},           // a zero vector faces right
        {CCPoint(10, 4.142135f), CCPoint(1, 0)},  // 22.5 degrees: still the axis
        {atDegrees(23), CCPoint(1, 1)},          {atDegrees(45), CCPoint(1, 1)},
        {CCPoint(0, 5), CCPoint(0, 1)},          {atDegrees(135), CCPoint(-1, 1)},
        {CCPoint(-3, 0), CCPoint(-1, 0)},        {atDegrees(-135), CCPoint(-1, -1)},
        {CCPoint(0, -2), CCPoint(0, -1)},        {atDegrees(-45), CCPoint(1, -1)},
        {CCPoint(NAN, 1), CCPoint(0, 0)},
    };
    for (const Case& c : cases) {
        CCPoint d = Quill::quantiseDirection(c.v);
        EXPECT_EQ(d.x, c.expected.x) << c.v.x << "," << c.v.y;
        EXPECT_EQ(d.y, c.expected.y) << c.v.x << "," << c.v.y;
    }
}

TEST_F(MovingSpriteTest, DirectionsPickTheirSlotMirrorAndState) {
    // Five slots serve eight directions: those to the right reuse the left-hand animation
    // mirrored. The states in the table equal x + 3 * y, for example (-1, 1) gives 2 and (1, -1)
    // gives -2. (1.7, 1.2) is cut to (1, 1) and so gives 4.
    struct Case {
        CCPoint d;
        int slot;  // 0 Up, 1 Down, 2 Left, 3 UpAndLeft, 4 DownAndLeft
        bool mirrored;
        int state;
    } cases[] = {
        {CCPoint(-1, -1), 4, false, -4}, {CCPoint(0, -1), 1, false, -3},
        {CCPoint(1, -1), 4, true, -2},   {CCPoint(-1, 0), 2, false, -1},
        {CCPoint(1, 0), 2, true, 1},     {CCPoint(-1, 1), 3, false, 2},
        {CCPoint(0, 1), 0, false, 3},    {CCPoint(1.7f, 1.2f), 3, true, 4},  // truncated
    };
    for (const Case& c : cases) {
        // A new sprite for each case, so no mirror or running action carries over from the one
        // before.
        MovingSprite* s = MovingSprite::create();
        CCAction* slots[5] = {slotAction(), slotAction(), slotAction(), slotAction(), slotAction()};
        s->setWalkUpAction(slots[0]);
        s->setWalkDownAction(slots[1]);
        s->setWalkLeftAction(slots[2]);
        s->setWalkUpAndLeftAction(slots[3]);
        s->setWalkDownAndLeftAction(slots[4]);
        s->checkDirection(c.d);
        EXPECT_EQ(s->getActionByTag(Quill::kMovingSpriteActionTag), slots[c.slot]) << c.state;
        EXPECT_EQ(s->isFlipX(), c.mirrored) << c.state;
        EXPECT_EQ(s->getActionState(), c.state);
        // Standing faces the way it walked, with the same mirror.
        CCAction* stand = slotAction();
        // One action fills all the stand slots. The checks after stop() are that it takes over the
        // walk's tag and that the mirror survives the state going to 0.
        s->setStandLeftAction(stand);
        s->setStandDownAndLeftAction(stand);
        s->setStandUpAndLeftAction(stand);
        s->setStandUpAction(stand);
        s->setStandDownAction(stand);
        s->stop();
        EXPECT_EQ(s->getActionState(), 0);
        EXPECT_EQ(s->getActionByTag(Quill::kMovingSpriteActionTag), stand);
        EXPECT_EQ(s->isFlipX(), c.mirrored) << c.state;
    }
}

TEST_F(MovingSpriteTest, NoDirectionVectorLeavesTheAnimationAlone) {
    MovingSprite* s = MovingSprite::create();
    s->setWalkLeftAction(slotAction());
    // Components have to match exactly: (2, 0) has the same x + 3 * y as up and left, yet it must
    // not start that walk.
    for (CCPoint d : {CCPoint(0, 0), CCPoint(2, 0), CCPoint(0, -3)}) {
        s->checkDirection(d);
        EXPECT_EQ(s->getActionState(), 0);
        EXPECT_EQ(s->getActionByTag(Quill::kMovingSpriteActionTag), nullptr);
    }
    // Neither 8 nor 0 is one of the eight direction states, so no animation may start.
    s->setStopAction(8);
    s->checkStopDirection(0);
    EXPECT_EQ(s->getActionByTag(Quill::kMovingSpriteActionTag), nullptr);
}

TEST_F(MovingSpriteTest, StickWalkStopsOthersAndRestartsOnlyOnAChange) {
    MovingSprite* s = MovingSprite::create();
    CCAction* left = slotAction();
    CCAction* up = slotAction();
    s->setWalkLeftAction(left);
    s->setWalkUpAction(up);
    CCAction* scripted = s->runAction(CCRepeatForever::create(CCDelayTime::create(1)));
    // Both halves are cut to zero. The sprite still enters the stick state and loses all its
    // actions, including the one started outside the walk slots.
    s->walkWithDirection(CCPoint(0.5f, 0.5f));  // no direction vector: only stops
    EXPECT_EQ(s->getMoveState(), Quill::enumMoveStateStick);
    EXPECT_EQ(s->getActionState(), 0);
    EXPECT_EQ(s->numberOfRunningActions(), 0u);
    (void)scripted;

    s->walkWithDirection(CCPoint(1, 0));
    s->resumeSchedulerAndActions();  // off stage its actions wait
    runActions(0.1f);                // an action's first step counts no time
    runActions(0.25f);
    // The repeated call must not restart the animation, because a held stick can report the same
    // direction again and again. The clock still reads 0.25, as the step of 0.1 was the uncounted
    // first one.
    s->walkWithDirection(CCPoint(1, 0));
    EXPECT_FLOAT_EQ(elapsedOf(left), 0.25f) << "the same direction walks on";
    s->checkDirection(CCPoint(1, 0));
    EXPECT_FLOAT_EQ(elapsedOf(left), 0.0f) << "checkDirection starts it again";
    s->walkWithDirection(CCPoint(0, 1));
    EXPECT_EQ(s->getActionByTag(Quill::kMovingSpriteActionTag), up);
    // The walk to the left was replaced, not joined, by the walk up.
    EXPECT_EQ(s->numberOfRunningActions(), 1u);
    const CCPoint before = s->getPosition();
    // In the stick state update leaves the position to someone else, unlike in the point and path
    // walks below.
    s->update(1.0f / 60);
    EXPECT_EQ(s->getPosition().x, before.x) << "the stick's owner moves the sprite";
}

TEST_F(MovingSpriteTest, PointWalkAdvancesAtOneHundredSixtyPointsASecondAndSnaps) {
    MovingSprite* s = MovingSprite::create();
    s->walkWithPoint(CCPoint(100, 0));
    EXPECT_EQ(s->getActionState(), 1);
    s->update(1.0f / 60);
    // 160 points a second over 60 frames is 2.6667 points a frame.
    EXPECT_NEAR(s->getPositionX(), 2.6667f, 1e-3);
    // 61 frames would cover about 162 points, well past the target at 100, so the exact value
    // below shows that the overshoot is cut off.
    for (int i = 0; i < 60; ++i)
        s->update(1.0f / 60);
    EXPECT_EQ(s->getPositionX(), 100.0f) << "held on the target once passed";
    EXPECT_EQ(s->getActionState(), 1) << "without a path arrival is not handled";

    MovingSprite* own = MovingSprite::create();
    own->setPosition(CCPoint(40, 40));
    // Target and position are the same. The zero vector still picks the animation to the right,
    // but the sprite must not drift from (40, 40).
    own->walkWithPoint(CCPoint(40, 40));
    EXPECT_EQ(own->getActionState(), 1) << "a zero vector walks to the right";
    own->update(1.0f / 60);
    EXPECT_EQ(own->getPosition().x, 40.0f);
    EXPECT_EQ(own->getPosition().y, 40.0f);
}

TEST_F(MovingSpriteTest, PathWalkConsumesTheArrayAndStopsAtItsEnd) {
    MovingSprite* s = MovingSprite::create();
    CCPointArray* path = CCPointArray::create(3);
    path->addControlPoint(CCPoint(30, 0));
    path->addControlPoint(CCPoint(30, 30));
    s->walkWithMulPoint(path);
    // The first point is taken out when the walk starts, so only the second is left in the array.
    EXPECT_EQ(path->count(), 1u);
    int frames = 0;
    // The limit of 600 frames keeps a walk that never arrives from hanging the test.
    while (s->getActionState() != 0 && frames < 600) {
        s->update(1.0f / 60);
        ++frames;
    }
    EXPECT_EQ(s->getActionState(), 0);
    EXPECT_EQ(path->count(), 0u) << "the script's own array is used up";
    // Arrival counts within the square root of 30, about 5.48 points, hence the tolerance of 5.5.
    EXPECT_NEAR(s->getPositionY(), 30.0f, 5.5f);
    // 60 points at 2.67 a frame, arriving within sqrt(30) of each point.
    EXPECT_GT(frames, 18);
    EXPECT_LT(frames, 24);

    MovingSprite* here = MovingSprite::create();
    here->setPosition(CCPoint(5, 5));
    // Puts the sprite in a walking state first, so the 0 expected below shows a real stop and not
    // just the initial value.
    here->checkDirection(CCPoint(1, 0));
    CCPointArray* one = CCPointArray::create(1);
    one->addControlPoint(CCPoint(6, 6));  // squared distance 2: already there
    here->walkWithMulPoint(one);
    EXPECT_EQ(here->getActionState(), 0);
    EXPECT_EQ(one->count(), 0u);

    MovingSprite* empty = MovingSprite::create();
    // With no point to walk to the sprite stays standing, but it keeps the empty array as its
    // path.
    empty->walkWithMulPoint(CCPointArray::create(1));
    EXPECT_EQ(empty->getActionState(), 0);
    EXPECT_NE(empty->getPath(), nullptr);
}

TEST_F(MovingSpriteTest, EnemyListIsTheScriptsOwnArray) {
    MovingSprite* s = MovingSprite::create();
    s->clearEnemy();  // no array yet: nothing happens
    s->removeEnemyByTag(3);
    CCArray* enemies = CCArray::create();
    for (int tag : {3, 4, 3}) {
        MovingSprite* e = MovingSprite::create();
        e->setTag(tag);
        enemies->addObject(e);
    }
    s->setEnemy(enemies);
    // A borrowed pointer; the array's own reference keeps the object alive for the comparison
    // below.
    CCObject* last = enemies->objectAtIndex(2);
    s->removeEnemyByTag(3);
    ASSERT_EQ(enemies->count(), 2u);
    // Removing the first 3 turns the tags 3, 4, 3 into 4, 3, so the former third object moves to
    // index 1.
    EXPECT_EQ(enemies->objectAtIndex(1), last) << "only the first match goes";
    s->removeEnemyByTag(9);
    EXPECT_EQ(enemies->count(), 2u);
    // Emptied in place: the count is read from the local array, which the sprite shares and did
    // not copy.
    s->clearEnemy();
    EXPECT_EQ(enemies->count(), 0u);
}

TEST_F(MovingSpriteTest, StickLayerWithoutAScriptEngineDrivesTheHero) {
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    // The search paths are shared by the program, so they are saved here and restored at the end.
    std::vector<std::string> saved = files->getSearchPaths();
    files->addSearchPath(BM_ACTOR_DATA_DIR);
    // Drops remembered lookups, so names resolved before the path was added are searched for
    // again.
    files->purgeCachedEntries();
    MovingSprite* plain = MovingSprite::create();
    // Stated as a precondition, because the expectations below are about the path without a
    // script, where the layer moves the hero itself.
    ASSERT_EQ(plain->getScriptType(), kScriptTypeNone) << "this test runs without a script engine";
    Quill::MonsterSprite* hero = BareMonster::create();
    Quill::StickLayer* layer = Quill::StickLayer::create(hero, 0);
    ASSERT_NE(layer, nullptr);
    Quill::DirectionPad* pad = layer->getDirectionPad();
    EXPECT_EQ(pad->getRadius(), 64.0f);
    EXPECT_EQ(pad->getPosition().x, 150.0f);
    EXPECT_EQ(pad->getDelegate(), layer);
    // The delegate calls are made by hand in the order of a touch: direction change, hold,
    // release. The vector (0, 1) gives the hero the up state, and the hold must not change it.
    layer->didChangeDirectionTo(pad, CCPoint(0, 1));
    EXPECT_EQ(hero->getActionState(), Quill::enumActionStateUp);
    EXPECT_EQ(hero->getMoveState(), Quill::enumMoveStateStick);
    layer->isHoldingDirection(pad, CCPoint(0, 1));
    EXPECT_EQ(hero->getActionState(), Quill::enumActionStateUp);
    layer->directionPadTouchEnded(pad, CCPoint(10, 10));
    EXPECT_EQ(hero->getActionState(), 0) << "the release stops the hero";
    files->setSearchPaths(saved);
    files->purgeCachedEntries();
    // Runs after the paths are restored; with images that cannot be found, create returns null
    // instead of a pad without pictures.
    EXPECT_EQ(Quill::DirectionPad::create("missing_bg.png", "missing.png", 64), nullptr);
}
