/*
 * Runs a guarding monster as a three-state machine stepped by update: normal, chasing and going
 * back. While the monster is less than 200 from home, a target nearer than 160 starts the chase,
 * which then holds whatever the target's distance until the monster is more than 200 from home.
 * Giving up removes the alert sprite and calls a script function, chosen by whether a kind is set.
 * In the back state update moves nothing, and without a target it does nothing at all.
 */
#include "RandomSprite.h"

#include "CCSpriteFrameCache.h"
#include "CtoLuaManager.h"
#include "FileTools.h"

using namespace cocos2d;

namespace Quill {

const char* const RandomSprite::kNormalScript = "scripts_release/scene/instance_normal_2.lua";
const char* const RandomSprite::kMysticScript = "scripts_release/scene/instance_mystic_2.lua";

namespace {

const float kWanderSpeed = 50.0f;
const float kHomeRadius = 200.0f;   // led further than this, it gives up
const float kSightRadius = 160.0f;  // a target nearer than this is chased
const float kHomeArrival = 5.0f;

}  // namespace

RandomSprite::RandomSprite()
    : m_randomSpriteState(enumStateNormal), m_target(nullptr), m_alertSprite(nullptr) {}

RandomSprite::~RandomSprite() {
    // In a destructor the virtual call resolves to this class's own setter.
    setSprite(nullptr);
}

RandomSprite* RandomSprite::create(const char* name, int facing) {
    return create(name, facing, CCPoint(0, 0), "");
}

RandomSprite* RandomSprite::create(const char* name, int facing, CCPoint lastPosition,
                                   const char* kind) {
    RandomSprite* sprite = new RandomSprite();
    if (!sprite->initMonster(facing)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    sprite->m_speed = kWanderSpeed;
    sprite->m_lastPosition = lastPosition;
    sprite->m_kind = kind ? kind : "";
    std::string figure = name ? name : "";
    bool present = !figure.empty();
    FileTools* files = FileTools::sharedFileTools();
    // Loading needs the files of all suffixes in the cache; one missing file, or an empty name,
    // leads to the placeholder and an archive request.
    for (const char* suffix : kSheetSuffixes) {
        if (!present)
            break;
        present = files->isFileExistInCache((figure + suffix).c_str());
    }
    if (present) {
        sprite->loadSheets(figure + ".zip");
    } else {
        sprite->showPlaceholder();
        sprite->requestArchive(figure + ".zip");
    }
    return sprite;
}

void RandomSprite::face(const CCPoint& v) {
    // An unchanged direction leaves the running animation alone instead of restarting it on each
    // update.
    if (v.x == m_lastDirection.x && v.y == m_lastDirection.y)
        return;
    stopActionByTag(kMovingSpriteActionTag);
    checkDirection(v);
    m_lastDirection = v;
}

// Evens out straight and diagonal steps when the components of v are 0 or 1 in size: at speed 50,
// (1, 1) covers about 70.7 points a second, and (1, 0) is scaled from 50 to the same 70.7. A zero
// v stays put.
CCPoint RandomSprite::stepFor(const CCPoint& v, float dt) {
    CCPoint s = v * m_speed;
    if (v.x == 0 || v.y == 0)
        s = s * 1.4142135f;
    return getPosition() + s * dt;
}

void RandomSprite::update(float dt) {
    const float dHome = getPosition().getDistance(m_home);
    if (!m_target)
        return;
    const float dTarget = getPosition().getDistance(m_target->getPosition());
    if (dHome < kHomeRadius && m_randomSpriteState != enumStateBack &&
        (dTarget < kSightRadius || m_randomSpriteState == enumStateCatch)) {
        m_randomSpriteState = enumStateCatch;
        // One mark serves the whole chase. The field holds no reference of its own, the parent
        // does, so the pointer has to be nulled when the mark is removed.
        if (!m_alertSprite) {
            m_alertSprite = CCSprite::create();
            CCAction* mark = sheetAnimation("tx00042.plist", 0.05f);
            if (mark)
                m_alertSprite->runAction(mark);
            const CCSize& size = getContentSize();
            m_alertSprite->setPosition(CCPoint(size.width * 0.5f, size.height * 0.5f + 100));
            addChild(m_alertSprite);
        }
        const CCPoint v = quantiseDirection(m_target->getPosition() - getPosition());
        m_lastPosition = getPosition();
        face(v);
        setPosition(stepFor(v, dt));
    } else if (dHome > kHomeRadius && m_randomSpriteState == enumStateCatch) {
        m_randomSpriteState = enumStateBack;
        if (m_alertSprite) {
            m_alertSprite->removeFromParentAndCleanup(true);
            m_alertSprite = nullptr;
        }
        const CCPoint v = quantiseDirection(m_home - getPosition());
        m_lastPosition = getPosition();
        face(v);
        const CCPoint p = stepFor(v, dt);
        // The scripts may drop the wanderer from inside their function.
        retain();
        CtoLuaManager::sharedManager()->executeFunctionInFile(
            m_kind.empty() ? kNormalScript : kMysticScript,
            m_kind.empty() ? "movingMonsterMove_static" : "mystic_movingMonsterMove", this);
        if (p.getDistance(m_home) < kHomeArrival)
            m_randomSpriteState = enumStateNormal;
        release();
    } else if (m_randomSpriteState == enumStateNormal) {
        // This branch does not move the monster; it faces the way the position has changed since
        // the last update. From (100, 100) to (110, 100) the difference is (10, 0) before
        // quantising.
        const CCPoint v = quantiseDirection(getPosition() - m_lastPosition);
        m_lastPosition = getPosition();
        face(v);
    }
}

}  // namespace Quill
