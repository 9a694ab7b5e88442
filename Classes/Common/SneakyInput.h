// The analog joystick and the button the scripts can put on screen, with their skins: the
// joystick turns a touch inside its circle into a stick position, an angle, a velocity and an
// eight-way direction number; the button is pressed by a touch inside its radius.
#ifndef __COMMON_SNEAKY_INPUT_H__
#define __COMMON_SNEAKY_INPUT_H__

#include "CCLayer.h"
#include "CCNode.h"
#include "CCSprite.h"
#include "CCTouchDelegateProtocol.h"

class SneakyJoystick : public cocos2d::CCNode, public cocos2d::CCTargetedTouchDelegate {
public:
    SneakyJoystick();
    virtual ~SneakyJoystick() {}

    bool initWithRect(cocos2d::CCRect rect);
    void setIsDPad(bool isDPad);
    void setJoystickRadius(float r);
    void setThumbRadius(float r);
    void setDeadRadius(float r);
    void setAutoCenter(bool autoCenter) { m_autoCenter = autoCenter; }
    void setHasDeadzone(bool hasDeadzone) { m_hasDeadzone = hasDeadzone; }
    void setDirectionCount(int count) { m_directionCount = count > 0 ? count : 8; }
    void setMoveHandler(int handler) { m_moveHandler = handler; }
    int getDirection() { return m_direction; }
    // The direction number (0 none, 1 up, 2 down, 3 left, 4 right, 5 up-left, 6 down-left,
    // 7 up-right, 8 down-right) of a velocity; `unchanged` is given back on an exact diagonal
    // or a zero vector.
    static int directionOf(cocos2d::CCPoint velocity, int unchanged = 0);
    int getDirection(cocos2d::CCPoint velocity) { return directionOf(velocity, 0); }
    float getJoystickRadius() { return m_joystickRadius; }
    float getThumbRadius() { return m_thumbRadius; }
    float getDeadRadius() { return m_deadRadius; }
    bool getIsDPad() { return m_isDPad; }
    bool getAutoCenter() { return m_autoCenter; }
    bool getHasDeadzone() { return m_hasDeadzone; }
    float getDegrees() { return m_degrees; }
    void setStickPosition(float x, float y) { m_stickPosition = cocos2d::CCPoint(x, y); }
    const cocos2d::CCPoint& getStickPosition() { return m_stickPosition; }
    cocos2d::CCPoint getVelocity() { return m_velocity; }

    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchCancelled(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);

    // Moves the stick to a point of node space (clamped to the rim, snapped in D-pad mode).
    void updateVelocity(cocos2d::CCPoint point);

protected:
    void callMoveHandler(int phase);

    float m_joystickRadiusSq, m_thumbRadiusSq, m_deadRadiusSq;
    cocos2d::CCPoint m_stickPosition;
    float m_degrees;
    cocos2d::CCPoint m_velocity;
    bool m_autoCenter;
    bool m_isDPad;
    bool m_hasDeadzone;
    int m_directionCount;
    int m_moveHandler;
    int m_direction;
    float m_joystickRadius;
    float m_thumbRadius;
    float m_deadRadius;
};

class SneakyJoystickSkinnedBase : public cocos2d::CCLayer {
public:
    SneakyJoystickSkinnedBase();
    virtual ~SneakyJoystickSkinnedBase();
    static SneakyJoystickSkinnedBase* create();
    virtual bool init();
    void updatePositions(float dt = 0);
    virtual void setContentSize(const cocos2d::CCSize& size);
    void setBackgroundSprite(cocos2d::CCSprite* sprite);
    void setThumbSprite(cocos2d::CCSprite* sprite);
    void setJoystick(SneakyJoystick* joystick);
    cocos2d::CCSprite* getBackgroundSprite() { return m_backgroundSprite; }
    cocos2d::CCSprite* getThumbSprite() { return m_thumbSprite; }
    SneakyJoystick* getJoystick() { return m_joystick; }

protected:
    cocos2d::CCSprite* m_backgroundSprite;
    cocos2d::CCSprite* m_thumbSprite;
    SneakyJoystick* m_joystick;
};

class SneakyButton : public cocos2d::CCNode, public cocos2d::CCTargetedTouchDelegate {
public:
    SneakyButton();
    static SneakyButton* create(cocos2d::CCRect rect);

    bool initWithRect(cocos2d::CCRect rect);
    // Ends a press: the value and the active state clear; unschedules itself.
    void limiter(float dt);
    void setRadius(float r);
    float getRadius() { return m_radius; }
    bool getStatus() { return m_status; }
    void setStatus(bool status) { m_status = status; }
    bool getIsActive() { return m_active; }
    bool getValue() { return m_value; }

    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchCancelled(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);

    // How long the value of a tap stays set after the finger is lifted.
    static const float kValueHold;

protected:
    bool m_status;
    bool m_active;
    bool m_value;
    float m_radius;
    float m_radiusSq;
    cocos2d::CCSize m_size;
    cocos2d::CCPoint m_centre;
};

class SneakyButtonSkinnedBase : public cocos2d::CCLayer {
public:
    SneakyButtonSkinnedBase();
    virtual ~SneakyButtonSkinnedBase();
    // Comes with a button of radius 32 at its origin, so that the scripts (which cannot make
    // a button of their own) have one that takes touches.
    static SneakyButtonSkinnedBase* create();
    virtual bool init();
    void watchSelf(float dt = 0);
    virtual void setContentSize(const cocos2d::CCSize& size);
    void setDefaultSprite(cocos2d::CCSprite* sprite);
    void setActivatedSprite(cocos2d::CCSprite* sprite);
    void setDisabledSprite(cocos2d::CCSprite* sprite);
    void setPressSprite(cocos2d::CCSprite* sprite);
    void setButton(SneakyButton* button);
    SneakyButton* getButton() { return m_button; }

protected:
    void replace(cocos2d::CCSprite*& field, cocos2d::CCSprite* sprite, int z);

    cocos2d::CCSprite* m_defaultSprite;
    cocos2d::CCSprite* m_activatedSprite;
    cocos2d::CCSprite* m_disabledSprite;
    cocos2d::CCSprite* m_pressSprite;
    SneakyButton* m_button;
};

#endif
