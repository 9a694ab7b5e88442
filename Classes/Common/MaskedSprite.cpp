/*
 * Draws a mask frame and then a picture into an off-screen texture, and wraps that texture in a
 * new sprite. The mask goes first because the picture's blending reads the alpha that the mask has
 * left in the target.
 */
#include "MaskedSprite.h"

#include "CCRenderTexture.h"
#include "CCSpriteFrameCache.h"

using namespace cocos2d;

CCSprite* MaskedSprite::createMaskedSprite(CCSprite* src, const char* mask, float offset) {
    if (!src) {
        CCLog("MaskedSprite: no picture to mask");
        return nullptr;
    }
    CCSpriteFrame* frame =
        mask ? CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(mask) : nullptr;
    CCSprite* maskSprite = frame ? CCSprite::createWithSpriteFrame(frame) : nullptr;
    if (!maskSprite) {
        CCLog("MaskedSprite: no mask frame named '%s' is cached", mask ? mask : "(null)");
        return nullptr;
    }
    CCSize size = src->getContentSize();
    CCSize maskSize = maskSprite->getContentSize();
    // Written as a negated test so that NaN sizes fail too. A side below 1 would be truncated to 0
    // for the render texture.
    if (!(size.width >= 1 && size.height >= 1 && maskSize.width > 0 && maskSize.height > 0)) {
        CCLog("MaskedSprite: the picture or the mask has no area");
        return nullptr;
    }
    CCRenderTexture* target =
        CCRenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height),
                                kCCTexture2DPixelFormat_RGBA4444);
    if (!target) {
        return nullptr;
    }
    maskSprite->setScaleX(size.width / maskSize.width);
    maskSprite->setScaleY(size.height / maskSize.height);
    maskSprite->setPosition(ccp(size.width / 2, size.height / 2));
    src->setPosition(ccp(size.width / 2, size.height / 2 - offset));

    // The mask's alpha replaces whatever is there; the picture is then weighted by it.
    ccBlendFunc replace = {GL_ONE, GL_ZERO};
    // The picture is multiplied by the alpha already in the target: 0.5 halves it, 0 leaves
    // nothing. GL_ZERO drops the mask's own colour.
    ccBlendFunc byMaskAlpha = {GL_DST_ALPHA, GL_ZERO};
    maskSprite->setBlendFunc(replace);
    src->setBlendFunc(byMaskAlpha);

    target->beginWithClear(0, 0, 0, 0);
    maskSprite->visit();
    src->visit();
    target->end();

    CCSprite* result = CCSprite::createWithTexture(target->getSprite()->getTexture());
    if (result) {
        // A render texture holds its rows upside down.
        result->setFlipY(true);
    }
    return result;
}
