// A sprite that takes touches itself and reports them to script handlers: touch began, touch
// ended, release, a long press (0.6 s after touch-began), a double tap (two releases within
// 299 ms) and a single tap inside a tap zone. Inside an item of a radio menu with a view
// rectangle it ignores touches outside that window.
#ifndef __MY_SPRITE_H__
#define __MY_SPRITE_H__

#include <cstdint>

#include "CCSprite.h"
#include "CCTouchDelegateProtocol.h"

class MySprite : public cocos2d::CCSprite, public cocos2d::CCTouchDelegate {
public:
    MySprite();
    virtual ~MySprite();

    static MySprite* create();
    // An empty file name gives an empty sprite, as create().
    static MySprite* create(const char* filename);
    static MySprite* createWithSpriteFrameName(const char* name);

    // Wall-clock milliseconds (seconds * 1000 + microseconds / 1000) on the engine clock.
    static int64_t millisecondNow();

    virtual void onEnter();
    virtual void onExit();

    virtual bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);

    // Unschedules itself, then calls the long-press handler.
    void checkLongPress(float dt);

    void setCallback(int longPressHandler, int releaseHandler);
    void setDoubleCallback(int handler);
    void setSingleCallback(int handler);
    // The size selects the whole-sprite tap zone; it is kept only when both sides are non-zero.
    void setSingleCallback(int handler, const cocos2d::CCSize& size);
    void setTouchBeginCallback(int handler);
    void setTouchEndCallback(int handler);

    // myTag = a + b for b >= 0, a + 10 - b for b < 0.
    void setMyTag(int a, int b);
    int getMyTag() const { return myTag; }

    // Used at the next onEnter.
    void setDelegate(int priority, bool swallows = false);
    // Kept for the scripts; the registration uses the flag of setDelegate.
    void setCanbSwallowsTouches(bool value) { canbSwallowsTouches = value; }

    // Time of the last accepted touch-began, in milliseconds.
    int64_t touchBeginTime;

    int getTouchPriority() const { return touchPriority; }
    bool getSwallowsTouches() const { return swallowsTouches; }
    bool getCanbSwallowsTouches() const { return canbSwallowsTouches; }
    const cocos2d::CCSize& getSingleTapSize() const { return singleTapSize; }

protected:
    // Whether a touch at this world point lies inside the view rectangle of the radio menu
    // this sprite is the picture of (true when there is no such menu or rectangle).
    bool insideRadioWindow(const cocos2d::CCPoint& world);
    bool insideTapZone(const cocos2d::CCPoint& local);
    void callHandler(int handler);
    void rememberTouch(cocos2d::CCTouch* touch);

    int64_t lastTapTime;
    int longPressHandler;
    int releaseHandler;
    int doubleTapHandler;
    int singleTapHandler;
    int touchBeginHandler;
    int touchEndHandler;
    // Retained while remembered: the long press of a cancelled touch fires after the
    // dispatcher has let go of it.
    cocos2d::CCTouch* currentTouch;
    int myTag;
    bool canbSwallowsTouches;
    int touchPriority;
    bool swallowsTouches;
    cocos2d::CCSize singleTapSize;
};

#endif
