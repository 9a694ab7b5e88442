/*
 * Turns the running time of an action into frame switches on a sprite. Initialising converts the
 * frames' delay units into start fractions of one loop; update folds the action's progress into
 * the current loop and shows the frames whose fraction has been reached, going on from
 * m_nNextFrame. startWithTarget has to come before update, since it rewinds the counters and keeps
 * the frame that stop may put back. The animation is retained, not copied, except in copyWithZone
 * and reverse, which work on copies.
 */
#include "CCAnimate.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CCAnimationCache.h"
#include "CCDictionary.h"
#include "CCFileUtils.h"
#include "CCSprite.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "CCZone.h"

NS_CC_BEGIN

CCAnimate::CCAnimate()
    : m_pAnimation(nullptr), m_nNextFrame(0), m_pOrigFrame(nullptr), m_uExecutedLoops(0) {}

CCAnimate::~CCAnimate() {
    CC_SAFE_RELEASE(m_pAnimation);
    CC_SAFE_RELEASE(m_pOrigFrame);
}

CCAnimate* CCAnimate::create(CCAnimation* pAnimation) {
    CCAnimate* a = new CCAnimate();
    if (a->initWithAnimation(pAnimation)) {
        a->autorelease();
        return a;
    }
    delete a;
    return nullptr;
}

CCAnimate* CCAnimate::createWithPlistFileName(const char* name) {
    return createWithPlistFileName(name, 0.0f);
}

// A cached animation wins over delay, which then has no effect. A file that cannot be read gives
// an action over an empty animation that is not cached, so a later call tries the file again.
CCAnimate* CCAnimate::createWithPlistFileName(const char* name, float delay) {
    if (!name)
        return nullptr;
    CCAnimationCache* cache = CCAnimationCache::sharedAnimationCache();
    CCAnimation* animation = cache->animationByName(name);
    if (!animation) {
        animation = CCAnimation::create();
        std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(name);
        CCDictionary* dict = CCDictionary::createWithContentsOfFile(path.c_str());
        if (dict) {
            std::vector<std::string> names;
            CCDictionary* frames =
                dynamic_cast<CCDictionary*>(dict->objectForKey(std::string("frames")));
            CCDictElement* element = nullptr;
            CCDICT_FOREACH(frames, element) {
                names.push_back(element->getStrKey());
            }
            // The names are compared as bytes, so "run_10" plays before "run_2" unless the numbers
            // are zero-padded.
            std::sort(names.begin(), names.end());
            CCSpriteFrameCache* frameCache = CCSpriteFrameCache::sharedSpriteFrameCache();
            for (const std::string& n : names) {
                if (CCSpriteFrame* f = frameCache->spriteFrameByName(n.c_str()))
                    animation->addSpriteFrame(f);
            }
            // Without a delay, 8 names give 1 / 8 = 0.125 s per unit; the test for no names avoids
            // a division by zero.
            float perUnit = delay > 0 ? delay : (names.empty() ? 1.0f : 1.0f / (float)names.size());
            animation->setDelayPerUnit(perUnit);
            cache->addAnimation(animation, name);
        }
    }
    return create(animation);
}

bool CCAnimate::initWithAnimation(CCAnimation* pAnimation) {
    if (!pAnimation)
        return false;
    // Four units of 0.25 s last 1 s, and 3 loops of them make a duration of 3 s.
    float singleDuration = pAnimation->getDuration();
    float duration = singleDuration * pAnimation->getLoops();
    // Delays come from animation files: huge values add up to infinity (or NaN), which no
    // action can run through.
    if (!std::isfinite(duration)) {
        CCLog("cocos2d: CCAnimate: the animation lasts no finite time (%g s); refused",
              static_cast<double>(duration));
        return false;
    }
    if (!CCActionInterval::initWithDuration(duration))
        return false;
    m_nNextFrame = 0;
    setAnimation(pAnimation);
    CC_SAFE_RELEASE_NULL(m_pOrigFrame);
    m_uExecutedLoops = 0;

    m_splitTimes.clear();
    CCArray* frames = pAnimation->getFrames();
    unsigned int count = frames ? frames->count() : 0;
    m_splitTimes.reserve(count);
    // A frame starts at the units before it over the total: units 1, 2, 1 give 0, 0.25 and 0.75. A
    // total of 0 puts every start at 0. One entry per list object, frame or not, keeps the indexes
    // of both lists equal.
    float totalUnits = pAnimation->getTotalDelayUnits();
    float accumUnits = 0;
    // The frame list is open to the scripts: anything but an animation frame never shows and
    // takes no time.
    for (unsigned int i = 0; i < count; ++i) {
        CCAnimationFrame* frame = dynamic_cast<CCAnimationFrame*>(frames->objectAtIndex(i));
        m_splitTimes.push_back(totalUnits > 0 ? accumUnits / totalUnits : 0.0f);
        if (frame)
            accumUnits += frame->getDelayUnits();
    }
    return true;
}

// Swaps the pointer only; the duration and the split times are computed in initWithAnimation.
void CCAnimate::setAnimation(CCAnimation* animation) {
    if (animation == m_pAnimation)
        return;
    CC_SAFE_RETAIN(animation);
    CC_SAFE_RELEASE(m_pAnimation);
    m_pAnimation = animation;
}

CCObject* CCAnimate::copyWithZone(CCZone* pZone) {
    CCAnimate* copy = nullptr;
    if (pZone && pZone->m_pCopyObject) {
        copy = static_cast<CCAnimate*>(pZone->m_pCopyObject);
        copy->retain();
    } else {
        copy = new CCAnimate();
    }
    // The copy arrives with a reference of its own, dropped below once the new action has retained
    // it.
    CCAnimation* animation = static_cast<CCAnimation*>(m_pAnimation->copy());
    copy->initWithAnimation(animation);
    animation->release();
    return copy;
}

void CCAnimate::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    CC_SAFE_RELEASE_NULL(m_pOrigFrame);
    CCSprite* sprite = dynamic_cast<CCSprite*>(pTarget);
    // Taken before the first update changes the sprite, and retained so that it lasts until stop.
    if (sprite && m_pAnimation->getRestoreOriginalFrame()) {
        m_pOrigFrame = sprite->displayFrame();
        CC_SAFE_RETAIN(m_pOrigFrame);
    }
    m_nNextFrame = 0;
    m_uExecutedLoops = 0;
}

void CCAnimate::stop(void) {
    // The frame goes back before the base class's stop, which clears m_pTarget.
    CCSprite* sprite = dynamic_cast<CCSprite*>(m_pTarget);
    if (m_pAnimation->getRestoreOriginalFrame() && sprite && m_pOrigFrame)
        sprite->setDisplayFrame(m_pOrigFrame);
    CCActionInterval::stop();
}

void CCAnimate::update(float t) {
    // Progress 1 is not folded: fmodf would turn it into 0 and leave the first frame showing
    // instead of the last.
    if (t < 1.0f) {
        // With 2 loops, t = 0.75 becomes 1.5: loop 1 has begun, so the frames restart at 0 and t
        // becomes 0.5. Of four equal frames, those at 0, 0.25 and 0.5 are then set in turn and the
        // third stays visible.
        t *= m_pAnimation->getLoops();
        unsigned int loopNumber = (unsigned int)t;
        if (loopNumber > m_uExecutedLoops) {
            m_nNextFrame = 0;
            m_uExecutedLoops++;
        }
        t = fmodf(t, 1.0f);
    }
    CCSprite* sprite = dynamic_cast<CCSprite*>(m_pTarget);
    CCArray* frames = m_pAnimation->getFrames();
    if (!sprite || !frames)
        return;
    unsigned int numberOfFrames = frames->count();
    // The second bound covers frames added to the list after initialising, which have no split
    // time.
    for (unsigned int i = (unsigned int)m_nNextFrame; i < numberOfFrames && i < m_splitTimes.size();
         ++i) {
        if (m_splitTimes[i] <= t) {
            CCAnimationFrame* frame = dynamic_cast<CCAnimationFrame*>(frames->objectAtIndex(i));
            if (frame && frame->getSpriteFrame())
                sprite->setDisplayFrame(frame->getSpriteFrame());
            m_nNextFrame = (int)i + 1;
        } else {
            break;
        }
    }
}

// Delay units travel with their frame: A with 1 unit and B with 3 start at 0 and 0.25, and
// reversed B starts at 0 and A at 0.75.
CCActionInterval* CCAnimate::reverse(void) {
    CCArray* oldFrames = m_pAnimation->getFrames();
    CCArray* newFrames = CCArray::createWithCapacity(oldFrames ? oldFrames->count() : 0);
    if (oldFrames) {
        for (unsigned int i = oldFrames->count(); i > 0; --i) {
            CCAnimationFrame* frame =
                dynamic_cast<CCAnimationFrame*>(oldFrames->objectAtIndex(i - 1));
            if (!frame)
                continue;
            CCObject* copy = frame->copy();
            newFrames->addObject(copy);
            copy->release();
        }
    }
    CCAnimation* newAnim =
        CCAnimation::create(newFrames, m_pAnimation->getDelayPerUnit(), m_pAnimation->getLoops());
    // CCAnimation::create leaves this flag false, so it has to be carried over by hand.
    newAnim->setRestoreOriginalFrame(m_pAnimation->getRestoreOriginalFrame());
    return create(newAnim);
}

NS_CC_END
