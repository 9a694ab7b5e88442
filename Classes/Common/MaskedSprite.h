// Cuts a picture into the shape of a mask: the result keeps the picture's pixels only where the
// mask (a cached sprite frame, stretched to the picture's size) is opaque, weighted by the
// mask's alpha. The picture is drawn once off screen; the result is an ordinary sprite.
#ifndef __MASKED_SPRITE_H__
#define __MASKED_SPRITE_H__

#include "CCSprite.h"

class MaskedSprite : public cocos2d::CCSprite {
public:
    // offset moves the picture down inside the mask. The picture keeps the position and blend
    // function it was drawn with. Null (with a log line) for a null picture, an uncached mask
    // frame or a picture without area.
    static cocos2d::CCSprite* createMaskedSprite(cocos2d::CCSprite* src, const char* mask,
                                                 float offset = 0);
};

#endif
