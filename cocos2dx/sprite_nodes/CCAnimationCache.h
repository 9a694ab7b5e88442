// The process-wide cache of animations by name.
#ifndef __CC_ANIMATION_CACHE_H__
#define __CC_ANIMATION_CACHE_H__

#include "CCAnimation.h"
#include "CCDictionary.h"

NS_CC_BEGIN

class CCAnimationCache : public CCObject {
public:
    CCAnimationCache();
    virtual ~CCAnimationCache();

    static CCAnimationCache* sharedAnimationCache(void);
    static void purgeSharedAnimationCache(void);
    bool init(void);

    void addAnimation(CCAnimation* animation, const char* name);
    void removeAnimationByName(const char* name);
    // Null when no animation has that name.
    CCAnimation* animationByName(const char* name);

    // Animations of an animation property list (format 1 or 2: "animations" and, for format 2,
    // "properties" with the sprite sheets to load first).
    void addAnimationsWithDictionary(CCDictionary* dictionary);
    void addAnimationsWithFile(const char* plist);

private:
    void parseVersion1(CCDictionary* animations);
    void parseVersion2(CCDictionary* animations);

    CCDictionary* m_pAnimations;
};

NS_CC_END

#endif
