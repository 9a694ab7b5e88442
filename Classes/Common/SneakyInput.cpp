/*
 * Provides an on-screen joystick and button, with a skin layer for either. The input nodes take
 * targeted touches from the end of the enter transition until onExit and turn them into state:
 * stick position, velocity, angle and direction code for the joystick, active and value flags for
 * the button. The skin layers hold their sprites and input node through replaceChild, and poll
 * that state from a scheduled method to place the thumb or switch sprites. The joystick's skin
 * sprites have to be set before the joystick, which takes its radii from them on being set.
 */
#include "SneakyInput.h"

#include <cmath>

#include "CCDirector.h"
#include "CCLuaEngine.h"
#include "CCScriptSupport.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"

using namespace cocos2d;

namespace {

const int kTouchPriority = -128;
const float kTwoPi = 6.2831855f;
const float kPi = 3.14159265f;

// Replaces a retained child: the old one leaves its parent, the new one joins at z.
template <class T>
void replaceChild(CCNode* parent, T*& field, T* value, int z) {
    // Setting the current child again must stop here, since the steps below would release it
    // before retaining it.
    if (field == value)
        return;
    if (field) {
        field->removeFromParentAndCleanup(true);
        field->release();
    }
    field = value;
    if (field) {
        // The field holds its own reference besides the parent's, so the pointer stays valid even
        // if the child is taken off the parent elsewhere.
        field->retain();
        parent->addChild(field, z);
    }
}

void registerTargeted(CCTouchDelegate* d) {
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher())
        dispatcher->addTargetedDelegate(d, kTouchPriority, true);
}

void unregisterTargeted(CCTouchDelegate* d) {
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher())
        dispatcher->removeDelegate(d);
}

}  // namespace

// --- SneakyJoystick ---------------------------------------------------------------------------

SneakyJoystick::SneakyJoystick()
    : m_joystickRadiusSq(0),
      m_thumbRadiusSq(0),
      m_deadRadiusSq(0),
      m_degrees(0),
      m_autoCenter(true),
      m_isDPad(false),
      m_hasDeadzone(false),
      m_directionCount(8),
      m_moveHandler(0),
      m_direction(0),
      m_joystickRadius(0),
      m_thumbRadius(0),
      m_deadRadius(0) {}

bool SneakyJoystick::initWithRect(CCRect rect) {
    m_stickPosition = CCPointZero;
    m_degrees = 0;
    m_velocity = CCPointZero;
    m_autoCenter = true;
    m_isDPad = false;
    m_hasDeadzone = false;
    m_directionCount = 8;
    m_direction = 0;
    // Half the width alone sets the radius, and the origin becomes the node's position, from which
    // touches are measured: a rectangle at (100, 100) of width 128 gives a radius of 64 around
    // that point.
    setJoystickRadius(rect.size.width * 0.5f);
    setThumbRadius(32);
    setDeadRadius(0);
    setPosition(rect.origin);
    return true;
}

// Switching to D-pad also sets a dead radius of 10; switching back leaves that radius in place.
void SneakyJoystick::setIsDPad(bool isDPad) {
    m_isDPad = isDPad;
    if (isDPad) {
        m_hasDeadzone = true;
        setDeadRadius(10);
    }
}

void SneakyJoystick::setJoystickRadius(float r) {
    m_joystickRadius = r;
    m_joystickRadiusSq = r * r;
}

void SneakyJoystick::setThumbRadius(float r) {
    m_thumbRadius = r;
    m_thumbRadiusSq = r * r;
}

void SneakyJoystick::setDeadRadius(float r) {
    m_deadRadius = r;
    m_deadRadiusSq = r * r;
}

// Takes a point relative to the stick's centre. With radius 64 and no D-pad, (100, 0) is pulled
// back to (64, 0) and gives velocity (1, 0), while (32, 0) stays as it is and gives (0.5, 0). A
// point within the dead radius still moves the stick but yields no velocity.
void SneakyJoystick::updateVelocity(CCPoint point) {
    float dx = point.x, dy = point.y;
    const float dSq = dx * dx + dy * dy;
    // The comparison includes equality, so the centre itself lands here even with a dead radius of
    // 0.
    if (dSq <= m_deadRadiusSq) {
        m_velocity = CCPointZero;
        m_degrees = 0;
        m_stickPosition = point;
        return;
    }
    float angle = atan2f(dy, dx);
    if (angle < 0)
        angle += kTwoPi;
    if (m_isDPad) {
        const float sector = kTwoPi / m_directionCount;
        // With 8 directions a sector is 45 degrees, so 50 degrees is 1.11 sectors, rounds to 1 and
        // snaps to 45.
        angle = sector * roundf(angle / sector);
    }
    if (m_isDPad || dSq > m_joystickRadiusSq) {
        dx = cosf(angle) * m_joystickRadius;
        dy = sinf(angle) * m_joystickRadius;
    }
    m_velocity =
        m_joystickRadius > 0 ? CCPoint(dx / m_joystickRadius, dy / m_joystickRadius) : CCPointZero;
    m_degrees = angle * 180.0f / kPi;
    m_stickPosition = CCPoint(dx, dy);
}

// Codes, with y upwards: 1 up, 2 down, 3 left, 4 right, 5 up-left, 6 down-left, 7 up-right, 8
// down-right. The longer axis gives the main direction, and a diagonal needs the shorter one to
// exceed half of it. Velocity (0.8, 0.5) becomes 40 and 25, and 25 > 20 gives 7; (0.8, 0.3)
// becomes 40 and 15, which gives 4. Zero velocity passes none of the strict comparisons and
// returns unchanged.
int SneakyJoystick::directionOf(CCPoint velocity, int unchanged) {
    const float a = velocity.x * 50, c = velocity.y * 50;
    const float absA = fabsf(a), absC = fabsf(c);
    if (a > absC) {
        if (absC > absA / 2)
            return c > 0 ? 7 : 8;
        return 4;
    }
    if (-a > absC) {
        if (absC > absA / 2)
            return c > 0 ? 5 : 6;
        return 3;
    }
    if (c > absA)
        return absA <= absC / 2 ? 1 : (a > 0 ? 7 : 5);
    if (-c > absA)
        return absA <= absC / 2 ? 2 : (a > 0 ? 8 : 6);
    return unchanged;
}

// Phase 1 reports a press, phase 2 a release or cancel; moves are not reported.
void SneakyJoystick::callMoveHandler(int phase) {
    if (m_moveHandler <= 0)
        return;
    CCLuaEngine* engine =
        dynamic_cast<CCLuaEngine*>(CCScriptEngineManager::sharedManager()->getScriptEngine());
    if (!engine || !engine->getLuaStack())
        return;
    CCLuaStack* stack = engine->getLuaStack();
    stack->clean();
    stack->pushInt(phase);
    stack->executeFunctionByHandler(m_moveHandler, 1);
    stack->clean();
}

void SneakyJoystick::onEnterTransitionDidFinish() {
    CCNode::onEnterTransitionDidFinish();
    registerTargeted(this);
}

void SneakyJoystick::onExit() {
    unregisterTargeted(this);
    CCNode::onExit();
}

bool SneakyJoystick::ccTouchBegan(CCTouch* touch, CCEvent*) {
    const CCPoint p = convertTouchToNodeSpace(touch);
    if (p.x < -m_joystickRadius || p.x > m_joystickRadius || p.y < -m_joystickRadius ||
        p.y > m_joystickRadius)
        return false;
    // The box test above is a quick reject before this exact one. The rim itself is outside, so a
    // radius of 0 accepts no touch.
    if (p.x * p.x + p.y * p.y >= m_joystickRadiusSq)
        return false;
    updateVelocity(p);
    m_direction = directionOf(m_velocity, m_direction);
    callMoveHandler(1);
    return true;
}

void SneakyJoystick::ccTouchMoved(CCTouch* touch, CCEvent*) {
    updateVelocity(convertTouchToNodeSpace(touch));
    m_direction = directionOf(m_velocity, m_direction);
}

// Feeding the centre point to updateVelocity resets stick, velocity and angle; without
// auto-centring they keep the values of the release point. The direction is cleared before the
// handler runs, so a script that reads it there gets 0.
void SneakyJoystick::ccTouchEnded(CCTouch* touch, CCEvent*) {
    updateVelocity(m_autoCenter ? CCPointZero : convertTouchToNodeSpace(touch));
    m_direction = 0;
    callMoveHandler(2);
}

void SneakyJoystick::ccTouchCancelled(CCTouch* touch, CCEvent* event) {
    ccTouchEnded(touch, event);
}

// --- SneakyJoystickSkinnedBase ----------------------------------------------------------------

SneakyJoystickSkinnedBase::SneakyJoystickSkinnedBase()
    : m_backgroundSprite(nullptr), m_thumbSprite(nullptr), m_joystick(nullptr) {}

SneakyJoystickSkinnedBase::~SneakyJoystickSkinnedBase() {
    CC_SAFE_RELEASE(m_backgroundSprite);
    CC_SAFE_RELEASE(m_thumbSprite);
    CC_SAFE_RELEASE(m_joystick);
}

SneakyJoystickSkinnedBase* SneakyJoystickSkinnedBase::create() {
    SneakyJoystickSkinnedBase* layer = new SneakyJoystickSkinnedBase();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool SneakyJoystickSkinnedBase::init() {
    if (!CCLayer::init())
        return false;
    schedule(schedule_selector(SneakyJoystickSkinnedBase::updatePositions));
    return true;
}

// The stick position is an offset from the joystick's centre used as a layer position, so the two
// agree when the joystick sits at (0, 0) in the layer.
void SneakyJoystickSkinnedBase::updatePositions(float) {
    if (m_joystick && m_thumbSprite)
        m_thumbSprite->setPosition(m_joystick->getStickPosition());
}

void SneakyJoystickSkinnedBase::setContentSize(const CCSize& size) {
    CCLayer::setContentSize(size);
    if (m_backgroundSprite)
        m_backgroundSprite->setContentSize(size);
}

void SneakyJoystickSkinnedBase::setBackgroundSprite(CCSprite* sprite) {
    replaceChild(this, m_backgroundSprite, sprite, 0);
    if (sprite)
        setContentSize(sprite->getContentSize());
}

void SneakyJoystickSkinnedBase::setThumbSprite(CCSprite* sprite) {
    replaceChild(this, m_thumbSprite, sprite, 1);
}

// The bounding box includes scaling, so a background drawn 128 wide gives radius 64. Without a
// background the joystick keeps its own radius, while a missing thumb sets the thumb radius to 0.
void SneakyJoystickSkinnedBase::setJoystick(SneakyJoystick* joystick) {
    replaceChild(this, m_joystick, joystick, 2);
    if (!m_joystick)
        return;
    m_joystick->setThumbRadius(m_thumbSprite ? m_thumbSprite->boundingBox().size.width / 2 : 0);
    if (m_backgroundSprite)
        m_joystick->setJoystickRadius(m_backgroundSprite->boundingBox().size.width / 2);
}

// --- SneakyButton ------------------------------------------------------------------------------

const float SneakyButton::kValueHold = 0.1f;

SneakyButton::SneakyButton()
    : m_status(true), m_active(false), m_value(false), m_radius(32), m_radiusSq(1024) {}

SneakyButton* SneakyButton::create(CCRect rect) {
    SneakyButton* button = new SneakyButton();
    if (!button->init() || !button->initWithRect(rect)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool SneakyButton::initWithRect(CCRect rect) {
    m_status = true;
    m_active = false;
    m_value = false;
    setRadius(32);
    m_size = rect.size;
    m_centre = CCPoint(rect.size.width / 2, rect.size.height / 2);
    setPosition(rect.origin);
    return true;
}

void SneakyButton::setRadius(float r) {
    m_radius = r;
    m_radiusSq = r * r;
}

void SneakyButton::limiter(float) {
    m_value = false;
    unschedule(schedule_selector(SneakyButton::limiter));
    m_active = false;
}

void SneakyButton::onEnterTransitionDidFinish() {
    CCNode::onEnterTransitionDidFinish();
    registerTargeted(this);
}

void SneakyButton::onExit() {
    unregisterTargeted(this);
    CCNode::onExit();
}

bool SneakyButton::ccTouchBegan(CCTouch* touch, CCEvent*) {
    if (m_active || !m_status)
        return false;
    const CCPoint p = convertTouchToNodeSpace(touch);
    if (p.x * p.x + p.y * p.y > m_radiusSq)
        return false;
    // A hold still pending from the last release would otherwise clear the value in the middle of
    // this press.
    unschedule(schedule_selector(SneakyButton::limiter));
    m_active = true;
    m_value = true;
    return true;
}

void SneakyButton::ccTouchMoved(CCTouch* touch, CCEvent*) {
    // Sliding off the button lets go of it; sliding back presses it again.
    const CCPoint p = convertTouchToNodeSpace(touch);
    const bool inside = p.x * p.x + p.y * p.y <= m_radiusSq;
    m_active = inside && m_status;
    m_value = m_active;
}

// A finger lifted inside leaves the value true for another 0.1 s, so code that polls once a frame
// can still see a short tap. If the finger slid off first, the value is already false and no hold
// starts.
void SneakyButton::ccTouchEnded(CCTouch*, CCEvent*) {
    m_active = false;
    if (m_value)
        scheduleOnce(schedule_selector(SneakyButton::limiter), kValueHold);
}

// Unlike a release, a cancel drops the value at once, without the hold.
void SneakyButton::ccTouchCancelled(CCTouch*, CCEvent*) {
    m_active = false;
    m_value = false;
}

// --- SneakyButtonSkinnedBase --------------------------------------------------------------------

SneakyButtonSkinnedBase::SneakyButtonSkinnedBase()
    : m_defaultSprite(nullptr),
      m_activatedSprite(nullptr),
      m_disabledSprite(nullptr),
      m_pressSprite(nullptr),
      m_button(nullptr) {}

SneakyButtonSkinnedBase::~SneakyButtonSkinnedBase() {
    CC_SAFE_RELEASE(m_defaultSprite);
    CC_SAFE_RELEASE(m_activatedSprite);
    CC_SAFE_RELEASE(m_disabledSprite);
    CC_SAFE_RELEASE(m_pressSprite);
    CC_SAFE_RELEASE(m_button);
}

SneakyButtonSkinnedBase* SneakyButtonSkinnedBase::create() {
    SneakyButtonSkinnedBase* layer = new SneakyButtonSkinnedBase();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    layer->setButton(SneakyButton::create(CCRect(0, 0, 64, 64)));
    return layer;
}

bool SneakyButtonSkinnedBase::init() {
    if (!CCLayer::init())
        return false;
    // Nulls the fields without releasing them, so init has to run before the setters.
    m_defaultSprite = m_activatedSprite = m_disabledSprite = m_pressSprite = nullptr;
    m_button = nullptr;
    schedule(schedule_selector(SneakyButtonSkinnedBase::watchSelf));
    return true;
}

// Maps the flags of an enabled button to sprites: active shows the pressed image and hides the
// default; inactive with the value still held shows the activated image; with both off the default
// returns.
void SneakyButtonSkinnedBase::watchSelf(float) {
    if (!m_button)
        return;
    if (!m_button->getStatus()) {
        if (m_disabledSprite)
            m_disabledSprite->setVisible(true);
        return;
    }
    if (m_button->getIsActive()) {
        if (m_defaultSprite)
            m_defaultSprite->setVisible(false);
        if (m_pressSprite)
            m_pressSprite->setVisible(true);
        return;
    }
    if (m_pressSprite)
        m_pressSprite->setVisible(false);
    if (m_button->getValue()) {
        if (m_activatedSprite)
            m_activatedSprite->setVisible(true);
    } else {
        if (m_activatedSprite)
            m_activatedSprite->setVisible(false);
        if (m_defaultSprite)
            m_defaultSprite->setVisible(true);
    }
}

void SneakyButtonSkinnedBase::setContentSize(const CCSize& size) {
    CCLayer::setContentSize(size);
    if (m_defaultSprite)
        m_defaultSprite->setContentSize(size);
}

void SneakyButtonSkinnedBase::replace(CCSprite*& field, CCSprite* sprite, int z) {
    replaceChild(this, field, sprite, z);
    if (sprite)
        setContentSize(sprite->getContentSize());
}

void SneakyButtonSkinnedBase::setDefaultSprite(CCSprite* sprite) {
    replace(m_defaultSprite, sprite, 0);
    // The button takes touches over the default image, whichever came first.
    if (m_button && m_defaultSprite)
        m_button->setRadius(m_defaultSprite->boundingBox().size.width / 2);
}

void SneakyButtonSkinnedBase::setActivatedSprite(CCSprite* sprite) {
    replace(m_activatedSprite, sprite, 1);
}

void SneakyButtonSkinnedBase::setDisabledSprite(CCSprite* sprite) {
    replace(m_disabledSprite, sprite, 2);
}

void SneakyButtonSkinnedBase::setPressSprite(CCSprite* sprite) {
    replace(m_pressSprite, sprite, 3);
}

// Half the drawn width becomes the radius: a default image 80 wide gives 40. Without one the
// button keeps the radius it came with.
void SneakyButtonSkinnedBase::setButton(SneakyButton* button) {
    replaceChild(this, m_button, button, 4);
    if (m_button && m_defaultSprite)
        m_button->setRadius(m_defaultSprite->boundingBox().size.width / 2);
}
