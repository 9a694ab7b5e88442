// A node that fills the window and can receive touches, either itself (override the ccTouch…
// methods) or through a script handler (registerScriptTouchHandler). CCLayerRGBA adds colour
// and opacity that cascade to its children.
#ifndef __CCLAYER_H__
#define __CCLAYER_H__

#include <climits>

#include "CCNode.h"
#include "CCProtocols.h"
#include "CCTouchDelegateProtocol.h"

NS_CC_BEGIN

class CCTouchScriptHandlerEntry;

// The underlying type is fixed so a number from a script is a value of the type even when it
// names no mode; setTouchMode refuses those.
typedef enum : int {
    kCCTouchesAllAtOnce,
    kCCTouchesOneByOne,
} ccTouchesMode;

class CCLayer : public CCNode, public CCTouchDelegate {
public:
    CCLayer();
    virtual ~CCLayer();
    virtual bool init();
    static CCLayer* create();

    virtual void onEnter();
    virtual void onExit();
    virtual void onEnterTransitionDidFinish();

    // Without a script handler a layer claims nothing; subclasses override these.
    virtual bool ccTouchBegan(CCTouch* pTouch, CCEvent* pEvent);
    virtual void ccTouchMoved(CCTouch* pTouch, CCEvent* pEvent);
    virtual void ccTouchEnded(CCTouch* pTouch, CCEvent* pEvent);
    virtual void ccTouchCancelled(CCTouch* pTouch, CCEvent* pEvent);

    virtual void ccTouchesBegan(CCSet* pTouches, CCEvent* pEvent);
    virtual void ccTouchesMoved(CCSet* pTouches, CCEvent* pEvent);
    virtual void ccTouchesEnded(CCSet* pTouches, CCEvent* pEvent);
    virtual void ccTouchesCancelled(CCSet* pTouches, CCEvent* pEvent);

    // Registers this layer with the director's touch dispatcher: with a script handler as the
    // handler asked (all at once with priority 0, or one by one with its priority and swallow
    // flag); otherwise by the touch mode (all at once: standard, priority 0; one by one:
    // targeted with the layer's touch priority, swallowing).
    virtual void registerWithTouchDispatcher(void);

    // The handler gets ("began" | "moved" | "ended" | "cancelled", x, y) one touch at a time,
    // or (event, {x1, y1, id1, x2, …}) with isMultiTouches; a one-by-one handler claims the
    // touch by returning true at "began".
    virtual void registerScriptTouchHandler(int nHandler, bool bIsMultiTouches = false,
                                            int nPriority = INT_MIN, bool bSwallowsTouches = false);
    virtual void unregisterScriptTouchHandler(void);
    CCTouchScriptHandlerEntry* getScriptTouchHandlerEntry() { return m_pScriptTouchHandlerEntry; }

    virtual bool isTouchEnabled();
    virtual void setTouchEnabled(bool value);
    virtual void setTouchMode(ccTouchesMode mode);
    virtual int getTouchMode();
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority();

    // This platform has no accelerometer and no keypad; the flags are kept for the scripts.
    virtual bool isAccelerometerEnabled() { return m_bAccelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool value) { m_bAccelerometerEnabled = value; }
    virtual void setAccelerometerInterval(double interval) { CC_UNUSED_PARAM(interval); }
    virtual bool isKeypadEnabled() { return m_bKeypadEnabled; }
    virtual void setKeypadEnabled(bool value) { m_bKeypadEnabled = value; }
    virtual void registerScriptKeypadHandler(int nHandler) { m_nScriptKeypadHandler = nHandler; }
    virtual void unregisterScriptKeypadHandler(void) { m_nScriptKeypadHandler = 0; }
    int getScriptKeypadHandler() const { return m_nScriptKeypadHandler; }
    virtual void keyBackClicked(void) {}
    virtual void keyMenuClicked(void) {}

protected:
    bool m_bTouchEnabled;
    bool m_bAccelerometerEnabled;
    bool m_bKeypadEnabled;

private:
    int executeScriptTouchHandler(int nEventType, CCTouch* pTouch);
    int executeScriptTouchHandler(int nEventType, CCSet* pTouches);

    CCTouchScriptHandlerEntry* m_pScriptTouchHandlerEntry;
    int m_nScriptKeypadHandler;
    int m_nTouchPriority;
    ccTouchesMode m_eTouchMode;
};

// A layer with colour and opacity; with cascading enabled they multiply into its children.
class CCLayerRGBA : public CCLayer, public CCRGBAProtocol {
public:
    CCLayerRGBA();
    virtual ~CCLayerRGBA();
    virtual bool init();
    static CCLayerRGBA* create();

    virtual GLubyte getOpacity();
    virtual GLubyte getDisplayedOpacity();
    virtual void setOpacity(GLubyte opacity);
    virtual void updateDisplayedOpacity(GLubyte parentOpacity);
    virtual bool isCascadeOpacityEnabled();
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled);

    virtual const ccColor3B& getColor();
    virtual const ccColor3B& getDisplayedColor();
    virtual void setColor(const ccColor3B& color);
    virtual void updateDisplayedColor(const ccColor3B& parentColor);
    virtual bool isCascadeColorEnabled();
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled);

    virtual void setOpacityModifyRGB(bool bValue) { CC_UNUSED_PARAM(bValue); }
    virtual bool isOpacityModifyRGB() { return false; }

protected:
    GLubyte _displayedOpacity, _realOpacity;
    ccColor3B _displayedColor, _realColor;
    bool _cascadeOpacityEnabled, _cascadeColorEnabled;
};

NS_CC_END

#endif
