/*
 * Turns targeted touches on a sprite into script handler calls. The sprite is registered with the
 * touch dispatcher from onEnter to onExit, so priority and swallowing have to be set before it
 * enters the stage. An accepted touch-began is remembered in currentTouch and starts the
 * long-press timer; touch-ended stops the timer, then reports end, double tap, release and single
 * tap in that order. Handlers run through callHandler, which passes the sprite and currentTouch.
 * Because a handler may drop the sprite, the touch methods hold an extra reference around those
 * calls.
 */
#include "MySprite.h"

#include "CCDirector.h"
#include "CCMenuPass.h"
#include "CCClock.h"
#include "CCSpriteFrameCache.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"
#include "ScriptHandler.h"

using namespace cocos2d;

namespace {
const float kLongPressSeconds = 0.6f;
const int64_t kDoubleTapMaxMs = 299;
// Without a tap size the zone is this box around the centre.
const float kTapZoneHalfWidth = 25;
const float kTapZoneHalfHeight = 50;
// The radio menu's rectangle is laid out for this design size.
const float kDesignWidth = 960;
const float kDesignHeight = 640;
}  // namespace

MySprite::MySprite()
    : touchBeginTime(0),
      lastTapTime(0),
      longPressHandler(0),
      releaseHandler(0),
      doubleTapHandler(0),
      singleTapHandler(0),
      touchBeginHandler(0),
      touchEndHandler(0),
      currentTouch(nullptr),
      myTag(0),
      canbSwallowsTouches(false),
      touchPriority(0),
      swallowsTouches(false),
      singleTapSize(CCSizeZero) {}

MySprite::~MySprite() {
    CC_SAFE_RELEASE(currentTouch);
}

MySprite* MySprite::create() {
    MySprite* sprite = new MySprite();
    if (sprite->init()) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

MySprite* MySprite::create(const char* filename) {
    if (!filename || !*filename) {
        return create();
    }
    MySprite* sprite = new MySprite();
    if (sprite->initWithFile(filename)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

MySprite* MySprite::createWithSpriteFrameName(const char* name) {
    CCSpriteFrame* frame =
        name ? CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name) : nullptr;
    // A missing frame is stopped here, so initWithSpriteFrame is not reached with null; callers
    // must expect a null sprite.
    if (!frame) {
        CCLog("MySprite: no sprite frame named '%s' is cached", name ? name : "(null)");
        return nullptr;
    }
    MySprite* sprite = new MySprite();
    if (sprite->initWithSpriteFrame(frame)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

// Whole seconds and the remainder are converted apart: 1234567 microseconds give 1 * 1000 + 234567
// / 1000 = 1234, with the fraction cut off.
int64_t MySprite::millisecondNow() {
    int64_t us = CCClock::nowMicroseconds();
    return (us / 1000000) * 1000 + (us % 1000000) / 1000;
}

void MySprite::onEnter() {
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher()) {
        dispatcher->addTargetedDelegate(this, touchPriority, swallowsTouches);
    }
    CCSprite::onEnter();
}

void MySprite::onExit() {
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher()) {
        dispatcher->removeDelegate(this);
    }
    CCSprite::onExit();
}

// The sprite counts as a menu item's picture when its grandparent is the radio menu; under another
// parent chain the touch passes. The view rectangle is in design coordinates, so it is shifted by
// half the difference between visible and design size. With a visible width of 1136, dx is (1136 -
// 960) / 2 = 88, and a rectangle from x 100 with width 300 accepts world x from 188 to 488, both
// edges included.
bool MySprite::insideRadioWindow(const CCPoint& world) {
    CCNode* parent = getParent();
    CCNode* grandparent = parent ? parent->getParent() : nullptr;
    CCMenuRadioPass* menu = dynamic_cast<CCMenuRadioPass*>(grandparent);
    if (!menu) {
        return true;
    }
    const CCRect& r = menu->getViewRect();
    if (!(r.size.width > 0 && r.size.height > 0)) {
        return true;
    }
    CCSize visible = CCDirector::sharedDirector()->getVisibleSize();
    float dx = (visible.width - kDesignWidth) * 0.5f;
    float dy = (visible.height - kDesignHeight) * 0.5f;
    return r.origin.x + dx <= world.x && world.x <= r.origin.x + r.size.width + dx &&
           r.origin.y + dy <= world.y && world.y <= r.origin.y + r.size.height + dy;
}

void MySprite::rememberTouch(CCTouch* touch) {
    // Retaining first keeps the touch alive when it is the one already remembered.
    CC_SAFE_RETAIN(touch);
    CC_SAFE_RELEASE(currentTouch);
    currentTouch = touch;
}

void MySprite::callHandler(int handler) {
    Quill::callWidgetHandler(handler, this, "CCSprite", currentTouch, "CCTouch");
}

bool MySprite::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    CC_UNUSED_PARAM(event);
    if (!touch) {
        return false;
    }
    CCPoint local = convertToNodeSpace(touch->getLocation());
    const CCSize& size = getContentSize();
    if (local.x < 0 || local.y < 0 || local.x > size.width || local.y > size.height) {
        return false;
    }
    retain();  // a handler may remove this sprite from the scene
    if (touchBeginHandler) {
        // The handler sees this touch even when the radio window refuses it below.
        CCTouch* previous = currentTouch;
        // rememberTouch drops the sprite's reference to the old touch, so this extra one keeps it
        // alive until it is put back.
        CC_SAFE_RETAIN(previous);
        rememberTouch(touch);
        callHandler(touchBeginHandler);
        rememberTouch(previous);
        CC_SAFE_RELEASE(previous);
    }
    // A begin handler that took the sprite off the stage ends the touch here.
    bool accepted = isRunning() && insideRadioWindow(touch->getLocation());
    if (accepted) {
        rememberTouch(touch);
        touchBeginTime = millisecondNow();
        // Clears a timer left by an earlier touch, so the full 0.6 s counts from this one.
        unschedule(schedule_selector(MySprite::checkLongPress));
        schedule(schedule_selector(MySprite::checkLongPress), kLongPressSeconds);
    }
    release();
    return accepted;
}

void MySprite::ccTouchMoved(CCTouch* touch, CCEvent* event) {
    CC_UNUSED_PARAM(touch);
    CC_UNUSED_PARAM(event);
}

void MySprite::checkLongPress(float dt) {
    CC_UNUSED_PARAM(dt);
    // A schedule with an interval repeats, so it is removed here to fire once.
    unschedule(schedule_selector(MySprite::checkLongPress));
    if (longPressHandler) {
        retain();
        callHandler(longPressHandler);
        release();
    }
}

void MySprite::ccTouchEnded(CCTouch* touch, CCEvent* event) {
    CC_UNUSED_PARAM(event);
    retain();
    unschedule(schedule_selector(MySprite::checkLongPress));
    if (touchEndHandler) {
        callHandler(touchEndHandler);
    }
    int64_t now = millisecondNow();
    // With releases at 1000, 1200 and 1400 ms, the second comes 200 ms after the first and reports
    // a double tap; zeroing lastTapTime makes the third start a new pair instead of reporting
    // another double tap.
    if (lastTapTime != 0 && now - lastTapTime <= kDoubleTapMaxMs) {
        if (doubleTapHandler > 0) {
            callHandler(doubleTapHandler);
        }
        lastTapTime = 0;
    } else {
        lastTapTime = now;
    }
    if (releaseHandler) {
        callHandler(releaseHandler);
    }
    if (touch && singleTapHandler && insideTapZone(convertToNodeSpace(touch->getLocation()))) {
        callHandler(singleTapHandler);
    }
    release();
}

// Both zones exclude their edges. The default one for a 200 x 200 sprite takes x between 75 and
// 125 and y between 50 and 150.
bool MySprite::insideTapZone(const CCPoint& local) {
    const CCSize& size = getContentSize();
    if (singleTapSize.width == 0 && singleTapSize.height == 0) {
        float cx = size.width / 2;
        float cy = size.height / 2;
        return cx - kTapZoneHalfWidth < local.x && local.x < cx + kTapZoneHalfWidth &&
               cy - kTapZoneHalfHeight < local.y && local.y < cy + kTapZoneHalfHeight;
    }
    return 0 < local.x && local.x < size.width && 0 < local.y && local.y < size.height;
}

void MySprite::setCallback(int longPress, int release) {
    longPressHandler = longPress;
    releaseHandler = release;
}

void MySprite::setDoubleCallback(int handler) {
    doubleTapHandler = handler;
}

void MySprite::setSingleCallback(int handler) {
    singleTapHandler = handler;
}

// A size with a zero side replaces the handler but leaves the zone chosen earlier in force.
void MySprite::setSingleCallback(int handler, const CCSize& size) {
    singleTapHandler = handler;
    if (size.width != 0 && size.height != 0) {
        singleTapSize = size;
    }
}

void MySprite::setTouchBeginCallback(int handler) {
    touchBeginHandler = handler;
}

void MySprite::setTouchEndCallback(int handler) {
    touchEndHandler = handler;
}

void MySprite::setMyTag(int a, int b) {
    // Wrapping arithmetic: any two script numbers give a tag, never an overflow.
    unsigned int ua = static_cast<unsigned int>(a);
    unsigned int ub = static_cast<unsigned int>(b);
    // For a = 5 and b = -3 this gives 5 + 10 + 3 = 18.
    myTag = static_cast<int>(b >= 0 ? ua + ub : ua + 10u - ub);
}

void MySprite::setDelegate(int priority, bool swallows) {
    touchPriority = priority;
    swallowsTouches = swallows;
}
