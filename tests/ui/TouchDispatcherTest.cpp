// Touch dispatch order, claiming, swallowing and registration changes during a dispatch.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CCSet.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"
#include "CCTouchHandler.h"

using namespace cocos2d;

namespace {

// All recorders write to this one log, so a test can compare the order of calls across delegates.
// SetUp clears it, and tests clear it again to look at a single phase on its own.
std::vector<std::string> g_events;

// A delegate that writes "name:phase" for every call and claims touches when asked to.
class Recorder : public CCObject, public CCTouchDelegate {
public:
    explicit Recorder(const std::string& name, bool claims = false)
        : m_name(name), m_claims(claims) {}
    bool ccTouchBegan(CCTouch*, CCEvent*) override {
        g_events.push_back(m_name + ":began");
        // The call is logged before the hook runs, so a hook that changes the dispatcher acts in
        // the middle of a delivery with this delegate's own entry already in place.
        if (onBegan) {
            onBegan();
        }
        // The same answer is given for every touch asked about, so with two touches in the set a
        // claiming recorder claims both.
        return m_claims;
    }
    void ccTouchMoved(CCTouch*, CCEvent*) override { g_events.push_back(m_name + ":moved"); }
    void ccTouchEnded(CCTouch*, CCEvent*) override { g_events.push_back(m_name + ":ended"); }
    void ccTouchCancelled(CCTouch*, CCEvent*) override {
        g_events.push_back(m_name + ":cancelled");
    }
    void ccTouchesBegan(CCSet* touches, CCEvent*) override {
        // The number of touches is part of the entry, which lets a test see how many were left
        // over after the targeted delegates had their turn.
        g_events.push_back(m_name + ":all-began:" + std::to_string(touches->count()));
    }
    void ccTouchesMoved(CCSet* touches, CCEvent*) override {
        g_events.push_back(m_name + ":all-moved:" + std::to_string(touches->count()));
    }
    void ccTouchesEnded(CCSet* touches, CCEvent*) override {
        g_events.push_back(m_name + ":all-ended:" + std::to_string(touches->count()));
    }
    std::function<void()> onBegan;

private:
    std::string m_name;
    bool m_claims;
};

// Gives each test a fresh dispatcher and a set holding one touch. Recorders come from make, which
// keeps them alive until after the dispatcher is gone.
class TouchDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_events.clear();
        dispatcher = new CCTouchDispatcher();
        dispatcher->init();
        touch = new CCTouch();
        touch->setTouchInfo(1, 10, 10);
        touches = new CCSet();
        touches->addObject(touch);
    }
    void TearDown() override {
        // The blocker is static and outlives the dispatcher. One that captured a test's local
        // variable by reference must not stay installed for the next test.
        CCTouchDispatcher::setTouchBlocker(nullptr);
        // The dispatcher goes before the recorders, so a delegate it still has registered is a
        // live object while it is torn down.
        dispatcher->release();
        touches->release();
        touch->release();
        for (Recorder* r : recorders) {
            r->release();
        }
    }
    // The vector owns the reference that new created, and TearDown gives it back. Recorders stand
    // in order of creation, so recorders[2] is the third one made.
    Recorder* make(const std::string& name, bool claims = false) {
        Recorder* r = new Recorder(name, claims);
        recorders.push_back(r);
        return r;
    }
    // Sends the fixture's whole set through the dispatcher's general entry point. The event lives
    // only for the length of the call.
    void phase(unsigned int index) {
        CCEvent event;
        dispatcher->touches(touches, &event, index);
    }

    CCTouchDispatcher* dispatcher = nullptr;
    CCTouch* touch = nullptr;
    CCSet* touches = nullptr;
    std::vector<Recorder*> recorders;
};

typedef std::vector<std::string> Events;

}  // namespace

TEST_F(TouchDispatcherTest, TargetedDelegatesAreAskedLowestPriorityFirstNewestFirstOnTies) {
    dispatcher->addTargetedDelegate(make("a"), 0, false);
    dispatcher->addTargetedDelegate(make("b"), -10, false);
    dispatcher->addTargetedDelegate(make("c"), 5, false);
    dispatcher->addTargetedDelegate(make("d"), 0, false);  // same as a, added later: first
    phase(CCTOUCHBEGAN_INDEX);
    EXPECT_EQ(g_events, (Events{"b:began", "d:began", "a:began", "c:began"}));

    g_events.clear();
    // None of the four claims, so every began still reaches them all. Moving c from 5 to -20 puts
    // it below b at -10, and the order of the other three stays as it was.
    dispatcher->setPriority(-20, recorders[2]);  // c moves to the front
    phase(CCTOUCHBEGAN_INDEX);
    EXPECT_EQ(g_events, (Events{"c:began", "b:began", "d:began", "a:began"}));
}

// The first delegate both claims and swallows at began, so neither the second targeted delegate
// nor the standard one hears of the touch in any of the three phases.
TEST_F(TouchDispatcherTest, SwallowingClaimerHidesTheTouchFromLaterDelegates) {
    dispatcher->addTargetedDelegate(make("first", true), -5, true);
    dispatcher->addTargetedDelegate(make("second"), 0, false);
    dispatcher->addStandardDelegate(make("all"), 0);
    phase(CCTOUCHBEGAN_INDEX);
    phase(CCTOUCHMOVED_INDEX);
    phase(CCTOUCHENDED_INDEX);
    EXPECT_EQ(g_events, (Events{"first:began", "first:moved", "first:ended"}));
}

TEST_F(TouchDispatcherTest, ClaimedTouchMovesAndEndsOnlyAtItsClaimers) {
    // "passer" claims without swallowing (as the scroll-friendly menus do); "late" claims too.
    dispatcher->addTargetedDelegate(make("passer", true), -5, false);
    dispatcher->addTargetedDelegate(make("ignorer"), 0, false);
    // At began the claim of passer does not stop the search, so ignorer and late are still asked.
    // It is late, registered with swallowing, that keeps the touch from the standard delegate.
    dispatcher->addTargetedDelegate(make("late", true), 5, true);
    dispatcher->addStandardDelegate(make("all"), 0);
    phase(CCTOUCHBEGAN_INDEX);
    EXPECT_EQ(g_events, (Events{"passer:began", "ignorer:began", "late:began"}));
    g_events.clear();
    phase(CCTOUCHMOVED_INDEX);
    phase(CCTOUCHENDED_INDEX);
    EXPECT_EQ(g_events, (Events{"passer:moved", "late:moved", "passer:ended", "late:ended"}));
    // Ended: nobody holds the touch any more, a stray move reaches only standard delegates.
    g_events.clear();
    phase(CCTOUCHMOVED_INDEX);
    EXPECT_EQ(g_events, (Events{"all:all-moved:1"}));
    // The cast holds because recorders[0] is passer, which was registered as a targeted delegate.
    // Its claim must be gone once the touch has ended.
    auto* handler = static_cast<CCTargetedTouchHandler*>(dispatcher->findHandler(recorders[0]));
    EXPECT_EQ(handler->claimedCount(), 0u);
}

TEST_F(TouchDispatcherTest, StandardDelegatesGetTheTouchesNobodySwallowed) {
    CCTouch* second = new CCTouch();
    second->setTouchInfo(2, 50, 50);
    touches->addObject(second);
    // The set holds its own reference, so the local one can be given up at once.
    second->release();
    // Claims every touch it sees, then stops claiming: only the first touch asked is taken.
    Recorder* picky = make("picky", true);
    dispatcher->addTargetedDelegate(picky, 0, true);
    int seen = 0;
    picky->onBegan = [&] { ++seen; };
    dispatcher->addStandardDelegate(make("all"), 0);
    phase(CCTOUCHBEGAN_INDEX);
    // The hook runs once per touch, so two touches give two calls. Both are claimed and swallowed,
    // which leaves nothing for the standard delegate.
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(g_events.back(), "picky:began");  // both swallowed: no standard call at all

    g_events.clear();
    CCTouch* third = new CCTouch();
    third->setTouchInfo(3, 70, 70);
    CCSet* mixed = new CCSet();
    mixed->addObject(touch);  // claimed and swallowed by picky
    mixed->addObject(third);  // never began: nobody claimed it
    CCEvent event;
    // Called directly because phase can only send the fixture's own set. The two touches part
    // ways: the claimed one goes to picky, and the standard delegate gets a set of just the other.
    dispatcher->touchesMoved(mixed, &event);
    EXPECT_EQ(g_events, (Events{"picky:moved", "all:all-moved:1"}));
    mixed->release();
    third->release();
}

TEST_F(TouchDispatcherTest, RemovalDuringDispatchTakesEffectAfterTheDelivery) {
    Recorder* remover = make("remover");
    Recorder* victim = make("victim");
    Recorder* watcher = make("watcher");
    dispatcher->addTargetedDelegate(remover, 0, false);
    // Priority 10 puts victim after remover, and the standard delegates come after the targeted
    // ones. Both removed delegates are therefore still waiting for their call when the hook runs.
    dispatcher->addTargetedDelegate(victim, 10, false);
    dispatcher->addStandardDelegate(watcher, 0);
    remover->onBegan = [&] {
        dispatcher->removeDelegate(victim);
        dispatcher->removeDelegate(watcher);
    };
    phase(CCTOUCHBEGAN_INDEX);
    // Both were registered when the delivery began: both get the rest of it.
    EXPECT_EQ(g_events, (Events{"remover:began", "victim:began", "watcher:all-began:1"}));
    EXPECT_EQ(dispatcher->findHandler(victim), nullptr);
    EXPECT_EQ(dispatcher->findHandler(watcher), nullptr);
    EXPECT_EQ(dispatcher->targetedHandlerCount(), 1u);
    g_events.clear();
    // The hook is still set, so it removes the same two delegates again. Removing a delegate that
    // is no longer registered must change nothing.
    phase(CCTOUCHBEGAN_INDEX);
    EXPECT_EQ(g_events, (Events{"remover:began"}));
}

TEST_F(TouchDispatcherTest, AdditionDuringDispatchWaitsForTheNextEvent) {
    Recorder* adder = make("adder");
    Recorder* newcomer = make("newcomer");
    dispatcher->addTargetedDelegate(adder, 0, false);
    adder->onBegan = [&] {
        // With priority -100 newcomer belongs ahead of adder, yet it must not be called for the
        // event being delivered. The next event shows it in its sorted place.
        dispatcher->addTargetedDelegate(newcomer, -100, false);
        adder->onBegan = nullptr;
    };
    phase(CCTOUCHBEGAN_INDEX);
    EXPECT_EQ(g_events, (Events{"adder:began"}));
    g_events.clear();
    phase(CCTOUCHBEGAN_INDEX);
    EXPECT_EQ(g_events, (Events{"newcomer:began", "adder:began"}));
}

TEST_F(TouchDispatcherTest, RemoveThenReAddDuringDispatchKeepsTheDelegate) {
    Recorder* self = make("self");
    dispatcher->addTargetedDelegate(self, 0, false);
    self->onBegan = [&] {
        // Both requests come from one callback and their order counts: if the removal were applied
        // last, the delegate would be lost. It must end up registered exactly once.
        dispatcher->removeDelegate(self);
        dispatcher->addTargetedDelegate(self, 0, false);
        self->onBegan = nullptr;
    };
    phase(CCTOUCHBEGAN_INDEX);
    EXPECT_NE(dispatcher->findHandler(self), nullptr);
    EXPECT_EQ(dispatcher->targetedHandlerCount(), 1u);

    // removeAllDelegates during a dispatch empties the dispatcher afterwards.
    self->onBegan = [&] { dispatcher->removeAllDelegates(); };
    dispatcher->addStandardDelegate(make("all"), 0);
    g_events.clear();
    // The hook runs while targeted delegates are being served, so the standard delegate's entry
    // shows that the delivery is finished before both lists are emptied.
    phase(CCTOUCHBEGAN_INDEX);
    EXPECT_EQ(g_events, (Events{"self:began", "all:all-began:1"}));
    EXPECT_EQ(dispatcher->targetedHandlerCount() + dispatcher->standardHandlerCount(), 0u);
}

// A delegate has one handler across both lists. The second call would change priority and
// swallowing and the third would add a standard entry; both are ignored, so the priority stays 3.
TEST_F(TouchDispatcherTest, DuplicateRegistrationKeepsTheFirst) {
    Recorder* once = make("once");
    dispatcher->addTargetedDelegate(once, 3, false);
    dispatcher->addTargetedDelegate(once, -3, true);
    dispatcher->addStandardDelegate(once, 0);
    EXPECT_EQ(dispatcher->targetedHandlerCount(), 1u);
    EXPECT_EQ(dispatcher->standardHandlerCount(), 0u);
    EXPECT_EQ(dispatcher->findHandler(once)->getPriority(), 3);
}

TEST_F(TouchDispatcherTest, DisabledOrBlockedDispatchDropsEventsAndForgetsEndedTouches) {
    Recorder* holder = make("holder", true);
    dispatcher->addTargetedDelegate(holder, 0, true);
    dispatcher->setDispatchEvents(false);
    phase(CCTOUCHBEGAN_INDEX);
    EXPECT_TRUE(g_events.empty());
    dispatcher->setDispatchEvents(true);

    // With dispatch on again holder claims the touch, which gives the blocked end below a claim to
    // clear.
    phase(CCTOUCHBEGAN_INDEX);
    bool busy = true;
    // The blocker reads busy by reference, so changing the variable later lifts the block without
    // installing another one.
    CCTouchDispatcher::setTouchBlocker([&] { return busy; });
    phase(CCTOUCHMOVED_INDEX);
    phase(CCTOUCHENDED_INDEX);
    EXPECT_EQ(g_events, (Events{"holder:began"}));
    auto* handler = static_cast<CCTargetedTouchHandler*>(dispatcher->findHandler(holder));
    EXPECT_EQ(handler->claimedCount(), 0u);  // the dropped end does not leave the touch held
    busy = false;
    // Events pass again, but the blocked end has cleared the claim. The move therefore has no
    // claimer to go to and the log stays as it was.
    phase(CCTOUCHMOVED_INDEX);
    EXPECT_EQ(g_events, (Events{"holder:began"}));
}
