/*
 * Advances the program one pass at a time: mainLoop() draws a frame through drawScene() or carries
 * out a purge asked for by end(), then drains the autorelease pool. A frame fixes its time step,
 * updates the scheduler, applies a pending scene switch and visits the running scene and what lies
 * above it. Scene calls work on the stack and leave the next scene in m_pNextScene, and
 * setNextScene() later runs the exit and enter callbacks. Window size and content scale are shared
 * through CCScreenMetrics, and the projection and the indicator's position are derived from them.
 * The frame renderer must be set before the view if setOpenGLView() is to create the busy
 * indicator.
 */
#include "CCDirector.h"
#include "CCCheck.h"

#include <algorithm>

#include "CCActionManager.h"
#include "CCApplication.h"
#include "CCAutoreleasePool.h"
#include "CCClock.h"
#include "CCConfiguration.h"
#include "CCCommon.h"
#include "CCEGLView.h"
#include "CCLabelBMFont.h"
#include "CCNotificationCenter.h"
#include "CCScene.h"
#include "CCScheduler.h"
#include "CCSprite.h"
#include "CCTouchDispatcher.h"
#include "CCUserDefault.h"
#include "GL/matrix.h"

NS_CC_BEGIN

static CCDirector* s_SharedDirector = nullptr;

#define kDefaultFPS 60

// Seconds of frame time between two ticks of the busy indicator.
static const float kProgressTickInterval = 0.05f;
// Belongs to no instance, so an installed callback stays in place when the director is purged and
// created again.
static CCProgressCallback s_progressCallback = nullptr;

// The pointer is stored before init() runs, so a nested call made during init() gets this same
// object instead of building a second one. Once the destructor has cleared the pointer, the next
// call starts a fresh director.
CCDirector* CCDirector::sharedDirector(void) {
    if (!s_SharedDirector) {
        s_SharedDirector = new CCDirector();
        s_SharedDirector->init();
    }
    return s_SharedDirector;
}

CCDirector::CCDirector(void)
    : m_pScheduler(nullptr),
      m_pActionManager(nullptr),
      m_pTouchDispatcher(nullptr),
      m_pobOpenGLView(nullptr),
      m_pFrameRenderer(nullptr),
      m_dAnimationInterval(1.0 / kDefaultFPS),
      m_dOldAnimationInterval(1.0 / kDefaultFPS),
      m_bLandscape(false),
      m_bDisplayStats(false),
      m_fAccumDt(0),
      m_fFrameRate(0),
      m_bPaused(false),
      m_uTotalFrames(0),
      m_uFrames(0),
      m_fSecondsPerFrame(0),
      m_pRunningScene(nullptr),
      m_pNextScene(nullptr),
      m_bSendCleanupToScene(false),
      m_pobScenesStack(nullptr),
      m_lastUpdateMicros(0),
      m_bNextDeltaTimeZero(false),
      m_fDeltaTime(0),
      m_fFixedDeltaTime(0),
      m_eProjection(kCCDirectorProjectionDefault),
      m_pNotificationNode(nullptr),
      m_pProjectionDelegate(nullptr),
      m_bInvalid(false),
      m_bPurgeDirectorInNextLoop(false),
      m_bDepthTest(false),
      m_bAlphaBlending(true),
      m_nAndroidBackHandler(0),
      m_pProgressSprite(nullptr),
      m_fProgressElapsed(0),
      m_nProgressHandler(0) {}

bool CCDirector::init(void) {
    setDefaultValues();
    // A new director starts from an unscaled screen without a view, as it always has.
    CCScreenMetrics::setContentScaleFactor(1.0f);
    CCScreenMetrics::setWinSizeInPoints(CCSizeZero);
    m_pobScenesStack = new CCArray(15);
    m_lastUpdateMicros = CCClock::nowMicroseconds();

    // The scheduler and action manager exist before any node: nodes take them at creation.
    m_pScheduler = new CCScheduler();
    m_pActionManager = new CCActionManager();
    // Actions advance because the action manager is itself an update target of the scheduler.
    // Pausing the director skips the scheduler and so halts the actions too.
    m_pScheduler->scheduleUpdateForTarget(m_pActionManager, kCCPrioritySystem, false);

    m_pTouchDispatcher = new CCTouchDispatcher();
    m_pTouchDispatcher->init();
    // Every touch event is dropped while the busy indicator shows.
    CCTouchDispatcher::setTouchBlocker(
        []() { return s_SharedDirector != nullptr && s_SharedDirector->isProgressVisible(); });
    return true;
}

// The scenes and the notification node are released before the scheduler and the action manager,
// so those still exist while the nodes are torn down.
CCDirector::~CCDirector(void) {
    CC_SAFE_RELEASE(m_pRunningScene);
    CC_SAFE_RELEASE(m_pNotificationNode);
    CC_SAFE_RELEASE(m_pobScenesStack);
    CC_SAFE_RELEASE(m_pScheduler);
    CC_SAFE_RELEASE(m_pActionManager);
    CC_SAFE_RELEASE(m_pTouchDispatcher);
    CC_SAFE_RELEASE(m_pProgressSprite);
    // A director built apart from sharedDirector() must not clear the shared pointer when it dies.
    if (s_SharedDirector == this)
        s_SharedDirector = nullptr;
}

void CCDirector::setDefaultValues(void) {
    m_dOldAnimationInterval = m_dAnimationInterval = 1.0 / kDefaultFPS;
    m_bDisplayStats = false;
    m_eProjection = kCCDirectorProjectionDefault;
}

void CCDirector::setGLDefaultValues(void) {
    setAlphaBlending(true);
    setDepthTest(false);
    // Reapplies the current mode rather than a fixed one, because the matrices depend on the
    // window size, which setOpenGLView() has just changed.
    setProjection(m_eProjection);
}

// Frames

void CCDirector::calculateDeltaTime(void) {
    int64_t now = CCClock::nowMicroseconds();
    // A fixed step wins over a request for a zero step and uses that request up, so it does not
    // surface later when measuring resumes.
    if (m_fFixedDeltaTime > 0) {
        m_fDeltaTime = m_fFixedDeltaTime;
        m_bNextDeltaTimeZero = false;
    } else if (m_bNextDeltaTimeZero) {
        m_fDeltaTime = 0;
        m_bNextDeltaTimeZero = false;
    } else {
        // The lower bound keeps time from running backwards if the clock does. For example, 16000
        // microseconds give 0.016 s, while 300000 give 0.3 s, which is over the limit and becomes
        // 1/60 s.
        m_fDeltaTime = std::max(0.0f, (float)((now - m_lastUpdateMicros) / 1000000.0));
        // A long stall (debugger, suspended process) is not replayed as one huge step.
        if (m_fDeltaTime > 0.2f)
            m_fDeltaTime = 1 / 60.0f;
    }
    // Stored in every branch, also for fixed and zero steps, so the next measured step spans one
    // frame and not all the time since measuring stopped.
    m_lastUpdateMicros = now;
}

void CCDirector::drawScene(void) {
    calculateDeltaTime();

    // Runs ahead of the scene switch, so a replaceScene() called from a scheduled callback shows
    // its scene in this same frame. While paused only this update is skipped; the scene is still
    // visited and drawn.
    if (!m_bPaused)
        m_pScheduler->update(m_fDeltaTime);

    if (m_pFrameRenderer)
        m_pFrameRenderer->beginFrame();

    // Scene changes asked for since the last frame take effect here, before visiting.
    if (m_pNextScene)
        setNextScene();

    // The matching pop restores the modelview matrix left by setProjection(), so transforms made
    // during the visits do not build up from frame to frame.
    kmGLPushMatrix();
    if (m_pRunningScene)
        m_pRunningScene->visit();
    if (m_pNotificationNode)
        m_pNotificationNode->visit();
    if (m_bDisplayStats)
        showStats();
    drawProgress();
    kmGLPopMatrix();

    m_uTotalFrames++;

    if (m_pFrameRenderer)
        m_pFrameRenderer->endFrame();
    if (m_bDisplayStats)
        calculateMPF();
}

void CCDirector::mainLoop(void) {
    if (m_bPurgeDirectorInNextLoop) {
        // Cleared before the purge because purgeDirector() gives up the shared reference and may
        // delete this object; no member may be touched after that call.
        m_bPurgeDirectorInNextLoop = false;
        purgeDirector();
        CCPoolManager::sharedPoolManager()->pop();
        return;
    }
    if (!m_bInvalid)
        drawScene();
    // The pool is drained after the frame, so objects autoreleased during it stay valid until its
    // end. This also happens while the animation is stopped.
    CCPoolManager::sharedPoolManager()->pop();
}

// Averages the rate over a little more than half a second so the figure does not flicker. With
// steps of 0.04 s the sum passes 0.5 at the 13th frame, giving 13 / 0.52 = 25 frames per second,
// and the count starts anew. m_fSecondsPerFrame is not averaged.
void CCDirector::calculateMPF() {
    m_fSecondsPerFrame = m_fDeltaTime;
    m_uFrames++;
    m_fAccumDt += m_fDeltaTime;
    if (m_fAccumDt > 0.5f) {
        m_fFrameRate = m_uFrames / m_fAccumDt;
        m_uFrames = 0;
        m_fAccumDt = 0;
    }
}

// Runs for a new view and for a changed content scale. The sprite is replaced each time there is a
// renderer, so a pointer from getProgressSprite() should not be kept across those calls without
// retaining it.
void CCDirector::createStatsLabel() {
    createProgressSprite();
}

void CCDirector::setProgressCallback(CCProgressCallback callback) {
    s_progressCallback = callback;
}

bool CCDirector::isProgressVisible() {
    return m_pProgressSprite && m_pProgressSprite->isVisible();
}

// A re-creation replaces (and so hides) the indicator.
void CCDirector::createProgressSprite() {
    // Returns before the release, so without a renderer an existing indicator is left as it is.
    if (!m_pFrameRenderer)
        return;
    CC_SAFE_RELEASE_NULL(m_pProgressSprite);
    m_pProgressSprite = CCSprite::create();
    if (!m_pProgressSprite)
        return;
    // create() hands back an autoreleased sprite, which would go when the pool is drained at the
    // end of the pass.
    m_pProgressSprite->retain();
    m_pProgressSprite->setVisible(false);
    CCSize size = getWinSize();
    m_pProgressSprite->setPosition(ccp(size.width / 2, size.height / 2));
    m_fProgressElapsed = 0;
}

// After the scene, the notification node and the statistics: tick, then draw on top.
void CCDirector::drawProgress() {
    CCSprite* sprite = m_pProgressSprite;
    if (!sprite)
        return;
    sprite->retain();  // a tick handler may close or replace the indicator
    if (sprite->isVisible())
        m_fProgressElapsed += m_fDeltaTime;
    // The surplus over the interval is dropped. With steps of 0.016 s the sum reaches 0.064 at the
    // fourth frame, so ticks come every 0.064 s and not every 0.05 s. While the sprite is hidden
    // the sum stays below the limit and no tick is sent.
    if (m_fProgressElapsed >= kProgressTickInterval) {
        m_fProgressElapsed = 0;
        if (s_progressCallback)
            s_progressCallback(m_nProgressHandler, sprite);
    }
    // Uses the local pointer, since the callback may have changed m_pProgressSprite. A sprite the
    // callback has just hidden is not drawn.
    sprite->visit();
    sprite->release();
}

void CCDirector::setNextDeltaTimeZero(bool bNextDeltaTimeZero) {
    m_bNextDeltaTimeZero = bNextDeltaTimeZero;
}

// Zero and negative intervals fall back to the default of 1/60 s.
void CCDirector::setAnimationInterval(double dValue) {
    m_dAnimationInterval = dValue > 0 ? dValue : 1.0 / kDefaultFPS;
}

// Later passes of mainLoop() draw nothing but still drain the pool and still honour end().
void CCDirector::stopAnimation(void) {
    m_bInvalid = true;
}

// Restarting the clock and asking for a zero step keep the time spent stopped out of the first
// frame.
void CCDirector::startAnimation(void) {
    m_lastUpdateMicros = CCClock::nowMicroseconds();
    m_bInvalid = false;
    setNextDeltaTimeZero(true);
}

void CCDirector::pause(void) {
    // A second pause() would otherwise save the slow interval of 0.25 s as the one to restore, and
    // resume() could not get back to the real rate.
    if (m_bPaused)
        return;
    m_dOldAnimationInterval = m_dAnimationInterval;
    // Fewer frames while paused, as the engine does.
    setAnimationInterval(1 / 4.0);
    m_bPaused = true;
}

void CCDirector::resume(void) {
    if (!m_bPaused)
        return;
    // Brings back the interval saved by pause(), so one set during the pause does not last beyond
    // it.
    setAnimationInterval(m_dOldAnimationInterval);
    m_lastUpdateMicros = CCClock::nowMicroseconds();
    m_bPaused = false;
    // Readers of getDeltaTime() see zero until the next frame computes its own step.
    m_fDeltaTime = 0;
}

// View and projection

void CCDirector::setOpenGLView(CCEGLView* pobOpenGLView) {
    if (m_pobOpenGLView == pobOpenGLView)
        return;
    m_pobOpenGLView = pobOpenGLView;
    if (!m_pobOpenGLView)
        return;
    // The size has to be set first: the indicator is centred by it and the projection is computed
    // from it in the next two calls.
    CCScreenMetrics::setWinSizeInPoints(m_pobOpenGLView->getDesignResolutionSize());
    createStatsLabel();
    setGLDefaultValues();
    m_pobOpenGLView->setTouchDelegate(m_pTouchDispatcher);
    if (m_pTouchDispatcher)
        m_pTouchDispatcher->setDispatchEvents(true);
}

void CCDirector::setViewport() {
    if (m_pobOpenGLView)
        m_pobOpenGLView->setViewPortInPoints(0, 0, getWinSize().width, getWinSize().height);
}

// Loads fresh matrices for the present window size, so it has to be called again when that size
// changes. The 2D and 3D modes finish with the modelview stack selected, where the nodes'
// transforms belong.
void CCDirector::setProjection(ccDirectorProjection kProjection) {
    CCSize size = getWinSize();
    setViewport();

    switch (kProjection) {
        case kCCDirectorProjection2D: {
            kmGLMatrixMode(KM_GL_PROJECTION);
            kmGLLoadIdentity();
            // An empty window keeps the identity matrix, as the projection would divide by a zero
            // width or height.
            if (size.width > 0 && size.height > 0) {
                kmMat4 orthoMatrix;
                // One unit equals one point, with the origin at the bottom left and z visible from
                // -1024 to 1024.
                kmMat4OrthographicProjection(&orthoMatrix, 0, size.width, 0, size.height, -1024,
                                             1024);
                kmGLMultMatrix(&orthoMatrix);
            }
            kmGLMatrixMode(KM_GL_MODELVIEW);
            kmGLLoadIdentity();
            break;
        }
        case kCCDirectorProjection3D: {
            // The eye stands over the middle of the window at a distance where the plane z = 0
            // just about fills the view. For a height of 640 that is about 553, and a 60 degree
            // angle spans about 639 units there. The far plane at twice the distance leaves as
            // much depth behind that plane as in front of it.
            float zeye = getZEye();
            kmGLMatrixMode(KM_GL_PROJECTION);
            kmGLLoadIdentity();
            kmMat4 matrixPerspective;
            if (size.width > 0 && size.height > 0 &&
                kmMat4PerspectiveProjection(&matrixPerspective, 60, size.width / size.height, 0.1f,
                                            zeye * 2)) {
                kmGLMultMatrix(&matrixPerspective);
            }
            kmGLMatrixMode(KM_GL_MODELVIEW);
            kmGLLoadIdentity();
            if (size.width > 0 && size.height > 0) {
                kmVec3 eye, center, up;
                kmVec3Fill(&eye, size.width / 2, size.height / 2, zeye);
                kmVec3Fill(&center, size.width / 2, size.height / 2, 0.0f);
                kmVec3Fill(&up, 0.0f, 1.0f, 0.0f);
                kmMat4 matrixLookup;
                kmMat4LookAt(&matrixLookup, &eye, &center, &up);
                kmGLMultMatrix(&matrixLookup);
            }
            break;
        }
        case kCCDirectorProjectionCustom:
            // The matrices are left wholly to the delegate; without one they stay as they were.
            if (m_pProjectionDelegate)
                m_pProjectionDelegate->updateProjection();
            break;
        default:
            CCLog("cocos2d: Director: unrecognized projection");
            break;
    }

    m_eProjection = kProjection;
    // Comes after the matrices are filled, so the renderer can read the finished result.
    if (m_pFrameRenderer)
        m_pFrameRenderer->applyProjection(kProjection);
}

float CCDirector::getZEye(void) {
    return (getWinSize().height / 1.1566f);
}

// Only records the choice, and so does setDepthTest(); no GL state is changed here.
void CCDirector::setAlphaBlending(bool bOn) {
    m_bAlphaBlending = bOn;
}

void CCDirector::setDepthTest(bool bOn) {
    m_bDepthTest = bOn;
}

CCPoint CCDirector::convertToGL(const CCPoint& uiPoint) {
    return CCScreenMetrics::convertToGL(uiPoint);
}

CCPoint CCDirector::convertToUI(const CCPoint& glPoint) {
    return CCScreenMetrics::convertToUI(glPoint);
}

CCSize CCDirector::getWinSize(void) {
    return CCScreenMetrics::winSizeInPoints();
}

// A window of 480 x 320 points at a scale of 2 gives 960 x 640 pixels.
CCSize CCDirector::getWinSizeInPixels() {
    CCSize size = getWinSize();
    float scale = getContentScaleFactor();
    return CCSizeMake(size.width * scale, size.height * scale);
}

CCSize CCDirector::getVisibleSize() {
    return m_pobOpenGLView ? m_pobOpenGLView->getVisibleSize() : CCSizeZero;
}

CCPoint CCDirector::getVisibleOrigin() {
    return m_pobOpenGLView ? m_pobOpenGLView->getVisibleOrigin() : CCPointZero;
}

// Unchanged, zero and negative factors are ignored. The projection is not rebuilt because it is
// computed in points, which the scale does not alter.
void CCDirector::setContentScaleFactor(float scaleFactor) {
    if (scaleFactor != getContentScaleFactor() && scaleFactor > 0) {
        CCScreenMetrics::setContentScaleFactor(scaleFactor);
        createStatsLabel();
    }
}

CCNode* CCDirector::getNotificationNode() {
    return m_pNotificationNode;
}

void CCDirector::setNotificationNode(CCNode* node) {
    // Retaining before releasing keeps the node alive when the same one is set again. Null removes
    // the node.
    CC_SAFE_RETAIN(node);
    CC_SAFE_RELEASE(m_pNotificationNode);
    m_pNotificationNode = node;
}

CCDirectorDelegate* CCDirector::getDelegate() const {
    return m_pProjectionDelegate;
}

void CCDirector::setDelegate(CCDirectorDelegate* pDelegate) {
    // The delegate is not retained, so its owner has to clear it here before destroying it.
    m_pProjectionDelegate = pDelegate;
}

void CCDirector::setScheduler(CCScheduler* pScheduler) {
    if (m_pScheduler != pScheduler) {
        CC_SAFE_RETAIN(pScheduler);
        CC_SAFE_RELEASE(m_pScheduler);
        m_pScheduler = pScheduler;
    }
}

void CCDirector::setActionManager(CCActionManager* pActionManager) {
    if (m_pActionManager != pActionManager) {
        CC_SAFE_RETAIN(pActionManager);
        CC_SAFE_RELEASE(m_pActionManager);
        m_pActionManager = pActionManager;
    }
}

void CCDirector::setTouchDispatcher(CCTouchDispatcher* pTouchDispatcher) {
    if (m_pTouchDispatcher != pTouchDispatcher) {
        CC_SAFE_RETAIN(pTouchDispatcher);
        CC_SAFE_RELEASE(m_pTouchDispatcher);
        m_pTouchDispatcher = pTouchDispatcher;
        // The view was given a pointer to the old dispatcher, which may just have been deleted, so
        // it must be pointed at the new one.
        if (m_pobOpenGLView)
            m_pobOpenGLView->setTouchDelegate(m_pTouchDispatcher);
    }
}

// Scenes

void CCDirector::runWithScene(CCScene* pScene) {
    (void)CCCheckArg(
        pScene != nullptr,
        "This command can only be used to start the CCDirector. There is already a scene present.");
    (void)CCCheckArg(m_pRunningScene == nullptr, "m_pRunningScene should be null");
    // The checks above do not stop the call by themselves. With a scene already running, the new
    // one is pushed on top of it.
    if (!pScene)
        return;
    pushScene(pScene);
    startAnimation();
}

void CCDirector::replaceScene(CCScene* pScene) {
    (void)CCCheckArg(pScene != nullptr, "the scene should not be null");
    if (!pScene)
        return;
    // With an empty stack there is nothing to replace, so the scene is started as the first one.
    if (m_pobScenesStack->count() == 0) {
        runWithScene(pScene);
        return;
    }
    unsigned int index = m_pobScenesStack->count();
    // The replaced scene leaves the stack for good, so it is to be cleaned up at the switch. It
    // stays alive until then through the reference held by m_pRunningScene.
    m_bSendCleanupToScene = true;
    m_pobScenesStack->replaceObjectAtIndex(index - 1, pScene);
    m_pNextScene = pScene;
}

void CCDirector::pushScene(CCScene* pScene) {
    (void)CCCheckArg(pScene, "the scene should not null");
    if (!pScene)
        return;
    // The covered scene remains on the stack and will be shown again, so its actions and timers
    // must survive the switch.
    m_bSendCleanupToScene = false;
    m_pobScenesStack->addObject(pScene);
    m_pNextScene = pScene;
}

void CCDirector::popScene(void) {
    (void)CCCheckArg(m_pRunningScene != nullptr, "running scene should not null");
    if (m_pobScenesStack->count() == 0)
        return;
    m_pobScenesStack->removeLastObject();
    unsigned int c = m_pobScenesStack->count();
    // Popping the last scene ends the director. Otherwise the scene below becomes the next one,
    // and the popped one is cleaned up at the switch.
    if (c == 0) {
        end();
    } else {
        m_bSendCleanupToScene = true;
        m_pNextScene = static_cast<CCScene*>(m_pobScenesStack->objectAtIndex(c - 1));
    }
}

void CCDirector::popToRootScene(void) {
    popToSceneStackLevel(1);
}

// Unlike the other scene calls, this exits and cleans up the dropped scenes at once; only the
// entry of the remaining one waits for the next switch. With four scenes and level 2, the fourth
// and third are removed and the second comes next. Level 0 ends the director, and a level at or
// above the count changes nothing.
void CCDirector::popToSceneStackLevel(int level) {
    int c = (int)m_pobScenesStack->count();
    // Below the root there is no scene to stop at (the loop would pop past an empty stack).
    if (!CCCheckArg(level >= 0, "popToSceneStackLevel: the level is negative"))
        return;
    if (level == 0) {
        end();
        return;
    }
    if (level >= c)
        return;
    while (c > level) {
        CCScene* current = static_cast<CCScene*>(m_pobScenesStack->lastObject());
        if (current->isRunning()) {
            current->onExitTransitionDidStart();
            current->onExit();
        }
        current->cleanup();
        m_pobScenesStack->removeLastObject();
        c--;
    }
    m_pNextScene = static_cast<CCScene*>(m_pobScenesStack->lastObject());
    // The dropped scenes have had their cleanup in the loop, so setNextScene() must not repeat it.
    m_bSendCleanupToScene = false;
}

void CCDirector::setNextScene(void) {
    bool runningIsTransition = m_pRunningScene && m_pRunningScene->isTransitionScene();
    bool newIsTransition = m_pNextScene->isTransitionScene();

    // A transition scene drives the exit and enter of the scenes it switches between.
    if (!newIsTransition && m_pRunningScene) {
        // A scene dropped by popToSceneStackLevel() has already exited, and a second onExit()
        // would unbalance its callbacks.
        if (m_pRunningScene->isRunning()) {
            m_pRunningScene->onExitTransitionDidStart();
            m_pRunningScene->onExit();
        }
        if (m_bSendCleanupToScene)
            m_pRunningScene->cleanup();
    }

    CC_SAFE_RELEASE(m_pRunningScene);
    m_pRunningScene = m_pNextScene;
    // The pending pointer is not counted, so the reference is taken when the scene becomes the
    // running one.
    m_pNextScene->retain();
    m_pNextScene = nullptr;

    // A scene that follows a transition has already been entered by it, so entering it here would
    // do so twice.
    if (!runningIsTransition && m_pRunningScene && !m_pRunningScene->isRunning()) {
        m_pRunningScene->onEnter();
        m_pRunningScene->onEnterTransitionDidFinish();
    }
}

// Only sets a flag, so it can be called from a scene's own callback without deleting objects that
// are still in use further up the call stack.
void CCDirector::end() {
    m_bPurgeDirectorInNextLoop = true;
}

void CCDirector::purgeCachedData(void) {
    CCLabelBMFont::purgeCachedData();
}

void CCDirector::purgeDirector() {
    m_pScheduler->unscheduleAll();
    // unscheduleAll() has dropped the action manager as well, so it is registered again for the
    // time the scenes are being taken down.
    m_pScheduler->scheduleUpdateForTarget(m_pActionManager, kCCPrioritySystem, false);
    if (m_pTouchDispatcher)
        m_pTouchDispatcher->removeAllDelegates();

    if (m_pRunningScene) {
        if (m_pRunningScene->isRunning()) {
            m_pRunningScene->onExitTransitionDidStart();
            m_pRunningScene->onExit();
        }
        m_pRunningScene->cleanup();
        // Gives up the director's own reference. A scene still on the stack lives on until the
        // stack is emptied below; one already popped may be deleted here.
        m_pRunningScene->release();
    }
    m_pRunningScene = nullptr;
    m_pNextScene = nullptr;

    // Scenes still on the stack are cleaned up too, so their actions release them.
    CCObject* obj;
    CCARRAY_FOREACH(m_pobScenesStack, obj) {
        static_cast<CCScene*>(obj)->cleanup();
    }
    m_pobScenesStack->removeAllObjects();
    releaseStatsLabels();

    stopAnimation();
    purgeCachedData();
    CCUserDefault::purgeSharedUserDefault();
    CCNotificationCenter::purgeNotificationCenter();
    CCConfiguration::purgeConfiguration();

    if (m_pobOpenGLView) {
        // The dispatcher may go away with the director, so the view must let go of it first.
        m_pobOpenGLView->setTouchDelegate(nullptr);
        m_pobOpenGLView->end();
    }
    m_pobOpenGLView = nullptr;

    // Also removes the registration made at the top of this method and whatever the exit and
    // cleanup callbacks scheduled meanwhile.
    m_pScheduler->unscheduleAll();
    m_pActionManager->removeAllActions();
    // Drops the reference created in sharedDirector(), which may delete this object. What follows
    // is therefore a static call that uses no member.
    release();
    // The application's loop ends with the director.
    CCApplication::directorDidEnd();
}

NS_CC_END
