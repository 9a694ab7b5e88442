// A tutorial veil painted into a render texture with one rectangular hole erased from it.
// Touches inside the hole pass through (the step handler hears them); touches outside are
// taken. Without a hole every touch is taken and reported to the touch handler.
#ifndef __CGUIDE_SPRITE_H__
#define __CGUIDE_SPRITE_H__

#include "CCLayerColor.h"
#include "CCRenderTexture.h"
#include "CCSprite.h"
#include "CCTouchDelegateProtocol.h"

class CGuideSprite : public cocos2d::CCSprite, public cocos2d::CCTargetedTouchDelegate {
public:
    CGuideSprite();
    virtual ~CGuideSprite();
    static CGuideSprite* create();
    static CGuideSprite* create(const char* filename);

    virtual bool init();
    virtual void onEnter();
    virtual void onExit();
    virtual bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event);
    virtual void registerWithTouchDispatcher();
    // Used at the next onEnter.
    virtual void setTouchPriority(int priority) { touchPriority = priority; }

    // Sets the hole (lower-left corner at point) and repaints the veil; a zero side keeps the
    // previous hole.
    void setTouchRect(float width, float height, const cocos2d::CCPoint& point);
    void removeMask();
    void setStepHandler(int handler) { stepHandler = handler; }
    void setTouchHandler(int handler, int value) {
        touchHandler = handler;
        touchHandlerValue = value;
    }
    void setSwallowsTouched(bool swallows) { swallowsTouches = swallows; }
    cocos2d::CCRenderTexture* getVeil() const { return veil; }

protected:
    cocos2d::CCLayerColor* eraser;
    cocos2d::CCSize touchSize;
    cocos2d::CCRenderTexture* veil;
    int stepHandler;
    int touchHandler;
    int touchHandlerValue;
    int touchPriority;
    bool swallowsTouches;
};

#endif
