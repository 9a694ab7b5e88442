// Director: scene changes at the next frame, enter/exit order, view and projection.
#include <gtest/gtest.h>

#include "CCTransition.h"
#include "FakeScriptEngine.h"
#include "cocos2d.h"

// Drives the director one frame at a time with mainLoop() and compares what that frame changed
// with what was asked for. The fixture supplies a fixed time step, a 1920x1080 frame over a
// 960x640 design area, and a script engine that writes callbacks into a shared log as strings such
// as "1:enter". Tests request a change, run a frame, then check the running scene and the log,
// clearing the log between stages so that one comparison covers one change. Touches,
// notifications, the application loop and transitions use the same fixture, since they act on the
// same shared director and view.
USING_NS_CC;

namespace {

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine writes into this fixture's log through the pointer, so TearDown has to remove
        // it before the fixture is destroyed.
        CCScriptEngineManager::sharedManager()->setScriptEngine(new FakeScriptEngine(&log));
        director = CCDirector::sharedDirector();
        // A fixed step makes the motion per frame exact whatever the machine's speed: 60 points in
        // one second is 1 point per frame.
        director->setFixedDeltaTime(1.0f / 60);
        CCEGLView* view = CCEGLView::sharedOpenGLView();
        view->setFrameSize(1920, 1080);
        director->setOpenGLView(view);
        // The scale comes from both sizes: show-all takes the smaller of 1920/960 = 2 and 1080/640
        // = 1.6875.
        view->setDesignResolutionSize(960, 640, kResolutionShowAll);
    }
    // The order matters. The director is purged while the script engine is still present, because
    // scenes that leave during the purge can still call their handlers. The pool is popped last,
    // to release autoreleased objects the test left behind.
    void TearDown() override {
        director->end();
        director->mainLoop();  // purges the director
        CCScriptEngineManager::sharedManager()->removeScriptEngine();
        CCPoolManager::sharedPoolManager()->pop();
    }
    // Uses one number as both tag and handler id, so a log entry such as "2:exit" tells which
    // scene it came from. The scene is autoreleased: it stays alive only if the director, a parent
    // node or a retain() holds it when the pool is emptied.
    CCScene* scene(int tag) {
        CCScene* s = CCScene::create();
        s->setTag(tag);
        s->registerScriptHandler(tag);
        return s;
    }
    std::vector<std::string> log;
    CCDirector* director = nullptr;
};

}  // namespace

// Run, push, pop and replace only queue a change, which is why the running scene is checked both
// before and after mainLoop(). By tag, the stack goes [1], [1,2], [1], [3], [3,4,5], [3], [3,6].
TEST_F(DirectorTest, SceneChangesTakeEffectAtTheNextFrame) {
    CCScene* a = scene(1);
    director->runWithScene(a);
    EXPECT_EQ(nullptr, director->getRunningScene());
    director->mainLoop();
    EXPECT_EQ(a, director->getRunningScene());
    EXPECT_EQ((std::vector<std::string>{"1:enter", "1:enterDone"}), log);

    log.clear();
    CCScene* b = scene(2);
    director->pushScene(b);
    EXPECT_EQ(a, director->getRunningScene());
    director->mainLoop();
    EXPECT_EQ(b, director->getRunningScene());
    // Pushing keeps the old scene (no cleanup).
    EXPECT_EQ((std::vector<std::string>{"1:exitStart", "1:exit", "2:enter", "2:enterDone"}), log);

    log.clear();
    director->popScene();
    director->mainLoop();
    EXPECT_EQ(a, director->getRunningScene());
    // The popped scene is cleaned up because nothing will return to it. Scene 1 was only exited by
    // the push, so it can enter a second time.
    EXPECT_EQ(
        (std::vector<std::string>{"2:exitStart", "2:exit", "2:cleanup", "1:enter", "1:enterDone"}),
        log);

    log.clear();
    CCScene* c = scene(3);
    // The pointer is compared again after several more stack changes, so the test holds its own
    // reference until the release() at the end.
    c->retain();
    director->replaceScene(c);
    director->mainLoop();
    EXPECT_EQ(c, director->getRunningScene());
    // Replacing swaps the top entry, so the depth stays 1 where a push would have made it 2.
    EXPECT_EQ(1u, director->getScenesStackCount());
    EXPECT_EQ(
        (std::vector<std::string>{"1:exitStart", "1:exit", "1:cleanup", "3:enter", "3:enterDone"}),
        log);

    // Two pushes before a single frame put two levels above c; popping to the root then removes
    // both at once.
    director->pushScene(scene(4));
    director->pushScene(scene(5));
    director->mainLoop();
    director->popToRootScene();
    director->mainLoop();
    EXPECT_EQ(c, director->getRunningScene());
    director->pushScene(scene(6));
    director->popToSceneStackLevel(-1);  // refused: the stack stays as it is
    director->mainLoop();
    EXPECT_EQ(2u, director->getScenesStackCount());
    EXPECT_EQ(6, director->getRunningScene()->getTag());
    c->release();
}

// Position serves as the clock here: each frame that advances actions adds 1 point, and a frame
// that doesn't leaves it unchanged.
TEST_F(DirectorTest, FrameRunsSchedulerAndActionsUnlessPaused) {
    CCScene* a = scene(1);
    CCNode* n = CCNode::create();
    a->addChild(n);
    director->runWithScene(a);
    director->mainLoop();
    // 60 points over one second gives 60 * 1/60 = 1 point per step. The first step only starts the
    // action's clock, so x is 1 after two frames, not 2.
    n->runAction(CCMoveBy::create(1.0f, ccp(60, 0)));
    director->mainLoop();  // first step: elapsed 0
    director->mainLoop();
    EXPECT_NEAR(1, n->getPositionX(), 1e-4);
    unsigned int frames = director->getTotalFrames();
    director->pause();
    EXPECT_TRUE(director->isPaused());
    // Pausing lengthens the interval to a quarter of a second, four frames a second; resume()
    // brings back 1/60.
    EXPECT_DOUBLE_EQ(0.25, director->getAnimationInterval());
    director->mainLoop();
    EXPECT_NEAR(1, n->getPositionX(), 1e-4);
    EXPECT_EQ(frames + 1, director->getTotalFrames());  // still drawn while paused
    director->resume();
    EXPECT_DOUBLE_EQ(1.0 / 60, director->getAnimationInterval());
    director->mainLoop();
    // The result is 2 and not 3, because the frame drawn during the pause must not be made up for
    // afterwards.
    EXPECT_NEAR(2, n->getPositionX(), 1e-4);

    director->stopAnimation();
    director->mainLoop();
    EXPECT_NEAR(2, n->getPositionX(), 1e-4);
    director->startAnimation();
}

// Checks how the resolution policies turn the frame and design sizes into scale, visible area and
// projection. The policy is changed along the way, so each group of checks depends on the last
// setDesignResolutionSize() before it.
TEST_F(DirectorTest, ViewSizesConversionsAndProjection) {
    EXPECT_FLOAT_EQ(960, director->getWinSize().width);
    EXPECT_FLOAT_EQ(640, director->getVisibleSize().height);
    EXPECT_FLOAT_EQ(0, director->getVisibleOrigin().x);
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    // 1920x1080 frame, 960x640 design, show all: scale 1.6875, pillar-boxed.
    EXPECT_FLOAT_EQ(1.6875f, view->getScaleX());
    EXPECT_FLOAT_EQ(1.6875f, view->getScaleY());
    // The design width covers 960 * 1.6875 = 1620 pixels, leaving 300, so each side bar is 150
    // wide. The height fills exactly: 640 * 1.6875 = 1080.
    EXPECT_FLOAT_EQ((1920 - 960 * 1.6875f) / 2, view->getViewPortRect().origin.x);
    EXPECT_FLOAT_EQ(0, view->getViewPortRect().origin.y);

    // No-border takes the larger ratio, 2. The design height would then need 1280 pixels, so only
    // 1080 / 2 = 540 of its 640 points are visible, with 50 cut off at the bottom and 50 at the
    // top.
    view->setDesignResolutionSize(960, 640, kResolutionNoBorder);
    EXPECT_FLOAT_EQ(2, view->getScaleX());
    EXPECT_FLOAT_EQ(1080 / 2.0f, director->getVisibleSize().height);
    EXPECT_FLOAT_EQ((640 - 540) / 2.0f, director->getVisibleOrigin().y);
    view->setDesignResolutionSize(960, 640, kResolutionFixedHeight);
    // Fixed height keeps 640 points and widens the design area to suit the frame: 1920 / 1.6875 =
    // 1137.8, rounded up to 1138.
    EXPECT_FLOAT_EQ(ceilf(1920 / 1.6875f), director->getWinSize().width);
    // Back to 960x640, which the conversions and projections below take for granted.
    view->setDesignResolutionSize(960, 640, kResolutionShowAll);

    // UI coordinates count y down from the top and GL coordinates up from the bottom, so 40
    // becomes 640 - 40 = 600 and converts back to 40.
    CCPoint gl = director->convertToGL(ccp(10, 40));
    EXPECT_FLOAT_EQ(600, gl.y);
    EXPECT_FLOAT_EQ(40, director->convertToUI(gl).y);
    EXPECT_FLOAT_EQ(960, director->getWinSizeInPixels().width);

    director->setProjection(kCCDirectorProjection2D);
    kmMat4 proj;
    kmGLGetMatrix(KM_GL_PROJECTION, &proj);
    // In the 2D projection the design area's top right corner must land on (1, 1), the corner of
    // clip space.
    kmVec3 topRight = {960, 640, 0};
    kmVec3TransformCoord(&topRight, &topRight, &proj);
    EXPECT_NEAR(1, topRight.x, 1e-5);
    EXPECT_NEAR(1, topRight.y, 1e-5);
    EXPECT_EQ(kCCDirectorProjection2D, director->getProjection());

    director->setProjection(kCCDirectorProjection3D);
    kmMat4 mv;
    kmGLGetMatrix(KM_GL_PROJECTION, &proj);
    kmGLGetMatrix(KM_GL_MODELVIEW, &mv);
    kmMat4 clip;
    // In the 3D projection part of the view transform sits in the modelview matrix, so the
    // projection alone would not centre the point. The product applies the modelview first, then
    // the projection.
    kmMat4Multiply(&clip, &proj, &mv);
    kmVec3 centre = {480, 320, 0};
    kmVec3TransformCoord(&centre, &centre, &clip);
    EXPECT_NEAR(0, centre.x, 1e-4);
    EXPECT_NEAR(0, centre.y, 1e-4);
}

namespace {
// Keeps the calls in the order they arrive, so one vector comparison checks both which calls were
// made and their sequence.
struct RecordingRenderer : public CCFrameRenderer {
    std::vector<std::string> calls;
    void beginFrame() override { calls.push_back("begin"); }
    void endFrame() override { calls.push_back("end"); }
    void applyProjection(ccDirectorProjection p) override {
        calls.push_back(p == kCCDirectorProjection2D ? "2d" : "other");
    }
};
}  // namespace

TEST_F(DirectorTest, FrameRendererSeamAndTouchesInPoints) {
    RecordingRenderer r;
    director->setFrameRenderer(&r);
    director->setProjection(kCCDirectorProjection2D);
    director->runWithScene(scene(1));
    director->mainLoop();
    // "2d" comes first because setProjection() reaches the renderer at once, without waiting for a
    // frame. The single mainLoop() then adds one begin and end pair.
    EXPECT_EQ((std::vector<std::string>{"2d", "begin", "end"}), r.calls);
    // The renderer is a local object, and TearDown still runs a frame, so the director must drop
    // its pointer before the test returns.
    director->setFrameRenderer(nullptr);

    // A touch at the frame's centre is the design area's centre, in view points.
    struct Catcher : public EGLTouchDelegate {
        CCPoint where;
        int began = 0, ended = 0;
        // One finger goes down in this test, so the set holds a single touch and anyObject()
        // returns that one.
        void touchesBegan(CCSet* t, CCEvent*) override {
            ++began;
            where = static_cast<CCTouch*>(t->anyObject())->getLocationInView();
        }
        void touchesMoved(CCSet*, CCEvent*) override {}
        void touchesEnded(CCSet*, CCEvent*) override { ++ended; }
        void touchesCancelled(CCSet*, CCEvent*) override {}
    } catcher;
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    EGLTouchDelegate* previous = view->getTouchDelegate();
    view->setTouchDelegate(&catcher);
    int id = 3;
    float x = 960, y = 540;
    // Touches arrive in frame pixels. Taking off the 150-pixel side bar and dividing by the scale
    // gives (960 - 150) / 1.6875 = 480 and 540 / 1.6875 = 320.
    view->handleTouchesBegin(1, &id, &x, &y);
    view->handleTouchesEnd(1, &id, &x, &y);
    view->handleTouchesEnd(1, &id, &x, &y);  // an unknown finger is ignored
    EXPECT_EQ(1, catcher.began);
    EXPECT_EQ(1, catcher.ended);
    EXPECT_FLOAT_EQ(480, catcher.where.x);
    EXPECT_FLOAT_EQ(320, catcher.where.y);
    // The view is shared and the catcher is local, so the earlier delegate goes back before the
    // catcher disappears.
    view->setTouchDelegate(previous);
}

namespace {
class Listener : public CCObject {
public:
    std::vector<std::string> heard;
    // A post without an object is recorded as "-", which keeps it visible in the list and apart
    // from a post that was never delivered. Objects are taken to be CCString, as the test posts
    // nothing else.
    void onPing(CCObject* o) { heard.push_back(o ? static_cast<CCString*>(o)->getCString() : "-"); }
    void tick(float) { heard.push_back("tick"); }
};

class TestApp : public CCApplication {
public:
    int launches = 0;
    bool applicationDidFinishLaunching() override {
        ++launches;
        // Queues a scene on the director the fixture prepared, so the frames run by the
        // application have something to show.
        CCDirector::sharedDirector()->runWithScene(CCScene::create());
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};
}  // namespace

// Listener b observes "other" natively and "ping" only through script handler 77, so a "ping" must
// leave its heard list empty. Both listeners live on the stack, so their registrations have to be
// removed before the test returns.
TEST_F(DirectorTest, NotificationsReachNativeAndScriptObservers) {
    Listener a, b;
    CCNotificationCenter* nc = CCNotificationCenter::sharedNotificationCenter();
    nc->addObserver(&a, callfuncO_selector(Listener::onPing), "ping", nullptr);
    nc->addObserver(&b, callfuncO_selector(Listener::onPing), "other", nullptr);
    nc->registerScriptObserver(&b, 77, "ping");
    nc->postNotification("ping", CCString::create("hello"));
    nc->postNotification("ping");
    EXPECT_EQ((std::vector<std::string>{"hello", "-"}), a.heard);
    EXPECT_TRUE(b.heard.empty());
    EXPECT_EQ(77, nc->getObserverHandlerByName("ping"));
    // The count covers both kinds of registration: the native "other" and the script "ping".
    EXPECT_EQ(2, nc->removeAllObservers(&b));
    nc->removeObserver(&a, "ping");
    nc->postNotification("ping");
    EXPECT_EQ(2u, a.heard.size());
}

TEST_F(DirectorTest, NodeSchedulesRunWithTheFrameOnlyWhileOnStage) {
    CCScene* s = scene(1);
    CCNode* n = CCNode::create();
    n->setTag(5);
    n->scheduleUpdateWithPriorityLua(99, 0);  // not running yet: paused
    s->addChild(n);
    director->runWithScene(s);
    director->mainLoop();  // enters the scene; the update resumes next frame
    // Drops whatever the entering frame logged, so the count below belongs to the next two frames
    // alone.
    log.clear();
    director->mainLoop();
    director->mainLoop();
    EXPECT_EQ(2, (int)std::count(log.begin(), log.end(), "schedule:99"));
    // Removal with cleanup must also cancel the scheduled update. The pointer n is not used
    // afterwards, as the parent's reference was what kept the node alive.
    n->removeFromParentAndCleanup(true);
    log.clear();
    director->mainLoop();
    EXPECT_EQ(0, (int)std::count(log.begin(), log.end(), "schedule:99"));
}

// Two limits could stop the loop: the frame limit at 5 and the hook, which returns false on its
// 100th call. The limit comes first, so the hook runs 5 times; its own bound only keeps a broken
// limit from looping forever.
TEST_F(DirectorTest, ApplicationRunLaunchesAndStopsAtTheFrameLimit) {
    TestApp app;
    EXPECT_EQ(&app, CCApplication::sharedApplication());
    EXPECT_EQ(kTargetLinux, app.getTargetPlatform());
    app.setPacing(false);
    app.setFrameLimit(5);
    // The total is compared as a difference, so frames counted before run() don't matter.
    unsigned int before = director->getTotalFrames();
    int hooks = 0;
    app.setFrameHook([&hooks] { return ++hooks < 100; });
    EXPECT_EQ(0, app.run());
    EXPECT_EQ(1, app.launches);
    EXPECT_EQ(5, hooks);
    EXPECT_EQ(before + 5, director->getTotalFrames());
    EXPECT_NE(nullptr, director->getRunningScene());
}

TEST_F(DirectorTest, ReplacingTheSharedViewMovesTheDirectorToTheNewOne) {
    CCEGLView* replacement = new CCEGLView();
    replacement->setFrameSize(800, 600);
    CCEGLView::setSharedOpenGLView(replacement);
    EXPECT_EQ(replacement, director->getOpenGLView());
    EXPECT_EQ(replacement, CCEGLView::sharedOpenGLView());
    // No design resolution is set on the replacement, so the window size is simply its frame size.
    EXPECT_FLOAT_EQ(800, director->getWinSize().width);
}

TEST_F(DirectorTest, ApplicationRunEndsWithTheDirector) {
    TestApp app;
    app.setPacing(false);
    int passes = 0;
    // The hook ends the director on its third call and still returns true, so it is the purge that
    // stops run(). The bound of 100 matters only if that fails.
    app.setFrameHook([&passes] {
        if (++passes == 3)
            CCDirector::sharedDirector()->end();
        return passes < 100;
    });
    EXPECT_EQ(0, app.run());
    EXPECT_EQ(3, passes);  // the mainLoop of the pass that called end() purges the director
    director = CCDirector::sharedDirector();  // a fresh one for TearDown
}

// Follows a fade that replaces a scene, then a slide that pushes one. While a transition runs it
// is the running scene itself and both real scenes are on stage; their callbacks are split between
// its start and its end.
TEST_F(DirectorTest, TransitionHandsTheStageOverCallingEachSceneOnce) {
    CCScene* a = scene(1);
    director->runWithScene(a);
    director->mainLoop();
    log.clear();

    CCScene* b = scene(2);
    CCTransitionFade* fade = CCTransitionFade::create(0.5f, b);
    ASSERT_NE(nullptr, fade);
    director->replaceScene(fade);
    director->mainLoop();
    EXPECT_EQ(fade, director->getRunningScene());
    EXPECT_EQ((std::vector<std::string>{"1:exitStart", "2:enter"}), log);
    EXPECT_FALSE(director->getTouchDispatcher()->isDispatchEvents());

    log.clear();
    // Starts at 1 to count the frame above that brought the fade on stage. The bound of 120 ends
    // the loop if the transition never finishes.
    int frames = 1;
    while (director->getRunningScene() != b && frames < 120) {
        director->mainLoop();
        ++frames;
    }
    EXPECT_EQ(b, director->getRunningScene());
    // Half a second at 1/60 per frame is 30 frames. The few allowed beyond that cover the action's
    // first step of zero length and the hand-over to the new scene.
    EXPECT_GE(frames, 30);  // the fade's half second
    EXPECT_LE(frames, 34);
    EXPECT_EQ((std::vector<std::string>{"1:exit", "2:enterDone", "1:cleanup"}), log);
    EXPECT_TRUE(director->getTouchDispatcher()->isDispatchEvents());
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(1u, director->getScenesStackCount());

    // Pushed through a transition, the old scene stays on the stack untouched by cleanup.
    log.clear();
    CCScene* c = scene(3);
    director->pushScene(CCTransitionSlideInR::create(0.2f, c));
    // 0.2 seconds is 12 frames, so 20 leaves room for the start and the hand-over.
    for (int i = 0; i < 20; ++i)
        director->mainLoop();
    EXPECT_EQ(c, director->getRunningScene());
    EXPECT_EQ(0.0f, c->getPositionX());
    EXPECT_EQ(2u, director->getScenesStackCount());
    // Unlike after the replacement, there is no "2:cleanup": scene 2 is still on the stack and is
    // returned to by the pop below.
    EXPECT_EQ((std::vector<std::string>{"2:exitStart", "3:enter", "2:exit", "3:enterDone"}), log);
    director->popScene();
    director->mainLoop();
    EXPECT_EQ(b, director->getRunningScene());
    EXPECT_TRUE(b->isVisible());

    // No transition to the running scene or to none.
    EXPECT_EQ(nullptr, CCTransitionFade::create(1, b));
    EXPECT_EQ(nullptr, CCTransitionMoveInL::create(1, nullptr));
}

TEST_F(DirectorTest, EveryTransitionEndsWithTheNewSceneInPlace) {
    director->runWithScene(scene(1));
    director->mainLoop();
    // One function pointer type for the whole table. The lambdas capture nothing, so they convert
    // to it, and each returns its own class as the common base.
    typedef CCTransitionScene* (*Make)(float, CCScene*);
    const Make makers[] = {
        [](float t, CCScene* s) -> CCTransitionScene* { return CCTransitionScene::create(t, s); },
        [](float t, CCScene* s) -> CCTransitionScene* { return CCTransitionFade::create(t, s); },
        [](float t, CCScene* s) -> CCTransitionScene* { return CCTransitionMoveInL::create(t, s); },
        [](float t, CCScene* s) -> CCTransitionScene* { return CCTransitionMoveInR::create(t, s); },
        [](float t, CCScene* s) -> CCTransitionScene* { return CCTransitionMoveInT::create(t, s); },
        [](float t, CCScene* s) -> CCTransitionScene* { return CCTransitionMoveInB::create(t, s); },
        [](float t, CCScene* s) -> CCTransitionScene* {
            return CCTransitionSlideInL::create(t, s);
        },
        [](float t, CCScene* s) -> CCTransitionScene* {
            return CCTransitionSlideInR::create(t, s);
        },
        [](float t, CCScene* s) -> CCTransitionScene* {
            return CCTransitionSlideInT::create(t, s);
        },
        [](float t, CCScene* s) -> CCTransitionScene* {
            return CCTransitionSlideInB::create(t, s);
        },
        [](float t, CCScene* s) -> CCTransitionScene* {
            return CCTransitionShrinkGrow::create(t, s);
        },
        [](float t, CCScene* s) -> CCTransitionScene* {
            return CCTransitionRotoZoom::create(t, s);
        },
    };
    int n = 0;
    // Each round replaces the scene the previous round ended with, so the transitions are also
    // tried with an outgoing scene that came in through another one.
    for (Make make : makers) {
        SCOPED_TRACE(n);
        // The increment happens here, so n is already 1 during the first round. That is the plain
        // CCTransitionScene entry the check below looks for.
        CCScene* next = scene(10 + n++);
        CCTransitionScene* tr = make(0.25f, next);
        ASSERT_NE(nullptr, tr);
        director->replaceScene(tr);
        // The plain transition scene does not end by itself: a game ends it.
        if (n == 1) {
            director->mainLoop();
            tr->finish();
        }
        // A quarter of a second is 15 frames; the limit of 25 leaves some slack and stops the loop
        // if a transition hangs.
        for (int i = 0; i < 25 && director->getRunningScene() != next; ++i)
            director->mainLoop();
        ASSERT_EQ(next, director->getRunningScene());
        // The transitions move, scale or rotate the incoming scene on the way, so these checks
        // make sure it ends with default values whichever effect brought it in.
        EXPECT_TRUE(next->getPosition().equals(CCPointZero));
        EXPECT_FLOAT_EQ(1, next->getScaleX());
        EXPECT_FLOAT_EQ(0, next->getRotation());
        EXPECT_TRUE(next->isVisible());
        EXPECT_TRUE(next->isRunning());
    }
}
