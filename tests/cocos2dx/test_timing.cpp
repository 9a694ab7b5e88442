// Scheduler ordering and intervals; action timing.
#include <gtest/gtest.h>

#include "ActionFixture.h"
#include "FakeScriptEngine.h"
#include "cocos2d.h"

USING_NS_CC;

namespace {

// One frame at 60 frames a second. The durations below come out as whole frames of it: 0.5 s is 30
// frames, 0.25 s is 15 and 0.1 s is 6.
const float kFrame = 1.0f / 60.0f;

// Pops the current autorelease pool, which releases the references that create() and autorelease()
// left in it. Call it only after the last use of a pointer that nothing else retains.
void drain() {
    CCPoolManager::sharedPoolManager()->pop();
}

// A scheduler target that records its calls. Several Targets can share one log, so the order of
// names in it is the order of their update calls. They live on the stack: the reference each
// starts with is never released, so the scheduler's own retain and release do not delete them.
class Target : public CCObject {
public:
    Target(std::vector<std::string>* log, const std::string& name) : m_log(log), m_name(name) {}
    void update(float) override {
        m_log->push_back(m_name);
        if (m_unscheduleSelf)
            m_scheduler->unscheduleUpdateForTarget(this);
    }
    void tick(float) {
        ++ticks;
        if (m_unscheduleTick)
            m_scheduler->unscheduleSelector(schedule_selector(Target::tick), this);
    }
    void other(float) { ++others; }

    std::vector<std::string>* m_log;
    std::string m_name;
    // Must be set before either unschedule flag is raised, because update and tick then call
    // through it.
    CCScheduler* m_scheduler = nullptr;
    bool m_unscheduleSelf = false;
    bool m_unscheduleTick = false;
    int ticks = 0;
    int others = 0;
};

}  // namespace

// A lower priority number runs earlier, and equal numbers keep the order of scheduling. So e (-10)
// and c (-3) come first, then b and d (both 0, b scheduled before d), then a (5).
TEST(Scheduler, UpdatesRunByPriorityThenOrderOfScheduling) {
    std::vector<std::string> log;
    CCScheduler* s = new CCScheduler();
    Target a(&log, "a"), b(&log, "b"), c(&log, "c"), d(&log, "d"), e(&log, "e");
    s->scheduleUpdateForTarget(&a, 5, false);
    s->scheduleUpdateForTarget(&b, 0, false);
    s->scheduleUpdateForTarget(&c, -3, false);
    s->scheduleUpdateForTarget(&d, 0, false);
    s->scheduleUpdateForTarget(&e, -10, false);
    s->update(kFrame);
    EXPECT_EQ((std::vector<std::string>{"e", "c", "b", "d", "a"}), log);

    // Unscheduling the running one from inside its update, and pausing another.
    log.clear();
    b.m_scheduler = s;
    b.m_unscheduleSelf = true;
    s->pauseTarget(&d);
    EXPECT_TRUE(s->isTargetPaused(&d));
    // In the first of these two frames b still logs its name and then unschedules itself, and a
    // must follow all the same. In the second frame b is gone. d is paused in both, so the log
    // reads e, c, b, a and then e, c, a.
    s->update(kFrame);
    s->update(kFrame);
    EXPECT_EQ((std::vector<std::string>{"e", "c", "b", "a", "e", "c", "a"}), log);
    // Pausing kept d's entry in the list, so after resuming it runs at its old place between c and
    // a without being scheduled again.
    s->resumeTarget(&d);
    log.clear();
    s->update(kFrame);
    EXPECT_EQ((std::vector<std::string>{"e", "c", "d", "a"}), log);
    s->unscheduleAll();
    s->release();
}

namespace {
// Schedules other targets from inside its own update, ahead of itself in priority.
class Spawner : public CCObject {
public:
    CCScheduler* s = nullptr;
    std::vector<Target*> toAdd;
    std::vector<std::string>* log = nullptr;
    void update(float) override {
        log->push_back("spawner");
        for (Target* t : toAdd)
            s->scheduleUpdateForTarget(t, -100, false);
        // Emptied so that the update of the next frame does not schedule the same targets a second
        // time.
        toAdd.clear();
    }
};
}  // namespace

// early gets priority -100, in front of the entry that is running, so its place has already been
// passed in this frame. The spawner stands between a and b, so b also shows that the list can grow
// during the walk without an entry being skipped or run twice.
TEST(Scheduler, SchedulingFromInsideAnUpdateWaitsForTheNextFrame) {
    std::vector<std::string> log;
    CCScheduler* s = new CCScheduler();
    Target a(&log, "a"), b(&log, "b"), early(&log, "early");
    Spawner sp;
    sp.s = s;
    sp.log = &log;
    sp.toAdd = {&early};
    s->scheduleUpdateForTarget(&a, -5, false);
    s->scheduleUpdateForTarget(&sp, -5, false);
    s->scheduleUpdateForTarget(&b, -5, false);
    s->update(kFrame);
    EXPECT_EQ((std::vector<std::string>{"a", "spawner", "b"}), log);
    log.clear();
    s->update(kFrame);
    EXPECT_EQ((std::vector<std::string>{"early", "a", "spawner", "b"}), log);
    s->unscheduleAll();
    s->release();
}

TEST(Scheduler, IntervalFirstCallComesAfterOneIntervalWithRepeatAndDelay) {
    std::vector<std::string> log;
    CCScheduler* s = new CCScheduler();
    Target t(&log, "t");
    t.m_scheduler = s;
    // 3 frames per interval; the first update only starts the count.
    s->scheduleSelector(schedule_selector(Target::tick), &t, 3 * kFrame, false);
    std::vector<int> seen;
    for (int i = 0; i < 10; ++i) {
        s->update(kFrame);
        seen.push_back(t.ticks);
    }
    // Update 1 sets the elapsed time to 0, and updates 2 to 4 add three frames, so the first tick
    // falls in update 4 (index 3). The next ones follow every three updates, in updates 7 and 10.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2, 3}), seen);

    // repeat 2 = three calls in all, the first after the delay; then it is gone.
    Target r(&log, "r");
    // The arguments after the target are interval, repeat count and delay. Update 1 starts the
    // count, the delay of four frames ends in update 5, and the two repeats follow in updates 7
    // and 9, so 30 updates leave ample room for a wrong fourth call.
    s->scheduleSelector(schedule_selector(Target::other), &r, 2 * kFrame, 2, 4 * kFrame, false);
    for (int i = 0; i < 30; ++i)
        s->update(kFrame);
    EXPECT_EQ(3, r.others);
    EXPECT_FALSE(s->isScheduledForTarget(schedule_selector(Target::other), &r));

    // Unscheduling from inside the callback stops it at once.
    t.m_unscheduleTick = true;
    // t kept ticking during the 30 updates above, so the count is read again here instead of being
    // taken from seen.
    int before = t.ticks;
    for (int i = 0; i < 10; ++i)
        s->update(kFrame);
    // Ten frames span three intervals of t, so a timer that survived its own unscheduling would
    // show up as more than one new tick.
    EXPECT_EQ(before + 1, t.ticks);
    EXPECT_FALSE(s->isScheduledForTarget(schedule_selector(Target::tick), &t));

    // Pausing a target holds its timers.
    Target p(&log, "p");
    // Interval 0 means a call on each update, apart from the first one, which only starts the
    // count.
    s->scheduleSelector(schedule_selector(Target::tick), &p, 0, false);
    s->pauseTarget(&p);
    for (int i = 0; i < 5; ++i)
        s->update(kFrame);
    EXPECT_EQ(0, p.ticks);
    // p was paused already, and the returned set must still hold it, since resumeTargets wakes
    // just the targets in the set.
    CCSet* paused = s->pauseAllTargets();
    EXPECT_TRUE(paused->containsObject(&p));
    s->resumeTargets(paused);
    s->update(kFrame);
    s->update(kFrame);
    // Two updates give one tick: the first starts the count. The five updates spent paused did not
    // start it, or there would be two ticks here.
    EXPECT_EQ(1, p.ticks);
    s->unscheduleAll();
    s->release();
    drain();
}

TEST(Scheduler, ScriptFunctionsTimeScaleAndEntryRemoval) {
    std::vector<std::string> log;
    CCScriptEngineManager::sharedManager()->setScriptEngine(new FakeScriptEngine(&log));
    CCScheduler* s = new CCScheduler();
    // Returns an id for the entry, which is not the handler number 7. Two entries must get
    // different ids, because unscheduleScriptEntry finds the entry by this id.
    unsigned int every = s->scheduleScriptFunc(7, 0, false);
    unsigned int slow = s->scheduleScriptFunc(8, 1.0f, false);
    EXPECT_NE(every, slow);
    s->setTimeScale(30);  // each frame now counts as half a second
    for (int i = 0; i < 4; ++i)
        s->update(kFrame);
    int sevens = (int)std::count(log.begin(), log.end(), "schedule:7");
    int eights = (int)std::count(log.begin(), log.end(), "schedule:8");
    // Handler 7 has interval 0, so update 1 starts its count and updates 2, 3 and 4 call it.
    // Handler 8 waits for 1 s: its elapsed time is 0, 0.5 and then 1.0 in update 3, which calls it
    // once, and update 4 brings it only halfway to the next call.
    EXPECT_EQ(3, sevens);
    EXPECT_EQ(1, eights);
    s->unscheduleScriptEntry(every);
    log.clear();
    s->update(kFrame);
    s->update(kFrame);
    EXPECT_EQ(0, (int)std::count(log.begin(), log.end(), "schedule:7"));
    s->unscheduleAll();
    s->release();
    // The fake engine writes to log through the pointer it was given, so it is taken out before
    // log goes out of scope.
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    drain();
}

using ActionTiming = bmtest::ActionFixture;

TEST_F(ActionTiming, HalfSecondMoveLandsExactlyOnFrameThirty) {
    // Start and target are not round binary fractions, so adding the rounded difference to the
    // start could miss the target in the last bits. The comparison after frame 30 watches for
    // that.
    node->setPosition(ccp(0.1f, 3.3f));
    CCPoint target = ccp(123.7f, -45.3f);
    node->runAction(CCMoveTo::create(0.5f, target));
    step();  // frame 0: the first step counts as elapsed 0
    EXPECT_FLOAT_EQ(0.1f, node->getPositionX());
    // These steps are frames 1 to 29. At 29/30 of the way the node must not have arrived and the
    // action must still be running, which catches an action that ends a frame early.
    step(29);
    EXPECT_FALSE(node->getPosition().equals(target));
    EXPECT_EQ(1u, node->numberOfRunningActions());
    step();  // frame 30
    EXPECT_TRUE(node->getPosition().equals(target));
    EXPECT_EQ(0u, node->numberOfRunningActions());
}

TEST_F(ActionTiming, SequenceRunsInOrderAndCallsBack) {
    std::vector<std::string> log;
    CCScriptEngineManager::sharedManager()->setScriptEngine(new FakeScriptEngine(&log));
    // 0.25 s of moving, an instant callback and 0.25 s of scaling make 0.5 s in all, since an
    // instant action adds no time. The callback is given as the script handler number 42.
    CCSequence* seq = CCSequence::create(CCMoveBy::create(0.25f, ccp(10, 0)),
                                         CCCallFunc::create(42), CCScaleTo::create(0.25f, 3), NULL);
    EXPECT_FLOAT_EQ(0.5f, seq->getDuration());
    node->runAction(seq);
    step(16);  // frames 0..15: the move is done at frame 15
    EXPECT_FLOAT_EQ(10, node->getPositionX());
    EXPECT_EQ((std::vector<std::string>{"callfunc:42"}), log);
    // The scaling begins only after the move and the callback, so at frame 15 the scale is still
    // the initial 1.
    EXPECT_FLOAT_EQ(1, node->getScale());
    step(15);
    EXPECT_FLOAT_EQ(3, node->getScale());
    EXPECT_EQ(0u, node->numberOfRunningActions());
    // The steps after frame 15 must not fire the callback again.
    EXPECT_EQ(1u, log.size());
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
}

TEST_F(ActionTiming, RepeatForeverTagsStopAndPause) {
    CCAction* spin = CCRepeatForever::create(CCRotateBy::create(0.5f, 90));
    spin->setTag(7);
    node->runAction(spin);
    // Frame 0 plus 60 frames is 1 s, or two rounds of 90 degrees. The result is compared with a
    // tolerance because each round starts from the angle the last one reached.
    step(61);  // two rounds
    EXPECT_NEAR(180, node->getRotation(), 1e-3);
    EXPECT_EQ(spin, node->getActionByTag(7));
    node->pauseSchedulerAndActions();
    step(30);
    EXPECT_NEAR(180, node->getRotation(), 1e-3);
    node->resumeSchedulerAndActions();
    // 15 frames are half a round, which adds 45 degrees to 180. The 30 paused frames must not
    // count, or the angle would jump on resuming.
    step(15);
    EXPECT_NEAR(225, node->getRotation(), 1e-3);
    node->stopActionByTag(7);
    EXPECT_EQ(nullptr, node->getActionByTag(7));
    step(5);
    EXPECT_NEAR(225, node->getRotation(), 1e-3);

    CCRepeat* three = CCRepeat::create(CCMoveBy::create(0.1f, ccp(1, 0)), 3);
    node->setPosition(CCPointZero);
    node->runAction(three);
    // Three rounds of 6 frames need 19 steps including frame 0. The steps beyond that show that no
    // fourth round adds to x.
    step(40);
    EXPECT_NEAR(3, node->getPositionX(), 1e-4);
    EXPECT_EQ(0u, node->numberOfRunningActions());
}

TEST_F(ActionTiming, RemoveSelfInSequenceAndStopDuringUpdate) {
    CCNode* parent = CCNode::create();
    // create() returns an autoreleased node, so the test takes its own reference and gives it back
    // with release() below.
    parent->retain();
    // Makes the parent running, so that the child added next is entered too. The actions of a node
    // that is not running are held paused.
    parent->onEnter();
    CCNode* child = CCNode::create();
    parent->addChild(child);
    child->runAction(CCSequence::create(CCDelayTime::create(0.1f), CCRemoveSelf::create(), NULL));
    child->runAction(CCRotateBy::create(1, 90));
    // Frames 0 to 5: the delay of 0.1 s ends on frame 6, so the child must still be there.
    step(6);
    EXPECT_EQ(1u, parent->getChildrenCount());
    step(1);  // the child removes itself (and its other action is stopped) mid-update
    EXPECT_EQ(0u, parent->getChildrenCount());
    // The parent's reference to the child is gone, so child is not used from here on. These steps
    // check that the action manager carries on after losing a target in mid-update.
    step(3);
    parent->onExit();
    parent->release();

    // Ease and spawn: they also end on the exact values.
    node->setPosition(CCPointZero);
    node->runAction(CCSpawn::create(CCEaseIn::create(CCMoveTo::create(0.5f, ccp(33.3f, 7.7f)), 2),
                                    CCEaseOut::create(CCScaleTo::create(0.25f, 0.3f), 3), NULL));
    // Both easing curves map 1 to 1, so easing does not shift the end values. The scaling is over
    // at 0.25 s and must hold its value while the move goes on to 0.5 s.
    step(31);
    EXPECT_TRUE(node->getPosition().equals(ccp(33.3f, 7.7f)));
    EXPECT_EQ(0.3f, node->getScale());

    // copy and reverse
    CCMoveBy* by = CCMoveBy::create(0.2f, ccp(5, 5));
    CCMoveBy* copy = static_cast<CCMoveBy*>(by->copy());
    // copy() hands its caller a reference. Passing it to the pool leaves the sequence as the
    // owner.
    copy->autorelease();
    node->setPosition(CCPointZero);
    node->runAction(CCSequence::create(copy, by->reverse(), NULL));
    // Each half takes 12 frames. Frame 12 ends the copied move at x = 5, and the 12 steps after it
    // take the reversed one back to 0.
    step(13);
    EXPECT_NEAR(5, node->getPositionX(), 1e-4);
    step(12);
    EXPECT_NEAR(0, node->getPositionX(), 1e-4);
}

TEST_F(ActionTiming, FadesAndTintsOnRgbaNodes) {
    CCNodeRGBA* n = CCNodeRGBA::create();
    n->onEnter();
    // The opacity goes to 0 and then to 100, so a final 100 shows that the second fade ran after
    // the first. The three timed actions take 18 frames, and 30 updates cover them and the hiding.
    n->runAction(CCSequence::create(CCFadeOut::create(0.1f), CCFadeTo::create(0.1f, 100),
                                    CCTintTo::create(0.1f, 10, 20, 30), CCHide::create(), NULL));
    for (int i = 0; i < 30; ++i)
        manager->update(kFrame);
    EXPECT_EQ(100, n->getOpacity());
    EXPECT_EQ(20, n->getColor().g);
    EXPECT_FALSE(n->isVisible());
    n->onExit();
    n->cleanup();
}

TEST_F(ActionTiming, ManyTargetsFinishingInOneFrameDoNotMakeOthersSkip) {
    // Holds plain pointers to autoreleased nodes, so the pool must not be drained before the
    // clean-up loop at the end.
    std::vector<CCNode*> nodes;
    for (int i = 0; i < 40; ++i) {
        CCNode* n = CCNode::create();
        n->onEnter();
        nodes.push_back(n);
        if (i < 30) {
            n->runAction(CCDelayTime::create(3 * kFrame));
        } else {
            // 60 points in 1 s is one point a frame, so a node that missed a single update would
            // stand at 9 instead of 10.
            n->runAction(CCMoveBy::create(1.0f, ccp(60, 0)));
        }
    }
    step(11);  // frames 0..10: the delays end on frame 3, the moves have run 10 frames
    for (int i = 30; i < 40; ++i)
        EXPECT_NEAR(10, nodes[i]->getPositionX(), 1e-3) << i;
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(0u, nodes[i]->numberOfRunningActions());
    for (CCNode* n : nodes) {
        n->onExit();
        n->cleanup();
    }
}

namespace {
// Receives the four kinds of native callback and notes each with its argument, so a single list
// shows both the order and the values passed. withData expects a C string behind its pointer, and
// withObject expects a CCString.
class Callee : public CCObject {
public:
    std::vector<std::string> calls;
    void plain() { calls.push_back("plain"); }
    void withNode(CCNode* n) { calls.push_back("node:" + std::to_string(n->getTag())); }
    void withData(CCNode* n, void* d) {
        calls.push_back("data:" + std::to_string(n->getTag()) + ":" + static_cast<const char*>(d));
    }
    void withObject(CCObject* o) {
        calls.push_back(std::string("object:") + static_cast<CCString*>(o)->getCString());
    }
};
}  // namespace

TEST_F(ActionTiming, InstantActionsAndNativeCallbacksRunInOrder) {
    Callee* callee = new Callee();
    node->setTag(4);
    // The action gets just a bare pointer to this data, so the data has to outlive the sequence.
    static const char kData[] = "d";
    node->runAction(CCSequence::create(
        CCCallFunc::create(callee, callfunc_selector(Callee::plain)), CCHide::create(),
        CCCallFuncN::create(callee, callfuncN_selector(Callee::withNode)),
        CCPlace::create(ccp(7, 8)), CCToggleVisibility::create(),
        CCCallFuncND::create(callee, callfuncND_selector(Callee::withData), (void*)kData),
        CCCallFuncO::create(callee, callfuncO_selector(Callee::withObject), CCString::create("o")),
        NULL));
    EXPECT_EQ(5u, callee->retainCount());  // each of the four callbacks retains its target
    // One step runs the whole sequence, because no action in it takes time. The node is hidden and
    // then toggled, so it ends up visible.
    step();
    EXPECT_EQ((std::vector<std::string>{"plain", "node:4", "data:4:d", "object:o"}), callee->calls);
    EXPECT_TRUE(node->isVisible());
    EXPECT_FLOAT_EQ(8, node->getPositionY());
    EXPECT_EQ(0u, node->numberOfRunningActions());
    drain();
    EXPECT_EQ(1u, callee->retainCount());  // released with the finished sequence
    callee->release();

    // CCSpeed doubles the pace: a 1 s move is over after half a second.
    node->setPosition(CCPointZero);
    node->runAction(CCSpeed::create(CCMoveTo::create(1.0f, ccp(30, 0)), 2));
    step(31);
    EXPECT_FLOAT_EQ(30, node->getPositionX());
    EXPECT_EQ(0u, node->numberOfRunningActions());
}

// A script that hands one action object to two nodes: the action moves to the second node
// (an action has one target), and both lists let go of it once it is done.
TEST_F(ActionTiming, OneActionRunByTwoNodesEndsOnBoth) {
    CCNode* other = CCNode::create();
    other->onEnter();
    CCMoveTo* move = CCMoveTo::create(0.1f, ccp(10, 20));
    node->runAction(move);
    other->runAction(move);
    // The move needs 6 frames, so by now it is long done and both nodes must have dropped it.
    step(20);
    EXPECT_TRUE(other->getPosition().equals(ccp(10, 20)));
    EXPECT_EQ(0u, node->numberOfRunningActions());
    EXPECT_EQ(0u, other->numberOfRunningActions());
    step(5);
    other->onExit();
    other->cleanup();
}

// Arrays for sequences and spawns come from the scripts: an entry that is no finite-time
// action gives no action and a log line; the engine never steps it as one.
TEST_F(ActionTiming, SequenceAndSpawnArraysWithOtherObjectsAreRefused) {
    std::vector<std::string> lines;
    // The sink captures lines by reference and must be reset before lines goes out of scope.
    CCLogSetSink([&lines](const std::string& l) { lines.push_back(l); });
    CCArray* withNode = CCArray::create(CCDelayTime::create(0.1f), CCNode::create(), NULL);
    // CCSpeed is an action but not a finite-time one, so a check that just asks for any action
    // would let it through.
    CCArray* withSpeed = CCArray::create(CCDelayTime::create(0.1f),
                                         CCSpeed::create(CCDelayTime::create(1), 2), NULL);
    EXPECT_EQ(nullptr, CCSequence::create(withNode));
    EXPECT_EQ(nullptr, CCSpawn::create(withNode));
    EXPECT_EQ(nullptr, CCSequence::create(withSpeed));
    EXPECT_EQ(nullptr, CCSpawn::create(withSpeed));
    CCLogSetSink(nullptr);
    // One line for each of the four refused calls.
    EXPECT_EQ(4u, lines.size());

    CCArray* good = CCArray::create(CCMoveBy::create(0.1f, ccp(6, 0)), CCDelayTime::create(0.1f),
                                    CCMoveBy::create(0.1f, ccp(0, 6)), NULL);
    CCSequence* seq = CCSequence::create(good);
    ASSERT_NE(nullptr, seq);
    EXPECT_FLOAT_EQ(0.3f, seq->getDuration());
    // An array with a single entry is valid too, and the spawn takes its duration from that entry.
    CCSpawn* spawn = CCSpawn::create(CCArray::create(CCDelayTime::create(0.2f), NULL));
    ASSERT_NE(nullptr, spawn);
    EXPECT_FLOAT_EQ(0.2f, spawn->getDuration());
}
