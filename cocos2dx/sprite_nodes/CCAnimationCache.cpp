/*
 * Keeps animations by name in one dictionary and fills it from property lists. A file is read into
 * a dictionary, its sprite sheets are loaded, and the parser for its format builds each animation
 * from frames found in the sprite frame cache and stores it through addAnimation. Frame names are
 * resolved while parsing, so the sheets have to be loaded first; a name not found then is left out
 * of the animation for good. The dictionary exists only after init, which sharedAnimationCache
 * calls.
 */
#include "CCAnimationCache.h"

#include "CCCommon.h"
#include "CCFileUtils.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "CCString.h"

NS_CC_BEGIN

namespace {
CCAnimationCache* s_sharedAnimationCache = nullptr;
}

CCAnimationCache::CCAnimationCache() : m_pAnimations(nullptr) {}

CCAnimationCache::~CCAnimationCache() {
    CC_SAFE_RELEASE(m_pAnimations);
}

CCAnimationCache* CCAnimationCache::sharedAnimationCache(void) {
    if (!s_sharedAnimationCache) {
        s_sharedAnimationCache = new CCAnimationCache();
        s_sharedAnimationCache->init();
    }
    return s_sharedAnimationCache;
}

// Clears the pointer as well, so the next sharedAnimationCache call builds a new, empty cache.
// Pointers to the old one must not be used after this.
void CCAnimationCache::purgeSharedAnimationCache(void) {
    CC_SAFE_RELEASE_NULL(s_sharedAnimationCache);
}

// A second call keeps the existing dictionary and its animations.
bool CCAnimationCache::init() {
    if (!m_pAnimations)
        m_pAnimations = new CCDictionary();
    return true;
}

// An animation already stored under the name is replaced; a null argument changes nothing.
void CCAnimationCache::addAnimation(CCAnimation* animation, const char* name) {
    if (!animation || !name)
        return;
    m_pAnimations->setObject(animation, std::string(name));
}

void CCAnimationCache::removeAnimationByName(const char* name) {
    if (!name)
        return;
    m_pAnimations->removeObjectForKey(std::string(name));
}

CCAnimation* CCAnimationCache::animationByName(const char* name) {
    if (!name)
        return nullptr;
    // The cast relies on addAnimation being the only way into the dictionary. The caller gets a
    // borrowed pointer and retains it to keep it beyond a removal or purge.
    return static_cast<CCAnimation*>(m_pAnimations->objectForKey(std::string(name)));
}

// Format 1: a plain list of frame names, each shown for one unit of "delay" seconds, played once.
// With a delay of 0.2 and 4 of 5 names found, the animation lasts 0.8 s.
void CCAnimationCache::parseVersion1(CCDictionary* animations) {
    CCSpriteFrameCache* frameCache = CCSpriteFrameCache::sharedSpriteFrameCache();
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(animations, element) {
        CCDictionary* animationDict = dynamic_cast<CCDictionary*>(element->getObject());
        if (!animationDict)
            continue;
        CCArray* frameNames =
            dynamic_cast<CCArray*>(animationDict->objectForKey(std::string("frames")));
        // A missing "delay" reads as 0.
        float delay = animationDict->valueForKey(std::string("delay"))->floatValue();
        if (!frameNames) {
            CCLog(
                "cocos2d: CCAnimationCache: Animation '%s' found in dictionary without any frames "
                "- cannot add to animation cache.",
                element->getStrKey());
            continue;
        }
        CCArray* frames = CCArray::createWithCapacity(frameNames->count());
        for (unsigned int i = 0; i < frameNames->count(); ++i) {
            CCString* name = dynamic_cast<CCString*>(frameNames->objectAtIndex(i));
            CCSpriteFrame* sf = name ? frameCache->spriteFrameByName(name->getCString()) : nullptr;
            if (!sf)
                continue;
            CCAnimationFrame* af = new CCAnimationFrame();
            af->initWithSpriteFrame(sf, 1, nullptr);
            frames->addObject(af);
            af->release();
        }
        // An animation without frames is kept out, so animationByName answers null for it rather
        // than returning one that shows nothing.
        if (frames->count() == 0) {
            CCLog(
                "cocos2d: CCAnimationCache: None of the frames for animation '%s' were found in "
                "the CCSpriteFrameCache. Animation is not being added to the Animation Cache.",
                element->getStrKey());
            continue;
        }
        CCAnimation* animation = CCAnimation::create(frames, delay, 1);
        addAnimation(animation, element->getStrKey());
    }
}

// Format 2: frames carry their own units, and the animation has a loop count and a restore flag.
// With a delayPerUnit of 0.1 and units 1 and 3, a loop lasts 0.4 s and the second frame starts
// after 0.1 s. Unlike format 1, an animation whose frames were all missing is still stored.
void CCAnimationCache::parseVersion2(CCDictionary* animations) {
    CCSpriteFrameCache* frameCache = CCSpriteFrameCache::sharedSpriteFrameCache();
    CCDictElement* element = nullptr;
    CCDICT_FOREACH(animations, element) {
        CCDictionary* animationDict = dynamic_cast<CCDictionary*>(element->getObject());
        if (!animationDict)
            continue;
        // Kept as text so that a missing count can be told from a written 0.
        const CCString* loops = animationDict->valueForKey(std::string("loops"));
        bool restoreOriginalFrame =
            animationDict->valueForKey(std::string("restoreOriginalFrame"))->boolValue();
        CCArray* frameArray =
            dynamic_cast<CCArray*>(animationDict->objectForKey(std::string("frames")));
        if (!frameArray)
            continue;
        CCArray* frames = CCArray::createWithCapacity(frameArray->count());
        for (unsigned int i = 0; i < frameArray->count(); ++i) {
            CCDictionary* entry = dynamic_cast<CCDictionary*>(frameArray->objectAtIndex(i));
            if (!entry)
                continue;
            const char* name = entry->valueForKey(std::string("spriteframe"))->getCString();
            CCSpriteFrame* sf = frameCache->spriteFrameByName(name);
            if (!sf)
                continue;
            float delayUnits = entry->valueForKey(std::string("delayUnits"))->floatValue();
            // Null when the entry has no "notification" dictionary; the frame then has no user
            // info.
            CCDictionary* userInfo =
                dynamic_cast<CCDictionary*>(entry->objectForKey(std::string("notification")));
            CCAnimationFrame* af = new CCAnimationFrame();
            af->initWithSpriteFrame(sf, delayUnits, userInfo);
            frames->addObject(af);
            af->release();
        }
        float delayPerUnit = animationDict->valueForKey(std::string("delayPerUnit"))->floatValue();
        CCAnimation* animation = new CCAnimation();
        // A missing loop count means 1, where converting the empty text would give 0.
        animation->initWithAnimationFrames(frames, delayPerUnit,
                                           loops->length() ? loops->uintValue() : 1);
        animation->setRestoreOriginalFrame(restoreOriginalFrame);
        addAnimation(animation, element->getStrKey());
        // The dictionary has retained the animation, so the reference from new is given up.
        animation->release();
    }
}

void CCAnimationCache::addAnimationsWithDictionary(CCDictionary* dictionary) {
    if (!dictionary)
        return;
    CCDictionary* animations =
        dynamic_cast<CCDictionary*>(dictionary->objectForKey(std::string("animations")));
    if (!animations) {
        CCLog("cocos2d: CCAnimationCache: No animations were found in provided dictionary.");
        return;
    }
    // A dictionary without "properties" counts as format 1. With "properties" but no "format" the
    // number reads as 0, which neither parser takes.
    unsigned int version = 1;
    CCDictionary* properties =
        dynamic_cast<CCDictionary*>(dictionary->objectForKey(std::string("properties")));
    if (properties) {
        version = properties->valueForKey(std::string("format"))->uintValue();
        // Sheets are loaded here, ahead of the parsers, so that their frame names can be found.
        CCArray* spritesheets =
            dynamic_cast<CCArray*>(properties->objectForKey(std::string("spritesheets")));
        if (spritesheets) {
            for (unsigned int i = 0; i < spritesheets->count(); ++i) {
                CCString* name = dynamic_cast<CCString*>(spritesheets->objectAtIndex(i));
                if (name)
                    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(
                        name->getCString());
            }
        }
    }
    // An unknown format is logged and adds no animation, though its sheets have been loaded by
    // then.
    if (version == 1)
        parseVersion1(animations);
    else if (version == 2)
        parseVersion2(animations);
    else
        CCLog("cocos2d: CCAnimationCache: invalid animation format %u", version);
}

void CCAnimationCache::addAnimationsWithFile(const char* plist) {
    if (!plist)
        return;
    // The path is resolved through the search rules of CCFileUtils; a failed read is logged and
    // leaves the cache as it was.
    std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(plist);
    CCDictionary* dict = CCDictionary::createWithContentsOfFile(path.c_str());
    if (!dict) {
        CCLog("cocos2d: CCAnimationCache: cannot read %s", plist);
        return;
    }
    addAnimationsWithDictionary(dict);
}

NS_CC_END
