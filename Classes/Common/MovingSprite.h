// The walking figure of the map: ten animations (walk and stand in five drawn directions, the
// right-facing ones mirrored), point and path walks at a fixed speed, and an enemy watch that
// reports once to the scripts.
#ifndef __COMMON_MOVING_SPRITE_H__
#define __COMMON_MOVING_SPRITE_H__

#include "CCAction.h"
#include "CCArray.h"
#include "CCPointArray.h"
#include "CCSprite.h"

namespace Quill {

// The values follow x + 3 * y for a direction with x and y in -1, 0, 1: up and left is -1 + 3 = 2,
// down and right is 1 - 3 = -2. Negating a value gives the opposite direction, and 0 is left for
// no direction at all. A renumbering would break both properties.
enum ActionState {
    enumActionStateDownAndLeft = -4,
    enumActionStateDown = -3,
    enumActionStateDownAndRight = -2,
    enumActionStateLeft = -1,
    enumActionStateStop = 0,
    enumActionStateRight = 1,
    enumActionStateUpAndLeft = 2,
    enumActionStateUp = 3,
    enumActionStateUpAndRight = 4
};

// The same eight directions in the same order as ActionState, closed up because there is no entry
// for stop. A negative action value maps to itself plus 4 and a positive one to itself plus 3, so
// left goes from -1 to 3 and right from 1 to 4. Here 0 is a real direction, down and left, and
// cannot serve as "none".
enum StopState {
    enumStopStateDownAndLeft = 0,
    enumStopStateDown = 1,
    enumStopStateDownAndRight = 2,
    enumStopStateLeft = 3,
    enumStopStateRight = 4,
    enumStopStateUpAndLeft = 5,
    enumStopStateUp = 6,
    enumStopStateUpAndRight = 7
};

enum MoveState { enumMoveStateTouch = 0, enumMoveStateStick = 1 };

// MovingSprite has no field for this state; its own fields cover only the action, stop, move and
// collide states.
enum RandomSpriteState { enumStateNormal = 0, enumStateCatch = 1, enumStateBack = 2 };

enum CollideState { enumNoTouch = 0, enumTouched = 1 };

// Every walking and standing animation runs under this action tag.
const int kMovingSpriteActionTag = 198875;

// Turns a vector into one of the eight direction vectors (components -1, 0, 1): the axis
// sectors include their 22.5-degree bounds, the diagonal ones do not. A zero vector gives
// (1, 0); a vector without an angle (NaN) gives (0, 0). Shared by the sprites and the pad.
cocos2d::CCPoint quantiseDirection(const cocos2d::CCPoint& v);

// The sprite shares ownership of its ten actions, the enemy array and the path: their setters go
// through assign, which keeps one reference for each filled field. Handlers, states, speed and
// points are plain values without any ownership.
class MovingSprite : public cocos2d::CCSprite {
public:
    // The pointer fields must be null before the first setter runs, because assign releases any
    // non-null value it finds in a field.
    MovingSprite();
    virtual ~MovingSprite();
    // A plain moving sprite with empty animation slots (the figures fill them).
    static MovingSprite* create();

    // Like the other pointer getters, this hands out the stored pointer without retaining it. A
    // caller that keeps it beyond the next change of the slot needs a reference of its own.
    virtual cocos2d::CCAction* getWalkUpAction() { return m_walkUpAction; }
    // Filling a slot only stores the action. It neither starts it nor touches an animation that is
    // already running; null empties the slot.
    virtual void setWalkUpAction(cocos2d::CCAction* a) { assign(m_walkUpAction, a); }
    virtual cocos2d::CCAction* getWalkDownAction() { return m_walkDownAction; }
    virtual void setWalkDownAction(cocos2d::CCAction* a) { assign(m_walkDownAction, a); }
    virtual cocos2d::CCAction* getWalkLeftAction() { return m_walkLeftAction; }
    virtual void setWalkLeftAction(cocos2d::CCAction* a) { assign(m_walkLeftAction, a); }
    virtual cocos2d::CCAction* getWalkUpAndLeftAction() { return m_walkUpAndLeftAction; }
    virtual void setWalkUpAndLeftAction(cocos2d::CCAction* a) { assign(m_walkUpAndLeftAction, a); }
    virtual cocos2d::CCAction* getWalkDownAndLeftAction() { return m_walkDownAndLeftAction; }
    virtual void setWalkDownAndLeftAction(cocos2d::CCAction* a) {
        assign(m_walkDownAndLeftAction, a);
    }
    virtual cocos2d::CCAction* getStandUpAction() { return m_standUpAction; }
    virtual void setStandUpAction(cocos2d::CCAction* a) { assign(m_standUpAction, a); }
    virtual cocos2d::CCAction* getStandDownAction() { return m_standDownAction; }
    virtual void setStandDownAction(cocos2d::CCAction* a) { assign(m_standDownAction, a); }
    virtual cocos2d::CCAction* getStandLeftAction() { return m_standLeftAction; }
    virtual void setStandLeftAction(cocos2d::CCAction* a) { assign(m_standLeftAction, a); }
    virtual cocos2d::CCAction* getStandUpAndLeftAction() { return m_standUpAndLeftAction; }
    virtual void setStandUpAndLeftAction(cocos2d::CCAction* a) {
        assign(m_standUpAndLeftAction, a);
    }
    virtual cocos2d::CCAction* getStandDownAndLeftAction() { return m_standDownAndLeftAction; }
    virtual void setStandDownAndLeftAction(cocos2d::CCAction* a) {
        assign(m_standDownAndLeftAction, a);
    }
    virtual cocos2d::CCArray* getEnemies() { return m_enemies; }
    // Keeps the caller's array itself and not a copy, so enemies added to or removed from that
    // array later are seen here too.
    virtual void setEnemies(cocos2d::CCArray* a) { assign(m_enemies, a); }
    virtual int getScriptHandler() { return m_scriptHandler; }
    virtual void setScriptHandler(int h) { m_scriptHandler = h; }
    virtual int getStopScriptHandler() { return m_stopScriptHandler; }
    virtual void setStopScriptHandler(int h) { m_stopScriptHandler = h; }
    virtual int getActionState() { return m_actionState; }
    // The states are stored as plain int without a range check; the caller has to pass a value of
    // the matching enum.
    virtual void setActionState(int s) { m_actionState = s; }
    virtual int getStopState() { return m_stopState; }
    virtual void setStopState(int s) { m_stopState = s; }
    virtual float getSpeed() { return m_speed; }
    virtual void setSpeed(float s) { m_speed = s; }
    virtual cocos2d::CCPoint getNextPosition() { return m_nextPosition; }
    virtual void setNextPosition(cocos2d::CCPoint p) { m_nextPosition = p; }
    virtual cocos2d::CCPoint getTargetPoint() { return m_targetPoint; }
    virtual void setTargetPoint(cocos2d::CCPoint p) { m_targetPoint = p; }
    virtual float getMoveScale() { return m_moveScale; }
    virtual void setMoveScale(float s) { m_moveScale = s; }
    virtual cocos2d::CCPointArray* getPath() { return m_path; }
    // The path is shared with the caller in the same way as the enemy array: a point changed there
    // changes in this sprite's path as well.
    virtual void setPath(cocos2d::CCPointArray* p) { assign(m_path, p); }
    virtual int getMoveState() { return m_moveState; }
    virtual void setMoveState(int s) { m_moveState = s; }
    virtual int getCollideState() { return m_collideState; }
    virtual void setCollideState(int s) { m_collideState = s; }

    virtual void update(float dt);
    // The handler receives the enemy report; the node's own script events stay off.
    virtual void registerScriptHandler(int handler);

    void stop();
    void walkWithDirection(cocos2d::CCPoint direction);
    void walkWithPoint(cocos2d::CCPoint target);
    void walkWithMulPoint(cocos2d::CCPointArray* path);
    void checkDirection(cocos2d::CCPoint direction);
    void checkStopDirection(int actionState);
    void setStopAction(int stopState);
    // Puts back 0, the number that stands for no handler; the handler for stops is a separate
    // field and stays registered.
    void unRegisterScriptHandler() { m_scriptHandler = 0; }
    void registerStopScriptHandler(int handler) { m_stopScriptHandler = handler; }
    void unRegisterStopScriptHandler() { m_stopScriptHandler = 0; }
    // Goes through the virtual setter, so the array is retained and a subclass that overrides
    // setEnemies still sees the call.
    void setEnemy(cocos2d::CCArray* enemies) { setEnemies(enemies); }
    void clearEnemy();
    // Writes the field directly, unlike setEnemy: an override of setCollideState is not run from
    // here.
    void setCollideStates(int state) { m_collideState = state; }
    void removeEnemyByTag(int tag);

protected:
    bool initMovingSprite();
    // Runs an animation slot under the action tag (nothing when the slot is empty).
    void runTagged(cocos2d::CCAction* action);
    void watchEnemies();

    // Replaces a counted pointer. T is deduced from both arguments, so the value must have exactly
    // the field's pointer type, and the type needs retain and release. A fresh autoreleased object
    // goes from count 1 to 2 here and is back at 1, held by the field, once the pool drains.
    template <class T>
    static void assign(T*& field, T* value) {
        // Setting the same object again leaves its count as it is.
        if (field == value)
            return;
        // The new value is retained before the old one is released, because the old object may
        // hold the last reference to the new one, as an array does for its elements. In the other
        // order the new value could be destroyed before it is stored.
        if (value)
            value->retain();
        if (field)
            field->release();
        field = value;
    }

    // Each filled slot from here to m_path stands for one reference taken by assign. A direct
    // write to one of these fields would upset the count.
    cocos2d::CCAction* m_walkUpAction;
    cocos2d::CCAction* m_walkDownAction;
    cocos2d::CCAction* m_walkLeftAction;
    cocos2d::CCAction* m_walkUpAndLeftAction;
    cocos2d::CCAction* m_walkDownAndLeftAction;
    cocos2d::CCAction* m_standUpAction;
    cocos2d::CCAction* m_standDownAction;
    cocos2d::CCAction* m_standLeftAction;
    cocos2d::CCAction* m_standUpAndLeftAction;
    cocos2d::CCAction* m_standDownAndLeftAction;
    cocos2d::CCArray* m_enemies;
    // For both handlers 0 means that none is registered.
    int m_scriptHandler;
    int m_stopScriptHandler;
    int m_actionState;
    int m_stopState;
    float m_speed;
    cocos2d::CCPoint m_nextPosition;
    cocos2d::CCPoint m_targetPoint;
    float m_moveScale;
    cocos2d::CCPointArray* m_path;
    int m_moveState;
    int m_collideState;
};

}  // namespace Quill

#endif
