/*
 * Turns a finger on a round pad into direction reports and passes them to a script or a hero. The
 * pad takes a touch that starts inside its radius, moves the thumb after it, and tells its
 * delegate the direction when the touch starts or moves and again on every frame while held.
 * StickLayer is such a delegate: it holds the pad as a child and sends the reports to its Lua
 * handler when it has a script type, else to the hero.
 */
#include "DirectionPad.h"

#include <cmath>

#include "CCActionInterval.h"
#include "CCDirector.h"
#include "CCLuaEngine.h"
#include "CCScriptSupport.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"
#include "MonsterSprite.h"

using namespace cocos2d;

namespace Quill {

namespace {
const int kPadTouchPriority = -128;
const GLubyte kPadOpacity = 100;
const float kThumbReturn = 0.5f;  // seconds of the thumb's glide back to the centre
}  // namespace

DirectionPad::DirectionPad()
    : m_delegate(nullptr), m_held(false), m_thumbSprite(nullptr), m_radius(0) {}

DirectionPad* DirectionPad::create(CCString* background, CCString* thumb, float radius) {
    return create(background ? background->getCString() : nullptr,
                  thumb ? thumb->getCString() : nullptr, radius);
}

DirectionPad* DirectionPad::create(const char* background, const char* thumb, float radius) {
    DirectionPad* pad = new DirectionPad();
    if (!pad->initPad(background, thumb, radius)) {
        delete pad;
        return nullptr;
    }
    pad->autorelease();
    return pad;
}

bool DirectionPad::initPad(const char* background, const char* thumb, float radius) {
    // The negated form also refuses NaN, for which every such comparison is false.
    if (!(radius > 0)) {
        CCLog("DirectionPad: radius %f is no positive number", radius);
        return false;
    }
    if (!background || !initWithFile(background)) {
        CCLog("DirectionPad: no background image %s", background ? background : "(null)");
        return false;
    }
    m_radius = radius;
    m_direction = CCPoint(0, 0);
    m_held = false;
    scheduleUpdate();
    m_thumbSprite = thumb ? CCSprite::create(thumb) : nullptr;
    if (!m_thumbSprite) {
        CCLog("DirectionPad: no thumb image %s", thumb ? thumb : "(null)");
        return false;
    }
    // The thumb is a child, placed from the pad's lower-left corner, so the touch methods add
    // contentCentre() to offsets measured from the middle.
    m_thumbSprite->setPosition(contentCentre());
    addChild(m_thumbSprite);
    setOpacity(kPadOpacity);
    m_thumbSprite->setOpacity(kPadOpacity);
    return true;
}

CCPoint DirectionPad::contentCentre() {
    const CCSize& size = getContentSize();
    return CCPoint(size.width / 2, size.height / 2);
}

// Registering waits for the end of the scene transition, so the pad takes no touches while the
// scene is still coming in.
void DirectionPad::onEnterTransitionDidFinish() {
    CCSprite::onEnterTransitionDidFinish();
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher())
        dispatcher->addTargetedDelegate(this, kPadTouchPriority, true);
}

void DirectionPad::onExit() {
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher())
        dispatcher->removeDelegate(this);
    CCSprite::onExit();
}

void DirectionPad::update(float) {
    if (m_held && m_delegate)
        m_delegate->isHoldingDirection(this, m_direction);
}

void DirectionPad::reportDirectionOf(const CCPoint& location) {
    // The location is in window coordinates and the position in the parent's, so they agree only
    // when the parent's origin is the window's corner.
    CCPoint v = quantiseDirection(location - getPosition());
    // A zero result keeps the last direction, and the delegate is told even if nothing changed.
    if (v.x != 0 || v.y != 0)
        m_direction = v;
    if (m_delegate)
        m_delegate->didChangeDirectionTo(this, m_direction);
}

bool DirectionPad::ccTouchBegan(CCTouch* touch, CCEvent*) {
    const CCPoint p = touch->getLocation();
    const CCPoint d = p - getPosition();
    // Comparing squares spares the root: with radius 64, an offset of (40, 50) gives 4100 > 4096
    // and is refused.
    if (d.x * d.x + d.y * d.y > m_radius * m_radius)
        return false;
    // A glide back from the last touch may still be running and would pull the thumb off the
    // finger.
    m_thumbSprite->stopAllActions();
    m_thumbSprite->setPosition(d + contentCentre());
    reportDirectionOf(p);
    m_held = true;
    return true;
}

void DirectionPad::ccTouchMoved(CCTouch* touch, CCEvent*) {
    const CCPoint p = touch->getLocation();
    const CCPoint d = p - getPosition();
    CCPoint offset = d;
    if (d.x * d.x + d.y * d.y > m_radius * m_radius) {
        // Outside the circle the thumb stays on the rim, toward the finger.
        const float D = getPosition().getDistance(p);
        // For radius 64 and an offset of (96, -128), D is 160 and the thumb goes to (38.4, -51.2),
        // which is 64 from the centre. Truncation drops fractions of a point, and copysignf puts
        // back the signs that fabsf took. D cannot be zero, being larger than the radius.
        const float ax = truncf(fabsf(d.x));
        const float ay = truncf(fabsf(d.y));
        offset = CCPoint(copysignf(m_radius * ax / D, d.x), copysignf(m_radius * ay / D, d.y));
    }
    m_thumbSprite->setPosition(offset + contentCentre());
    reportDirectionOf(p);
}

void DirectionPad::ccTouchEnded(CCTouch* touch, CCEvent*) {
    m_thumbSprite->runAction(CCMoveTo::create(kThumbReturn, contentCentre()));
    m_direction = CCPoint(0, 0);
    m_held = false;
    if (m_delegate)
        m_delegate->directionPadTouchEnded(this, touch->getLocation());
}

// A cancelled touch counts as lifted; otherwise the pad would stay held and update would go on
// reporting.
void DirectionPad::ccTouchCancelled(CCTouch* touch, CCEvent* event) {
    ccTouchEnded(touch, event);
}

// --- StickLayer --------------------------------------------------------------------------------

const char* const StickLayer::kBackground = "Login/joystick_bg.png";
const char* const StickLayer::kThumb = "Login/joystick_rocker.png";

StickLayer::StickLayer() : m_directionPad(nullptr), m_hero(nullptr), m_eventHandler(0) {}

StickLayer* StickLayer::create(MonsterSprite* hero, int handler) {
    StickLayer* layer = new StickLayer();
    if (!layer->initWithHero(hero, handler)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool StickLayer::initWithHero(MonsterSprite* hero, int handler) {
    if (!CCLayer::init())
        return false;
    setTouchEnabled(true);
    m_directionPad = DirectionPad::create(kBackground, kThumb, 64);
    if (!m_directionPad)
        return false;
    m_directionPad->setPosition(CCPoint(150, 150));
    m_directionPad->setDelegate(this);
    addChild(m_directionPad);
    // The pointer is stored without a retain, so the hero must stay alive as long as the layer may
    // use it.
    m_hero = hero;
    m_eventHandler = handler;
    return true;
}

void StickLayer::send(const char* event, float a, float b) {
    CCLuaEngine* engine =
        dynamic_cast<CCLuaEngine*>(CCScriptEngineManager::sharedManager()->getScriptEngine());
    if (!engine || !engine->getLuaStack() || m_eventHandler <= 0)
        return;
    CCLuaStack* stack = engine->getLuaStack();
    stack->clean();
    stack->pushString(event);
    stack->pushFloat(a);
    stack->pushFloat(b);
    stack->executeFunctionByHandler(m_eventHandler, 3);
    stack->clean();
}

void StickLayer::didChangeDirectionTo(DirectionPad*, CCPoint direction) {
    if (getScriptType() != kScriptTypeNone) {
        send("stickLayerMoveEvent", direction.x, direction.y);
    } else if (m_hero) {
        m_hero->walkWithDirection(direction);
    }
}

// A hero is told when the touch starts or moves, not on every frame; only a script gets these
// repeats.
void StickLayer::isHoldingDirection(DirectionPad*, CCPoint direction) {
    if (getScriptType() != kScriptTypeNone)
        send("stickLayerHoldEvent", direction.x, direction.y);
}

// Here the two numbers are where the finger lifted, not a direction.
void StickLayer::directionPadTouchEnded(DirectionPad*, CCPoint location) {
    if (getScriptType() != kScriptTypeNone) {
        send("stickLayerEndEvent", location.x, location.y);
    } else if (m_hero && m_hero->getActionState() != 0) {
        m_hero->stop();
    }
}

}  // namespace Quill
