// A sprite drawn in grey: each pixel shows the NTSC luma of its texture colour with the
// texture's alpha; the sprite's colour and opacity are not applied. Each grey sprite builds
// and links a program of its own (ColorUtils shares the cached one instead).
#ifndef __GRAY_SPRITE_H__
#define __GRAY_SPRITE_H__

#include "CCSprite.h"

class GraySprite : public cocos2d::CCSprite {
public:
    GraySprite() {}
    virtual ~GraySprite() {}

    static GraySprite* create();
    static GraySprite* create(const char* filename);
    // Null when no frame of that name is cached.
    static GraySprite* createWithSpriteFrameName(const char* name);

    virtual bool initWithTexture(cocos2d::CCTexture2D* texture, const cocos2d::CCRect& rect,
                                 bool rotated);
    using CCSprite::initWithTexture;
    virtual void draw();
};

#endif
