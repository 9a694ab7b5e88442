// The action that shows the frames of an animation on a sprite, each at its share of the
// duration, for the animation's number of loops.
#ifndef __CC_ANIMATE_H__
#define __CC_ANIMATE_H__

#include <vector>

#include "CCActionInterval.h"
#include "CCAnimation.h"

NS_CC_BEGIN

class CCSpriteFrame;

class CCAnimate : public CCActionInterval {
public:
    CCAnimate();
    virtual ~CCAnimate();

    static CCAnimate* create(CCAnimation* pAnimation);
    // The animation of a sprite-sheet property list: its frame names in ascending byte order,
    // looked up in the sprite-frame cache, stored in the animation cache under the file name
    // (a cached one is used as it is). One loop lasts one second unless delay > 0 is given.
    static CCAnimate* createWithPlistFileName(const char* name);
    static CCAnimate* createWithPlistFileName(const char* name, float delay);

    bool initWithAnimation(CCAnimation* pAnimation);

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void stop(void);
    virtual void startWithTarget(CCNode* pTarget);
    virtual void update(float t);
    virtual CCActionInterval* reverse(void);

    CCAnimation* getAnimation() const { return m_pAnimation; }
    void setAnimation(CCAnimation* animation);

protected:
    CCAnimation* m_pAnimation;
    std::vector<float> m_splitTimes;
    int m_nNextFrame;
    CCSpriteFrame* m_pOrigFrame;
    unsigned int m_uExecutedLoops;
};

NS_CC_END

#endif
