// A tutorial overlay: a veil over the window with pulsing holes cut by a stencil. With a mask,
// a touch inside a hole's box passes to the controls beneath and any other touch is swallowed;
// without one the layer answers with its touch flag and calls its touch handler.
#ifndef __CGUIDE_LAYER_H__
#define __CGUIDE_LAYER_H__

#include "CCClippingNode.h"
#include "CCLayer.h"

class CGuideLayer : public cocos2d::CCLayer {
public:
    CGuideLayer();
    virtual ~CGuideLayer();
    static CGuideLayer* create();
    virtual bool init();

    // Builds the veil and an empty stencil (once; a mask already present is kept).
    void initMask();
    void removeMask();
    // A rectangular hole centred on point.
    void setRect(const cocos2d::CCPoint& point, const cocos2d::CCSize& size);
    // A rectangular hole covering rect (its origin is the lower-left corner).
    void setRect(const cocos2d::CCRect& rect);
    void setCircle(const cocos2d::CCPoint& point, float radius);
    void removeRectsStencil();

    void setTouchHandler(int handler) { touchHandler = handler; }
    void setTouchFlag(bool flag) { touchFlag = flag; }
    void setStepHandler(int handler) { stepHandler = handler; }
    void setEnableRect(const cocos2d::CCRect& rect) { enableRect = rect; }
    bool hasMask() const { return clipper != nullptr; }
    cocos2d::CCNode* getStencil() const { return stencil; }

    virtual bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void registerWithTouchDispatcher();

protected:
    void addHole(cocos2d::CCPoint* corners, unsigned int count, const cocos2d::CCPoint& position,
                 const cocos2d::CCSize& size);

    cocos2d::CCClippingNode* clipper;
    cocos2d::CCNode* stencil;
    cocos2d::CCRect enableRect;
    int touchHandler;
    int stepHandler;
    bool touchFlag;
};

#endif
