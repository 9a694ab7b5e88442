#include "CCTransition.h"

#include "CCActionEase.h"
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCDirector.h"
#include "CCLayerColor.h"
#include "CCTouchDispatcher.h"

NS_CC_BEGIN

namespace {

const int kSceneFade = 0xFADE;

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

CCSize winSize() {
    return CCDirector::sharedDirector()->getWinSize();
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
    m_fDuration = t > 0 ? t : 0;
    CCScene* running = CCDirector::sharedDirector()->getRunningScene();
    if (running == scene) {
        CCLog("CCTransitionScene: the incoming scene is the one already running");
        return false;
    }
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
        m_bTouchesWereOn = touches->isDispatchEvents();
        touches->setDispatchEvents(false);
    }
    m_pOutScene->onExitTransitionDidStart();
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
    for (CCScene* s : {m_pInScene, m_pOutScene}) {
        s->setPosition(ccp(0, 0));
        s->setScale(1.0f);
        s->setRotation(0.0f);
        s->setAnchorPoint(ccp(0.5f, 0.5f));
    }
    m_pInScene->setVisible(true);
    m_pOutScene->setVisible(false);
    scheduleOnce(schedule_selector(CCTransitionScene::setNewScene), 0);
}

void CCTransitionScene::setNewScene(float dt) {
    CC_UNUSED_PARAM(dt);
    unschedule(schedule_selector(CCTransitionScene::setNewScene));
    CCDirector* director = CCDirector::sharedDirector();
    // The outgoing scene is cleaned up with the transition when the transition replaced it;
    // a pushed one stays on the stack as it is.
    m_bIsSendCleanupToScene = director->isSendCleanupToScene();
    director->replaceScene(m_pInScene);
    m_pOutScene->setVisible(true);
}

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
    addChild(veil, 2, kSceneFade);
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

void CCTransitionMoveInL::onEnter() {
    CCTransitionScene::onEnter();
    initScenes();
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

CCActionInterval* CCTransitionSlideInL::action() {
    return CCMoveBy::create(m_fDuration, ccp(winSize().width, 0));
}

void CCTransitionSlideInL::onEnter() {
    CCTransitionScene::onEnter();
    initScenes();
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
    CCActionInterval* rotozoom =
        CCSequence::create(CCSpawn::create(CCScaleBy::create(m_fDuration / 2, 0.001f),
                                           CCRotateBy::create(m_fDuration / 2, 360 * 2), NULL),
                           CCDelayTime::create(m_fDuration / 2), NULL);
    m_pOutScene->runAction(rotozoom);
    m_pInScene->runAction(CCSequence::create(
        rotozoom->reverse(), CCCallFunc::create(this, callfunc_selector(CCTransitionScene::finish)),
        NULL));
}

NS_CC_END
