// A monster that guards a home point: it chases a target that comes near, gives up when led
// too far from home and hands the way back to the scripts.
#ifndef __COMMON_RANDOM_SPRITE_H__
#define __COMMON_RANDOM_SPRITE_H__

#include <string>

#include "MonsterSprite.h"

namespace Quill {

class RandomSprite : public MonsterSprite {
public:
    RandomSprite();
    virtual ~RandomSprite();
    static RandomSprite* create(const char* name, int facing = enumStopStateDownAndRight);
    static RandomSprite* create(const char* name, int facing, cocos2d::CCPoint lastPosition,
                                const char* kind);

    virtual cocos2d::CCPoint getLastPosition() { return m_lastPosition; }
    virtual void setLastPosition(cocos2d::CCPoint p) { m_lastPosition = p; }
    virtual cocos2d::CCPoint getLastDirection() { return m_lastDirection; }
    virtual void setLastDirection(cocos2d::CCPoint d) { m_lastDirection = d; }
    virtual int getRandomSpriteState() { return m_randomSpriteState; }
    virtual void setRandomSpriteState(int state) { m_randomSpriteState = state; }
    virtual cocos2d::CCPoint getHome() { return m_home; }
    virtual void setHome(cocos2d::CCPoint home) { m_home = home; }
    virtual cocos2d::CCSprite* getSprite() { return m_target; }
    virtual void setSprite(cocos2d::CCSprite* target) { assign(m_target, target); }
    virtual cocos2d::CCSprite* getAlertSprite() { return m_alertSprite; }
    virtual void setAlertSprite(cocos2d::CCSprite* s) { m_alertSprite = s; }
    virtual const std::string& getKind() { return m_kind; }
    virtual void setKind(const std::string& kind) { m_kind = kind; }

    // The wanderer's own step: chase, give up, or face the way it was moved.
    virtual void update(float dt);

    static const char* const kNormalScript;
    static const char* const kMysticScript;

protected:
    // Animates v when it differs from the direction now animated.
    void face(const cocos2d::CCPoint& v);
    cocos2d::CCPoint stepFor(const cocos2d::CCPoint& v, float dt);

    cocos2d::CCPoint m_lastPosition;
    cocos2d::CCPoint m_lastDirection;
    int m_randomSpriteState;
    cocos2d::CCPoint m_home;
    cocos2d::CCSprite* m_target;
    cocos2d::CCSprite* m_alertSprite;  // a child while it chases
    std::string m_kind;
};

}  // namespace Quill

#endif
