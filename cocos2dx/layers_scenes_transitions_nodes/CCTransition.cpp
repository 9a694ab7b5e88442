/*
 * Shows the change from one scene to another as a scene of its own. initWithDuration takes hold of
 * the incoming and the running scene; onEnter turns touches off, enters the incoming scene and, in
 * the subclasses, starts the actions that move, turn, fade or wipe. The last action calls finish,
 * which resets both scenes and schedules setNewScene, and that gives the stage to the incoming
 * scene. The two scenes are not children of the transition: draw visits them by hand, while veils
 * and snapshots are children with a higher z order and so appear above.
 */
#include "CCTransition.h"

#include "CCActionEase.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCDirector.h"
#include "CCActionProgressTimer.h"
#include "CCLayerColor.h"
#include "CCProgressTimer.h"
#include "CCRenderTexture.h"
#include "CCSprite.h"
#include "CCTouchDispatcher.h"
#include "GL/matrix.h"

#include <algorithm>
#include <cmath>
#include <functional>

NS_CC_BEGIN

namespace {

const int kSceneFade = 0xFADE;
const int kSceneSnapshot = 0x5A9;

// initWithDuration is looked up in T, so a class with its own version gets it. A failed start
// deletes the object and gives null.
template <class T>
T* createTransition(float t, CCScene* scene) {
    T* p = new T();
    if (p->initWithDuration(t, scene)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

template <class T>
T* createOriented(float t, CCScene* scene, tOrientation o) {
    T* p = new T();
    if (p->initWithDuration(t, scene, o)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

CCSize winSize() {
    return CCDirector::sharedDirector()->getWinSize();
}

// Hands a transition the share of its duration that has passed (0 to 1), for what it draws
// itself rather than through the scenes' own properties. It runs on the transition, which is
// on stage while it lasts.
class TransitionProgress : public CCActionInterval {
public:
    // The function is called from update for as long as the action runs, so whatever it captures
    // has to live that long.
    static TransitionProgress* create(float duration, std::function<void(float)> set) {
        TransitionProgress* p = new TransitionProgress();
        p->initWithDuration(duration);
        p->m_set = std::move(set);
        p->autorelease();
        return p;
    }
    virtual void update(float t) { m_set(t); }

private:
    std::function<void(float)> m_set;
};

// The scene drawn into a window-sized render texture as it looks now, over black. Null when no
// render texture can be made.
CCRenderTexture* snapshotOf(CCScene* scene) {
    CCSize size = winSize();
    CCRenderTexture* rt = CCRenderTexture::create((int)size.width, (int)size.height);
    if (!rt)
        return nullptr;
    // Clearing with alpha 1 makes the picture opaque where the scene draws nothing, so the
    // incoming scene does not show through such gaps.
    rt->beginWithClear(0, 0, 0, 1);
    scene->visit();
    rt->end();
    return rt;
}

}  // namespace

// CCTransitionScene

CCTransitionScene::CCTransitionScene()
    : m_pInScene(nullptr),
      m_pOutScene(nullptr),
      m_fDuration(0),
      m_bIsInSceneOnTop(true),
      m_bIsSendCleanupToScene(false),
      m_bTouchesWereOn(true) {}

CCTransitionScene::~CCTransitionScene() {
    CC_SAFE_RELEASE(m_pInScene);
    CC_SAFE_RELEASE(m_pOutScene);
}

CCTransitionScene* CCTransitionScene::create(float t, CCScene* scene) {
    return createTransition<CCTransitionScene>(t, scene);
}

bool CCTransitionScene::initWithDuration(float t, CCScene* scene) {
    if (!scene) {
        CCLog("CCTransitionScene: the incoming scene is null");
        return false;
    }
    if (!CCScene::init())
        return false;
    // A negative duration becomes 0, and so does NaN, as its comparison is false.
    m_fDuration = t > 0 ? t : 0;
    CCScene* running = CCDirector::sharedDirector()->getRunningScene();
    // A scene cannot be both sides of the change: it would be entered again while still running.
    if (running == scene) {
        CCLog("CCTransitionScene: the incoming scene is the one already running");
        return false;
    }
    // Retained before the old one is released, so that a repeated call with the same scene cannot
    // free it in between.
    scene->retain();
    CC_SAFE_RELEASE(m_pInScene);
    m_pInScene = scene;
    // Before the first scene there is nothing to leave: an empty scene stands in.
    CCScene* out = running ? running : CCScene::create();
    out->retain();
    CC_SAFE_RELEASE(m_pOutScene);
    m_pOutScene = out;
    sceneOrder();
    return true;
}

void CCTransitionScene::sceneOrder() {
    m_bIsInSceneOnTop = true;
}

// The scene visited second covers the first; the flag set by sceneOrder picks which one that is.
void CCTransitionScene::draw() {
    CCScene::draw();
    CCScene* first = m_bIsInSceneOnTop ? m_pOutScene : m_pInScene;
    CCScene* second = m_bIsInSceneOnTop ? m_pInScene : m_pOutScene;
    first->visit();
    second->visit();
}

void CCTransitionScene::onEnter() {
    CCScene::onEnter();
    CCTouchDispatcher* touches = CCDirector::sharedDirector()->getTouchDispatcher();
    if (touches) {
        // Kept so that onExit can restore it: touches that were off before the transition stay off
        // after it.
        m_bTouchesWereOn = touches->isDispatchEvents();
        touches->setDispatchEvents(false);
    }
    // The outgoing scene is told that it is leaving but is not exited yet, so its actions can go
    // on until onExit.
    m_pOutScene->onExitTransitionDidStart();
    // A node's actions are paused while it is off stage, so the incoming scene is entered here,
    // before the subclasses run actions on it.
    m_pInScene->onEnter();
}

void CCTransitionScene::onExit() {
    CCScene::onExit();
    CCTouchDispatcher* touches = CCDirector::sharedDirector()->getTouchDispatcher();
    if (touches)
        touches->setDispatchEvents(m_bTouchesWereOn);
    if (m_pOutScene->isRunning())
        m_pOutScene->onExit();
    m_pInScene->onEnterTransitionDidFinish();
}

void CCTransitionScene::cleanup() {
    CCScene::cleanup();
    if (m_bIsSendCleanupToScene)
        m_pOutScene->cleanup();
}

void CCTransitionScene::finish() {
    // Position, scale, rotation and anchor point are reset on both scenes because both can outlive
    // the transition: the incoming one takes over, and a pushed one comes back later.
    for (CCScene* s : {m_pInScene, m_pOutScene}) {
        s->setPosition(ccp(0, 0));
        s->setScale(1.0f);
        s->setRotation(0.0f);
        s->setAnchorPoint(ccp(0.5f, 0.5f));
    }
    m_pInScene->setVisible(true);
    m_pOutScene->setVisible(false);
    // The swap is left to the scheduler, so the transition is not replaced from inside the action
    // callback that called finish.
    scheduleOnce(schedule_selector(CCTransitionScene::setNewScene), 0);
}

void CCTransitionScene::setNewScene(float dt) {
    CC_UNUSED_PARAM(dt);
    unschedule(schedule_selector(CCTransitionScene::setNewScene));
    CCDirector* director = CCDirector::sharedDirector();
    // The outgoing scene is cleaned up with the transition when the transition replaced it;
    // a pushed one stays on the stack as it is.
    m_bIsSendCleanupToScene = director->isSendCleanupToScene();
    // The flag has to be read before this call, which starts a scene change of its own.
    director->replaceScene(m_pInScene);
    // Takes back the hiding done in finish, so a scene left on the stack is visible when it
    // returns.
    m_pOutScene->setVisible(true);
}

// Used in the middle of fades and flips, when the veil is opaque or the scene stands edge-on and
// the swap goes unnoticed.
void CCTransitionScene::hideOutShowIn() {
    m_pInScene->setVisible(true);
    m_pOutScene->setVisible(false);
}

// CCTransitionFade

CCTransitionFade::CCTransitionFade() : m_tColor(ccc4(0, 0, 0, 0)) {}

CCTransitionFade* CCTransitionFade::create(float duration, CCScene* scene, const ccColor3B& color) {
    CCTransitionFade* p = new CCTransitionFade();
    if (p->initWithDuration(duration, scene, color)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

CCTransitionFade* CCTransitionFade::create(float duration, CCScene* scene) {
    return create(duration, scene, ccc3(0, 0, 0));
}

bool CCTransitionFade::initWithDuration(float t, CCScene* scene, const ccColor3B& color) {
    m_tColor = ccc4(color.r, color.g, color.b, 0);
    return CCTransitionScene::initWithDuration(t, scene);
}

bool CCTransitionFade::initWithDuration(float t, CCScene* scene) {
    return initWithDuration(t, scene, ccc3(0, 0, 0));
}

void CCTransitionFade::onEnter() {
    CCTransitionScene::onEnter();
    CCLayerColor* veil = CCLayerColor::create(m_tColor);
    m_pInScene->setVisible(false);
    // Order 2 puts the veil above both scenes, which are drawn by the transition's own draw.
    addChild(veil, 2, kSceneFade);
    // With a duration of 2 seconds the veil is opaque after 1 second, the scenes are swapped
    // behind it, and it is clear again at 2 seconds, when finish is called.
    veil->runAction(CCSequence::create(
        CCFadeIn::create(m_fDuration / 2),
        CCCallFunc::create(this, callfunc_selector(CCTransitionScene::hideOutShowIn)),
        CCFadeOut::create(m_fDuration / 2),
        CCCallFunc::create(this, callfunc_selector(CCTransitionScene::finish)), NULL));
}

void CCTransitionFade::onExit() {
    CCTransitionScene::onExit();
    removeChildByTag(kSceneFade, false);
}

// Move in

CCTransitionMoveInL* CCTransitionMoveInL::create(float t, CCScene* scene) {
    return createTransition<CCTransitionMoveInL>(t, scene);
}

// A common course for the four directions: initScenes places the incoming scene outside the window
// and action brings it to the origin. The R, T and B classes below supply just another starting
// place.
void CCTransitionMoveInL::onEnter() {
    CCTransitionScene::onEnter();
    // Needed before runAction, because CCMoveTo takes the node's position at its start as the
    // point to move from.
    initScenes();
    // The ease raises the elapsed share to the power 1 / 2, so after a quarter of the time half
    // the way is done.
    m_pInScene->runAction(CCSequence::create(
        CCEaseOut::create(action(), 2.0f),
        CCCallFunc::create(this, callfunc_selector(CCTransitionScene::finish)), NULL));
}

CCActionInterval* CCTransitionMoveInL::action() {
    return CCMoveTo::create(m_fDuration, ccp(0, 0));
}

void CCTransitionMoveInL::initScenes() {
    m_pInScene->setPosition(ccp(-winSize().width, 0));
}

CCTransitionMoveInR* CCTransitionMoveInR::create(float t, CCScene* scene) {
    return createTransition<CCTransitionMoveInR>(t, scene);
}

void CCTransitionMoveInR::initScenes() {
    m_pInScene->setPosition(ccp(winSize().width, 0));
}

CCTransitionMoveInT* CCTransitionMoveInT::create(float t, CCScene* scene) {
    return createTransition<CCTransitionMoveInT>(t, scene);
}

void CCTransitionMoveInT::initScenes() {
    m_pInScene->setPosition(ccp(0, winSize().height));
}

CCTransitionMoveInB* CCTransitionMoveInB::create(float t, CCScene* scene) {
    return createTransition<CCTransitionMoveInB>(t, scene);
}

void CCTransitionMoveInB::initScenes() {
    m_pInScene->setPosition(ccp(0, -winSize().height));
}

// Slide in

CCTransitionSlideInL* CCTransitionSlideInL::create(float t, CCScene* scene) {
    return createTransition<CCTransitionSlideInL>(t, scene);
}

void CCTransitionSlideInL::sceneOrder() {
    m_bIsInSceneOnTop = false;
}

void CCTransitionSlideInL::initScenes() {
    m_pInScene->setPosition(ccp(-winSize().width, 0));
}

// A relative move serves both scenes: at a width of 480 the incoming one goes from -480 to 0 and
// the outgoing one from 0 to 480.
CCActionInterval* CCTransitionSlideInL::action() {
    return CCMoveBy::create(m_fDuration, ccp(winSize().width, 0));
}

void CCTransitionSlideInL::onEnter() {
    CCTransitionScene::onEnter();
    initScenes();
    // action() is called once for each scene because an action runs on one target at a time. Equal
    // easing keeps the two edges together, and finish hangs on just one of the two so that it is
    // called once.
    m_pInScene->runAction(CCEaseOut::create(action(), 2.0f));
    m_pOutScene->runAction(CCSequence::create(
        CCEaseOut::create(action(), 2.0f),
        CCCallFunc::create(this, callfunc_selector(CCTransitionScene::finish)), NULL));
}

CCTransitionSlideInR* CCTransitionSlideInR::create(float t, CCScene* scene) {
    return createTransition<CCTransitionSlideInR>(t, scene);
}

void CCTransitionSlideInR::sceneOrder() {
    m_bIsInSceneOnTop = true;
}

void CCTransitionSlideInR::initScenes() {
    m_pInScene->setPosition(ccp(winSize().width, 0));
}

CCActionInterval* CCTransitionSlideInR::action() {
    return CCMoveBy::create(m_fDuration, ccp(-winSize().width, 0));
}

CCTransitionSlideInT* CCTransitionSlideInT::create(float t, CCScene* scene) {
    return createTransition<CCTransitionSlideInT>(t, scene);
}

void CCTransitionSlideInT::sceneOrder() {
    m_bIsInSceneOnTop = false;
}

void CCTransitionSlideInT::initScenes() {
    m_pInScene->setPosition(ccp(0, winSize().height));
}

CCActionInterval* CCTransitionSlideInT::action() {
    return CCMoveBy::create(m_fDuration, ccp(0, -winSize().height));
}

CCTransitionSlideInB* CCTransitionSlideInB::create(float t, CCScene* scene) {
    return createTransition<CCTransitionSlideInB>(t, scene);
}

void CCTransitionSlideInB::sceneOrder() {
    m_bIsInSceneOnTop = true;
}

void CCTransitionSlideInB::initScenes() {
    m_pInScene->setPosition(ccp(0, -winSize().height));
}

CCActionInterval* CCTransitionSlideInB::action() {
    return CCMoveBy::create(m_fDuration, ccp(0, winSize().height));
}

// Shrink and grow, roto-zoom

CCTransitionShrinkGrow* CCTransitionShrinkGrow::create(float t, CCScene* scene) {
    return createTransition<CCTransitionShrinkGrow>(t, scene);
}

void CCTransitionShrinkGrow::onEnter() {
    CCTransitionScene::onEnter();
    m_pInScene->setScale(0.001f);
    m_pOutScene->setScale(1.0f);
    // Scaling is centred on these points: at a width of 480 the incoming scene grows around x =
    // 320 and the outgoing one shrinks around x = 160. finish restores the central anchor point.
    m_pInScene->setAnchorPoint(ccp(2 / 3.0f, 0.5f));
    m_pOutScene->setAnchorPoint(ccp(1 / 3.0f, 0.5f));
    m_pInScene->runAction(CCEaseOut::create(CCScaleTo::create(m_fDuration, 1.0f), 2.0f));
    m_pOutScene->runAction(CCSequence::create(
        CCEaseOut::create(CCScaleTo::create(m_fDuration, 0.01f), 2.0f),
        CCCallFunc::create(this, callfunc_selector(CCTransitionScene::finish)), NULL));
}

CCTransitionRotoZoom* CCTransitionRotoZoom::create(float t, CCScene* scene) {
    return createTransition<CCTransitionRotoZoom>(t, scene);
}

void CCTransitionRotoZoom::onEnter() {
    CCTransitionScene::onEnter();
    m_pInScene->setScale(0.001f);
    m_pOutScene->setScale(1.0f);
    m_pInScene->setAnchorPoint(ccp(0.5f, 0.5f));
    m_pOutScene->setAnchorPoint(ccp(0.5f, 0.5f));
    // In the first half the outgoing scene shrinks to 0.001 with two full turns; in the second
    // half it waits.
    CCActionInterval* rotozoom =
        CCSequence::create(CCSpawn::create(CCScaleBy::create(m_fDuration / 2, 0.001f),
                                           CCRotateBy::create(m_fDuration / 2, 360 * 2), NULL),
                           CCDelayTime::create(m_fDuration / 2), NULL);
    m_pOutScene->runAction(rotozoom);
    // The reversed sequence waits first, then turns back and scales by 1 / 0.001 = 1000. From the
    // 0.001 set above that ends at 1, so the two numbers have to match.
    m_pInScene->runAction(CCSequence::create(
        rotozoom->reverse(), CCCallFunc::create(this, callfunc_selector(CCTransitionScene::finish)),
        NULL));
}

// Oriented transitions and flips

CCTransitionSceneOriented::CCTransitionSceneOriented()
    : m_eOrientation(kCCTransitionOrientationLeftOver) {}

CCTransitionSceneOriented* CCTransitionSceneOriented::create(float t, CCScene* scene,
                                                             tOrientation orientation) {
    return createOriented<CCTransitionSceneOriented>(t, scene, orientation);
}

bool CCTransitionSceneOriented::initWithDuration(float t, CCScene* scene,
                                                 tOrientation orientation) {
    m_eOrientation = orientation;
    return CCTransitionScene::initWithDuration(t, scene);
}

CCTransitionFlipX::CCTransitionFlipX() : m_fProgress(0) {}

CCTransitionFlipX* CCTransitionFlipX::create(float t, CCScene* s, tOrientation o) {
    return createOriented<CCTransitionFlipX>(t, s, o);
}

CCTransitionFlipX* CCTransitionFlipX::create(float t, CCScene* s) {
    return create(t, s, kCCTransitionOrientationRightOver);
}

void CCTransitionFlipX::onEnter() {
    CCTransitionScene::onEnter();
    // Hides the incoming scene before the first frame, when the action has not yet reported any
    // progress.
    setFlipProgress(0);
    runAction(CCSequence::create(
        TransitionProgress::create(m_fDuration, [this](float p) { setFlipProgress(p); }),
        CCCallFunc::create(this, callfunc_selector(CCTransitionScene::finish)), NULL));
}

void CCTransitionFlipX::setFlipProgress(float progress) {
    m_fProgress = std::min(1.0f, std::max(0.0f, progress));
    // The same limit as in draw: visit skips a scene that is not visible, so if the two differed,
    // the window would be empty for part of the flip.
    if (m_fProgress < 0.5f) {
        m_pOutScene->setVisible(true);
        m_pInScene->setVisible(false);
    } else {
        hideOutShowIn();
    }
}

kmVec3 CCTransitionFlipX::flipAxis() const {
    return kmVec3{0, 1, 0};
}

void CCTransitionFlipX::draw() {
    CCScene::draw();
    // The outgoing scene turns from facing the viewer to edge-on, the incoming one on from
    // edge-on to facing the viewer: one half turn in the same direction.
    float sign = m_eOrientation == kCCTransitionOrientationRightOver ? 1.0f : -1.0f;
    // The scale is 1 at both ends and zoomAtTurn() in the middle, changing evenly in between. With
    // zoomAtTurn() at 0.5, a progress of 0.25 gives 1 - 0.5 * 0.5 = 0.75.
    float scale = 1.0f - (1.0f - zoomAtTurn()) * (1.0f - std::fabs(1.0f - 2.0f * m_fProgress));
    // For RightOver the outgoing scene goes from 0 to 90 degrees and the incoming one from -90 to
    // 0, so at 0.75 it stands at -45; other orientations reverse the sign.
    if (m_fProgress < 0.5f)
        visitTurned(m_pOutScene, sign * 180.0f * m_fProgress, scale);
    else
        visitTurned(m_pInScene, sign * 180.0f * (m_fProgress - 1.0f), scale);
}

// Draws the scene turned by degrees about the flip axis through the window's centre, scaled,
// and seen in perspective from a viewer in front of the centre: a point that the turn brings
// nearer is drawn farther from the centre. Depth is flattened afterwards, so nothing is clipped
// by the projection's near and far planes.
void CCTransitionFlipX::visitTurned(CCScene* scene, float degrees, float scale) {
    CCSize size = winSize();
    // A corner of the window can come nearer by at most half the diagonal, about 0.71 of the
    // longer side, so w' below stays above 0.5 for what lies within the window.
    float viewer = 1.5f * std::max(size.width, size.height);
    kmVec3 axis = flipAxis();
    kmMat4 toCentre, perspective, zoom, turn, fromCentre, m;
    kmMat4Translation(&toCentre, size.width / 2, size.height / 2, 0);
    kmMat4Identity(&perspective);
    perspective.mat[10] = 0;            // z' = 0
    // A point nearer by a quarter of the viewer's distance has w' = 0.75 and is drawn 1.33 times
    // as far from the centre.
    perspective.mat[11] = -1 / viewer;  // w' = 1 - z / viewer
    kmMat4Scaling(&zoom, scale, scale, 1);
    kmMat4RotationAxisAngle(&turn, &axis, kmDegreesToRadians(degrees));
    kmMat4Translation(&fromCentre, -size.width / 2, -size.height / 2, 0);
    // Read from the last factor to the first: a point is moved so that the centre is the origin,
    // turned, scaled, put in perspective and moved back. The two translations have to enclose the
    // rest, or the scene would turn about the window's corner.
    kmMat4Multiply(&m, &toCentre, &perspective);
    kmMat4Multiply(&m, &m, &zoom);
    kmMat4Multiply(&m, &m, &turn);
    kmMat4Multiply(&m, &m, &fromCentre);
    kmGLPushMatrix();
    kmGLMultMatrix(&m);
    scene->visit();
    kmGLPopMatrix();
}

CCTransitionFlipY* CCTransitionFlipY::create(float t, CCScene* s, tOrientation o) {
    return createOriented<CCTransitionFlipY>(t, s, o);
}

CCTransitionFlipY* CCTransitionFlipY::create(float t, CCScene* s) {
    return create(t, s, kCCTransitionOrientationUpOver);
}

kmVec3 CCTransitionFlipY::flipAxis() const {
    return kmVec3{1, 0, 0};
}

CCTransitionFlipAngular* CCTransitionFlipAngular::create(float t, CCScene* s, tOrientation o) {
    return createOriented<CCTransitionFlipAngular>(t, s, o);
}

CCTransitionFlipAngular* CCTransitionFlipAngular::create(float t, CCScene* s) {
    return create(t, s, kCCTransitionOrientationRightOver);
}

kmVec3 CCTransitionFlipAngular::flipAxis() const {
    // Both components are 0.707, so the axis has length 1 and runs from the bottom left towards
    // the top right.
    const float h = std::sqrt(0.5f);
    return kmVec3{h, h, 0};
}

CCTransitionZoomFlipX* CCTransitionZoomFlipX::create(float t, CCScene* s, tOrientation o) {
    return createOriented<CCTransitionZoomFlipX>(t, s, o);
}

CCTransitionZoomFlipX* CCTransitionZoomFlipX::create(float t, CCScene* s) {
    return create(t, s, kCCTransitionOrientationRightOver);
}

CCTransitionZoomFlipY* CCTransitionZoomFlipY::create(float t, CCScene* s, tOrientation o) {
    return createOriented<CCTransitionZoomFlipY>(t, s, o);
}

CCTransitionZoomFlipY* CCTransitionZoomFlipY::create(float t, CCScene* s) {
    return create(t, s, kCCTransitionOrientationUpOver);
}

// Cross-fade

CCTransitionCrossFade* CCTransitionCrossFade::create(float t, CCScene* scene) {
    return createTransition<CCTransitionCrossFade>(t, scene);
}

void CCTransitionCrossFade::onEnter() {
    CCTransitionScene::onEnter();
    CCRenderTexture* snapshot = snapshotOf(m_pOutScene);
    // Without a snapshot the incoming scene is seen at once, and the transition still runs its
    // time and finishes.
    if (snapshot) {
        CCSize size = winSize();
        snapshot->setPosition(ccp(size.width / 2, size.height / 2));
        addChild(snapshot, 1, kSceneSnapshot);
    }
    // The snapshot is looked up at each step: it leaves with the transition's children.
    auto fade = [this](float p) {
        // The snapshot goes from opaque to clear: a progress of 0.25 gives 255 * 0.75 = 191.25,
        // cut to 191.
        CCNode* shown = getChildByTag(kSceneSnapshot);
        if (shown)
            static_cast<CCRenderTexture*>(shown)->getSprite()->setOpacity((GLubyte)(255 * (1 - p)));
    };
    runAction(CCSequence::create(
        TransitionProgress::create(m_fDuration, fade),
        CCCallFunc::create(this, callfunc_selector(CCTransitionScene::finish)), NULL));
}

void CCTransitionCrossFade::onExit() {
    CCTransitionScene::onExit();
    removeChildByTag(kSceneSnapshot, true);
}

// Only the incoming scene is drawn live; the outgoing one is its snapshot above it.
void CCTransitionCrossFade::draw() {
    // CCTransitionScene::draw is passed over because it would visit the outgoing scene too.
    CCScene::draw();
    m_pInScene->visit();
}

// Progress wipes

CCTransitionProgress* CCTransitionProgress::create(float t, CCScene* scene) {
    return createTransition<CCTransitionProgress>(t, scene);
}

// Called from onEnter once the timer exists and before it is added; subclasses choose the shape
// and direction of the wipe here.
void CCTransitionProgress::setUpTimer(CCProgressTimer* timer) {
    timer->setType(kCCProgressTimerTypeRadial);
}

void CCTransitionProgress::onEnter() {
    CCTransitionScene::onEnter();
    CCRenderTexture* snapshot = snapshotOf(m_pOutScene);
    // The sprite keeps its own reference to the texture, so the render texture itself need not
    // outlive this method.
    CCSprite* picture =
        snapshot ? CCSprite::createWithTexture(snapshot->getSprite()->getTexture()) : nullptr;
    CCProgressTimer* timer = picture ? CCProgressTimer::create(picture) : nullptr;
    if (timer) {
        // A render texture holds its rows bottom first.
        picture->setFlipY(true);
        CCSize size = winSize();
        timer->setAnchorPoint(ccp(0.5f, 0.5f));
        timer->setPosition(ccp(size.width / 2, size.height / 2));
        setUpTimer(timer);
        timer->setPercentage(100);
        addChild(timer, 1, kSceneSnapshot);
        // The timer shows the old scene, so its share falls as time passes: after a quarter of the
        // duration 75 percent is left.
        timer->runAction(CCProgressFromTo::create(m_fDuration, 100, 0));
    }
    // Timed apart from the timer's own action, so finish is called even if no picture could be
    // made.
    runAction(CCSequence::create(
        CCDelayTime::create(m_fDuration),
        CCCallFunc::create(this, callfunc_selector(CCTransitionScene::finish)), NULL));
}

void CCTransitionProgress::onExit() {
    CCTransitionScene::onExit();
    removeChildByTag(kSceneSnapshot, true);
}

void CCTransitionProgress::draw() {
    CCScene::draw();
    m_pInScene->visit();
}

CCTransitionProgressRadialCW* CCTransitionProgressRadialCW::create(float t, CCScene* scene) {
    return createTransition<CCTransitionProgressRadialCW>(t, scene);
}

// What stays of the old scene is the part counter-clockwise of the hand, so the new scene
// opens clockwise.
void CCTransitionProgressRadialCW::setUpTimer(CCProgressTimer* timer) {
    timer->setType(kCCProgressTimerTypeRadial);
    timer->setReverseProgress(true);
}

CCTransitionProgressRadialCCW* CCTransitionProgressRadialCCW::create(float t, CCScene* scene) {
    return createTransition<CCTransitionProgressRadialCCW>(t, scene);
}

// At 25 percent the old scene is left between 12 and 3 o'clock, and the new scene opens
// counter-clockwise.
void CCTransitionProgressRadialCCW::setUpTimer(CCProgressTimer* timer) {
    timer->setType(kCCProgressTimerTypeRadial);
    timer->setReverseProgress(false);
}

CCTransitionProgressHorizontal* CCTransitionProgressHorizontal::create(float t, CCScene* scene) {
    return createTransition<CCTransitionProgressHorizontal>(t, scene);
}

// The old scene's shown part is a bar anchored at its right edge, shrinking to the right.
void CCTransitionProgressHorizontal::setUpTimer(CCProgressTimer* timer) {
    timer->setType(kCCProgressTimerTypeBar);
    // At 25 percent and a width of 480 the old scene still covers x from 360 to 480.
    timer->setMidpoint(ccp(1, 0));
    timer->setBarChangeRate(ccp(1, 0));
}

CCTransitionProgressVertical* CCTransitionProgressVertical::create(float t, CCScene* scene) {
    return createTransition<CCTransitionProgressVertical>(t, scene);
}

// Anchored at the bottom edge, shrinking downwards.
void CCTransitionProgressVertical::setUpTimer(CCProgressTimer* timer) {
    timer->setType(kCCProgressTimerTypeBar);
    timer->setMidpoint(ccp(0, 0));
    // The height follows the percentage and the width stays full: at 25 percent of a height of
    // 320, y from 0 to 80 is left.
    timer->setBarChangeRate(ccp(0, 1));
}

NS_CC_END
