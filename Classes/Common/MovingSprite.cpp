/*
 * Moves a sprite in eight directions with matching animations, and tells Lua scripts about a
 * nearby enemy and the end of a path. A direction is a pair of -1, 0 or 1, packed as x + 3y into
 * m_actionState, where 0 means standing. The walk methods choose the direction and start its
 * animation; update then moves the sprite towards m_targetPoint and takes further points from
 * m_path. stop turns the last walking direction into the standing pose that faces the same way. In
 * stick mode update leaves the position alone.
 */
#include "MovingSprite.h"

#include <cmath>

#include "CCLuaEngine.h"
#include "CCPointExtension.h"
#include "CCScriptSupport.h"

using namespace cocos2d;

namespace Quill {

// Rounds a vector to the nearest of eight directions, each covering 45 degrees. (3, 1) lies at
// about 18 degrees and gives (1, 0); (2, 2) lies at 45 and gives (1, 1). A zero vector has angle 0
// and therefore counts as right.
CCPoint quantiseDirection(const CCPoint& v) {
    const float a = atan2f(v.y, v.x) * 57.29578f;
    if (a >= -22.5f && a <= 22.5f)
        return CCPoint(1, 0);
    if (a > 22.5f && a < 67.5f)
        return CCPoint(1, 1);
    if (a >= 67.5f && a <= 112.5f)
        return CCPoint(0, 1);
    if (a > 112.5f && a < 157.5f)
        return CCPoint(-1, 1);
    if (a >= 157.5f || a <= -157.5f)
        return CCPoint(-1, 0);
    if (a > -157.5f && a < -112.5f)
        return CCPoint(-1, -1);
    if (a >= -112.5f && a <= -67.5f)
        return CCPoint(0, -1);
    if (a > -67.5f && a < -22.5f)
        return CCPoint(1, -1);
    // Reached only when the angle is NaN, since the ranges above cover every real one.
    return CCPoint(0, 0);
}

namespace {

const float kWalkSpeed = 160.0f;    // points a second of the sprite's own walk
const float kEnemyReach = 80.0f;    // an enemy nearer than this is reported
const int kStandingDistanceSq = 7;  // a path point this near counts as reached
// Squared, like the constant above: 30 means about 5.5 points. update multiplies it by
// m_moveScale.
const float kArrivalDistanceSq = 30.0f;

int stateOf(const CCPoint& d) {
    // With x and y in -1..1 each direction gets its own number from -4 to 4: down-left is -4,
    // right is 1, up is 3. checkStopDirection uses these numbers as table positions.
    return (int)(d.x + 3 * d.y);
}

// Calls the enemy report: ("enumStopCallback", sprite, enemy).
void callEnemyHandler(int handler, CCObject* sprite, CCObject* enemy) {
    CCLuaEngine* engine =
        dynamic_cast<CCLuaEngine*>(CCScriptEngineManager::sharedManager()->getScriptEngine());
    if (!engine || !engine->getLuaStack())
        return;
    CCLuaStack* stack = engine->getLuaStack();
    stack->clean();
    stack->pushString("enumStopCallback");
    stack->pushCCObject(sprite, "MovingSprite");
    stack->pushCCObject(enemy, "MovingSprite");
    // The count must equal the number of values pushed above.
    stack->executeFunctionByHandler(handler, 3);
    stack->clean();
}

void callPlainHandler(int handler) {
    CCLuaEngine* engine =
        dynamic_cast<CCLuaEngine*>(CCScriptEngineManager::sharedManager()->getScriptEngine());
    if (!engine || !engine->getLuaStack())
        return;
    CCLuaStack* stack = engine->getLuaStack();
    stack->clean();
    stack->executeFunctionByHandler(handler, 0);
    stack->clean();
}

}  // namespace

MovingSprite::MovingSprite()
    : m_walkUpAction(nullptr),
      m_walkDownAction(nullptr),
      m_walkLeftAction(nullptr),
      m_walkUpAndLeftAction(nullptr),
      m_walkDownAndLeftAction(nullptr),
      m_standUpAction(nullptr),
      m_standDownAction(nullptr),
      m_standLeftAction(nullptr),
      m_standUpAndLeftAction(nullptr),
      m_standDownAndLeftAction(nullptr),
      m_enemies(nullptr),
      m_scriptHandler(0),
      m_stopScriptHandler(0),
      m_actionState(0),
      m_stopState(0),
      m_speed(0),
      m_moveScale(1.0f),
      m_path(nullptr),
      m_moveState(enumMoveStateTouch),
      m_collideState(enumNoTouch) {
    // The node is not running yet, so the update is registered as paused and begins once the
    // sprite enters a running scene.
    scheduleUpdate();
}

MovingSprite::~MovingSprite() {
    // These are the fields the sprite holds a reference to; a new retained field has to be added
    // here. The casts rely on each pointed-to type starting with its CCObject base.
    CCObject** owned[] = {(CCObject**)&m_walkUpAction,
                          (CCObject**)&m_walkDownAction,
                          (CCObject**)&m_walkLeftAction,
                          (CCObject**)&m_walkUpAndLeftAction,
                          (CCObject**)&m_walkDownAndLeftAction,
                          (CCObject**)&m_standUpAction,
                          (CCObject**)&m_standDownAction,
                          (CCObject**)&m_standLeftAction,
                          (CCObject**)&m_standUpAndLeftAction,
                          (CCObject**)&m_standDownAndLeftAction,
                          (CCObject**)&m_enemies,
                          (CCObject**)&m_path};
    for (CCObject** field : owned) {
        if (*field)
            (*field)->release();
        *field = nullptr;
    }
}

MovingSprite* MovingSprite::create() {
    MovingSprite* sprite = new MovingSprite();
    if (!sprite->initMovingSprite()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool MovingSprite::initMovingSprite() {
    return CCSprite::init();
}

void MovingSprite::registerScriptHandler(int handler) {
    m_scriptHandler = handler;
}

void MovingSprite::runTagged(CCAction* action) {
    // An empty slot is allowed: the sprite keeps its current picture, while the callers still set
    // the flip and, for a walk, the state.
    if (!action)
        return;
    // Starting the animation that already runs starts it from its first frame.
    stopAction(action);
    action->setTag(kMovingSpriteActionTag);
    runAction(action);
}

// Starts the walking animation for a direction and records it in m_actionState. Components are
// truncated to whole numbers, so (0.7, 0.7) becomes (0, 0) and is ignored. Other running actions
// are not stopped here; callers do that first.
void MovingSprite::checkDirection(CCPoint direction) {
    const int x = (int)direction.x;
    const int y = (int)direction.y;
    if (x < -1 || x > 1 || y < -1 || y > 1 || (x == 0 && y == 0))
        return;
    CCAction* animation = nullptr;
    // The slots hold only left-facing sheets, so x = 1 uses the same animation flipped.
    bool mirrored = x == 1;
    if (y == -1)
        animation = x == 0 ? m_walkDownAction : m_walkDownAndLeftAction;
    else if (y == 0)
        animation = m_walkLeftAction;
    else
        animation = x == 0 ? m_walkUpAction : m_walkUpAndLeftAction;
    runTagged(animation);
    setFlipX(mirrored);
    m_actionState = x + 3 * y;
}

void MovingSprite::checkStopDirection(int actionState) {
    // Indexed by walking state + 4: down-right is -2, so entry 2 is enumStopStateDownAndRight. The
    // middle entry belongs to state 0, which is turned away below.
    static const int kStopStateOf[9] = {enumStopStateDownAndLeft,
                                        enumStopStateDown,
                                        enumStopStateDownAndRight,
                                        enumStopStateLeft,
                                        -1,
                                        enumStopStateRight,
                                        enumStopStateUpAndLeft,
                                        enumStopStateUp,
                                        enumStopStateUpAndRight};
    if (actionState < -4 || actionState > 4 || actionState == 0)
        return;
    setStopAction(kStopStateOf[actionState + 4]);
}

// Shows a standing pose without touching m_actionState or stopping other actions, so callers must
// end the walk or the placeholder first. An unknown value changes nothing.
void MovingSprite::setStopAction(int stopState) {
    CCAction* animation = nullptr;
    bool mirrored = false;
    switch (stopState) {
        case enumStopStateDownAndLeft:
            animation = m_standDownAndLeftAction;
            break;
        case enumStopStateDown:
            animation = m_standDownAction;
            break;
        case enumStopStateDownAndRight:
            animation = m_standDownAndLeftAction;
            mirrored = true;
            break;
        case enumStopStateLeft:
            animation = m_standLeftAction;
            break;
        case enumStopStateRight:
            animation = m_standLeftAction;
            mirrored = true;
            break;
        case enumStopStateUpAndLeft:
            animation = m_standUpAndLeftAction;
            break;
        case enumStopStateUp:
            animation = m_standUpAction;
            break;
        case enumStopStateUpAndRight:
            animation = m_standUpAndLeftAction;
            mirrored = true;
            break;
        default:
            return;
    }
    runTagged(animation);
    setFlipX(mirrored);
}

void MovingSprite::stop() {
    // A standing sprite is left alone, so its current animation is not cut off or restarted.
    if (m_actionState == 0)
        return;
    stopAllActions();
    checkStopDirection(m_actionState);
    // Cleared last, because checkStopDirection needs the walking state to find the pose.
    m_actionState = 0;
}

void MovingSprite::walkWithDirection(CCPoint direction) {
    // In this mode update computes m_nextPosition but does not apply it.
    m_moveState = enumMoveStateStick;
    if (m_actionState == 0) {
        stopAllActions();
        checkDirection(direction);
        // The direction was not usable, so no walk has started.
        if (m_actionState == 0)
            return;
    }
    // An unchanged direction lets the animation run on; restarting it on every call would hold it
    // at its first frame.
    if (m_actionState != direction.x + 3 * direction.y) {
        stopAllActions();
        checkDirection(direction);
    }
}

// Heads for a point, restarting the animation only when the rounded direction changes. The
// movement itself still follows the exact line to the target.
void MovingSprite::walkWithPoint(CCPoint target) {
    m_targetPoint = target;
    const CCPoint v = quantiseDirection((target - getPosition()));
    if (m_actionState == 0) {
        stopAllActions();
        checkDirection(v);
    } else if (m_actionState != stateOf(v)) {
        stopAllActions();
        checkDirection(v);
    }
    m_moveState = enumMoveStateTouch;
}

void MovingSprite::walkWithMulPoint(CCPointArray* path) {
    setPath(path);
    if (!m_path || m_path->count() == 0)
        return;
    CCPoint p = m_path->getControlPointAtIndex(0);
    m_path->removeControlPointAtIndex(0);
    const CCPoint d = (p - getPosition());
    // A first point almost under the sprite is skipped: an offset of (2, 1) gives 5 and is
    // skipped, (2, 2) gives 8 and is walked to. The second point is taken without this test.
    if ((int)(d.x * d.x + d.y * d.y) >= kStandingDistanceSq) {
        walkWithPoint(p);
        return;
    }
    if (m_path->count() == 0) {
        stop();
        return;
    }
    p = m_path->getControlPointAtIndex(0);
    m_path->removeControlPointAtIndex(0);
    walkWithPoint(p);
}

void MovingSprite::update(float dt) {
    if (m_actionState != 0) {
        CCPoint toTarget = (m_targetPoint - getPosition());
        CCPoint unit = toTarget.normalize();  // (1, 0) for a zero vector
        m_nextPosition = getPosition() + unit * (kWalkSpeed * dt);
        if (m_moveState != enumMoveStateStick) {
            setPosition(m_nextPosition);
            // Once the step has gone past the target, the direction back to it differs from the
            // walking one. At 99 with the target at 100, a step of 2.7 to the right lands at
            // 101.7, the direction turns left, and the sprite is put on the target.
            const CCPoint v = quantiseDirection((m_targetPoint - m_nextPosition));
            if (stateOf(v) != m_actionState)
                setPosition(m_targetPoint);  // passed the target
            const CCPoint e = (m_nextPosition - m_targetPoint);
            // Arrival is measured from the computed step, not from the corrected position, and is
            // handled only when there is a path.
            if ((int)(e.x * e.x + e.y * e.y) <= kArrivalDistanceSq * m_moveScale && m_path) {
                if (m_path->count() > 0) {
                    const CCPoint next = m_path->getControlPointAtIndex(0);
                    walkWithPoint(next);
                    m_path->removeControlPointAtIndex(0);
                } else {
                    // The sprite stops before the script is called, so a walk that the handler
                    // starts is not halted again.
                    stop();
                    if (m_stopScriptHandler)
                        callPlainHandler(m_stopScriptHandler);
                }
            }
        }
    }
    // Runs for standing sprites too, and after the move, so distances use this frame's position.
    watchEnemies();
}

void MovingSprite::watchEnemies() {
    if (!m_scriptHandler || !m_enemies)
        return;
    for (unsigned int i = 0; i < m_enemies->count(); ++i) {
        CCNode* enemy = dynamic_cast<CCNode*>(m_enemies->objectAtIndex(i));
        if (!enemy)
            break;
        // The first enemy in array order within reach is reported, not the nearest. Once touched,
        // the sprite reports nothing more until m_collideState is enumNoTouch again.
        if (enemy->getPosition().getDistance(getPosition()) < kEnemyReach &&
            m_collideState == enumNoTouch) {
            // The handler may change the array; keep both alive for the call.
            retain();
            enemy->retain();
            // Set before the call, so that a value the handler gives it is not overwritten
            // afterwards.
            m_collideState = enumTouched;
            callEnemyHandler(m_scriptHandler, this, enemy);
            enemy->release();
            release();
            break;
        }
    }
}

void MovingSprite::clearEnemy() {
    if (m_enemies)
        m_enemies->removeAllObjects();
}

void MovingSprite::removeEnemyByTag(int tag) {
    if (!m_enemies)
        return;
    for (unsigned int i = 0; i < m_enemies->count(); ++i) {
        CCNode* enemy = dynamic_cast<CCNode*>(m_enemies->objectAtIndex(i));
        if (enemy && enemy->getTag() == tag) {
            // Only the first match is removed. Returning at once also avoids going on with indexes
            // that the removal has shifted.
            m_enemies->removeObjectAtIndex(i);
            return;
        }
    }
}

}  // namespace Quill
