// Sprite sheets and animation files come with the bundle and with downloaded updates. Any
// file, taken as a sheet (frames in formats 0-3, aliases) and as an animation file
// (versions 1 and 2, frame names looked up in the sheet just read), must fill the caches or be
// refused with a log line; every animation made must play with a finite, non-negative length;
// and removing the sheet's frames again must leave nothing behind.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CCAnimate.h"
#include "CCAnimation.h"
#include "CCAnimationCache.h"
#include "CCFileUtils.h"
#include "CCPlistParser.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "CCTexture2D.h"
#include "FuzzSupport.h"
#include "cocos2d.h"

USING_NS_CC;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536)
        return 0;
    // Names of sheets inside an animation file are looked up in an empty bundle, so no real
    // texture is ever loaded (that would need a GL context).
    static const std::string* sheetPath = [] {
        CCFileUtils::sharedFileUtils()->setDefaultResourceRootPath(bmfuzz::scratchDir() + "/");
        return new std::string(bmfuzz::scratchDir() + "/sheet.plist");
    }();
    if (!bmfuzz::writeFile(*sheetPath, data, size))
        abort();

    CCObject* root = ccParsePlist(reinterpret_cast<const char*>(data), size, "fuzz");
    CCDictionary* dict = dynamic_cast<CCDictionary*>(root);
    if (dict) {
        CCTexture2D* texture = new CCTexture2D();
        CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
        CCAnimationCache* animations = CCAnimationCache::sharedAnimationCache();
        frames->addSpriteFramesWithFile(sheetPath->c_str(), texture);
        animations->addAnimationsWithDictionary(dict);

        CCDictionary* names =
            dynamic_cast<CCDictionary*>(dict->objectForKey(std::string("animations")));
        CCDictElement* element = nullptr;
        if (names) {
            CCDICT_FOREACH(names, element) {
                CCAnimation* animation = animations->animationByName(element->getStrKey());
                if (!animation)
                    continue;
                CCObject* item = nullptr;
                CCARRAY_FOREACH(animation->getFrames(), item) {
                    CCAnimationFrame* frame = static_cast<CCAnimationFrame*>(item);
                    if (!frame->getSpriteFrame())
                        abort();
                    (void)frame->getSpriteFrame()->getRect();
                }
                CCAnimate* animate = CCAnimate::create(animation);
                if (animate &&
                    !(animate->getDuration() >= 0 && std::isfinite(animate->getDuration())))
                    abort();
            }
        }
        CCDictionary* sheet =
            dynamic_cast<CCDictionary*>(dict->objectForKey(std::string("frames")));
        if (sheet) {
            CCDICT_FOREACH(sheet, element) {
                CCSpriteFrame* frame = frames->spriteFrameByName(element->getStrKey());
                if (frame && frame->getTexture() != texture)
                    abort();
            }
        }
        CCAnimationCache::purgeSharedAnimationCache();
        frames->removeSpriteFramesFromFile(sheetPath->c_str());
        frames->removeSpriteFrames();
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        texture->release();
    }
    CC_SAFE_RELEASE(root);
    CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
