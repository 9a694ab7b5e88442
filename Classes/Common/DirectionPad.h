// The on-screen eight-way direction pad: a circular background whose thumb follows the finger
// inside the radius; it reports the direction, the holding of it and the release to a
// delegate. StickLayer puts one on the game screen and forwards its reports to the scripts.
#ifndef __COMMON_DIRECTION_PAD_H__
#define __COMMON_DIRECTION_PAD_H__

#include "CCLayer.h"
#include "CCSprite.h"
#include "CCString.h"
#include "CCTouchDelegateProtocol.h"

namespace Quill {

class DirectionPad;
class MonsterSprite;

class DirectionPadDelegate {
public:
    virtual ~DirectionPadDelegate() {}
    virtual void didChangeDirectionTo(DirectionPad* pad, cocos2d::CCPoint direction) = 0;
    virtual void isHoldingDirection(DirectionPad* pad, cocos2d::CCPoint direction) = 0;
    virtual void directionPadTouchEnded(DirectionPad* pad, cocos2d::CCPoint location) = 0;
};

class DirectionPad : public cocos2d::CCSprite, public cocos2d::CCTargetedTouchDelegate {
public:
    DirectionPad();
    // Null (with a log line) when an image is missing or the radius is not a positive number.
    static DirectionPad* create(cocos2d::CCString* background, cocos2d::CCString* thumb,
                                float radius);
    static DirectionPad* create(const char* background, const char* thumb, float radius);

    virtual DirectionPadDelegate* getDelegate() { return m_delegate; }
    virtual void setDelegate(DirectionPadDelegate* d) { m_delegate = d; }
    virtual bool getHeld() { return m_held; }
    virtual void setHeld(bool held) { m_held = held; }
    virtual cocos2d::CCSprite* getThumbSprite() { return m_thumbSprite; }
    virtual void setThumbSprite(cocos2d::CCSprite* s) { m_thumbSprite = s; }
    float getRadius() const { return m_radius; }
    const cocos2d::CCPoint& getDirection() const { return m_direction; }

    virtual void update(float dt);
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchCancelled(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);

protected:
    bool initPad(const char* background, const char* thumb, float radius);
    cocos2d::CCPoint contentCentre();
    void reportDirectionOf(const cocos2d::CCPoint& location);

    DirectionPadDelegate* m_delegate;
    bool m_held;
    cocos2d::CCSprite* m_thumbSprite;  // a child
    float m_radius;
    cocos2d::CCPoint m_direction;
};

class StickLayer : public cocos2d::CCLayer, public DirectionPadDelegate {
public:
    StickLayer();
    static StickLayer* create(MonsterSprite* hero, int handler);

    DirectionPad* getDirectionPad() { return m_directionPad; }
    MonsterSprite* getHero() { return m_hero; }

    virtual void didChangeDirectionTo(DirectionPad* pad, cocos2d::CCPoint direction);
    virtual void isHoldingDirection(DirectionPad* pad, cocos2d::CCPoint direction);
    virtual void directionPadTouchEnded(DirectionPad* pad, cocos2d::CCPoint location);

    static const char* const kBackground;
    static const char* const kThumb;

protected:
    bool initWithHero(MonsterSprite* hero, int handler);
    void send(const char* event, float a, float b);

    DirectionPad* m_directionPad;
    MonsterSprite* m_hero;  // not retained
    int m_eventHandler;
};

}  // namespace Quill

#endif
