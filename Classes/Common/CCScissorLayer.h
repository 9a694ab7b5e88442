// A layer that draws its children only inside a fixed window rectangle (points), scaled by
// the layer's own scale; inside an enclosing scissor box it draws only where both overlap.
#ifndef __CCSCISSOR_LAYER_H__
#define __CCSCISSOR_LAYER_H__

#include "CCLayer.h"
#include "CCScissorClip.h"

class CCScissorLayer : public cocos2d::CCLayer {
public:
    CCScissorLayer() : clipRect(cocos2d::CCRectZero) {}
    static CCScissorLayer* create(float x, float y, float width, float height);
    static CCScissorLayer* create(const cocos2d::CCPoint& point, const cocos2d::CCSize& size);
    static CCScissorLayer* create(const cocos2d::CCRect& rect);

    void setRect(float x, float y, float width, float height);
    const cocos2d::CCRect& getRect() const { return clipRect; }
    virtual void visit();
    void beforeDraw();
    void afterDraw();

protected:
    cocos2d::CCRect clipRect;
    cocos2d::CCScissorClip clip;
};

#endif
