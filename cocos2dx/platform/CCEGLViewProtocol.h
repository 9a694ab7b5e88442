// The view's platform-independent half: the frame size in pixels, the design resolution and
// its policy (scale and viewport), and the conversion of frame-pixel touches to points handed
// to the touch dispatcher. The GL calls (viewport, scissor, present) are made by the GL view
// that derives from CCEGLView.
#ifndef __CC_EGLVIEWPROTOCOL_H__
#define __CC_EGLVIEWPROTOCOL_H__

#include <string>

#include "CCGeometry.h"

enum ResolutionPolicy {
    // The whole design area fills the frame; the aspect ratio may be distorted.
    kResolutionExactFit,
    // The frame is filled keeping the aspect ratio; parts of the design area may be cut.
    kResolutionNoBorder,
    // The whole design area is visible keeping the aspect ratio; borders may remain.
    kResolutionShowAll,
    // The design height fills the frame; the design width follows the frame's aspect.
    kResolutionFixedHeight,
    // The design width fills the frame; the design height follows the frame's aspect.
    kResolutionFixedWidth,
    kResolutionUnKnown,
};

NS_CC_BEGIN

class EGLTouchDelegate;
class CCSet;

#define CC_MAX_TOUCHES 5

class CCEGLViewProtocol {
public:
    CCEGLViewProtocol();
    virtual ~CCEGLViewProtocol();

    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setIMEKeyboardState(bool bOpen) = 0;

    // The frame (window or offscreen surface) size in pixels.
    virtual const CCSize& getFrameSize() const;
    virtual void setFrameSize(float width, float height);

    virtual CCSize getVisibleSize() const;
    virtual CCPoint getVisibleOrigin() const;

    // Sets the design size and recomputes scale and viewport; the director's window size
    // becomes the design size. A zero width or height is ignored.
    virtual void setDesignResolutionSize(float width, float height,
                                         ResolutionPolicy resolutionPolicy);
    virtual const CCSize& getDesignResolutionSize() const;
    ResolutionPolicy getResolutionPolicy() const { return m_eResolutionPolicy; }

    virtual void setTouchDelegate(EGLTouchDelegate* pDelegate);
    EGLTouchDelegate* getTouchDelegate() const { return m_pDelegate; }

    // In points; the GL view turns them into pixels with scale and viewport origin.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    virtual CCRect getScissorRect();

    virtual void setViewName(const char* pszViewName);
    const char* getViewName();

    // Touches in frame pixels (origin top left), converted to points of the design area.
    virtual void handleTouchesBegin(int num, int ids[], float xs[], float ys[]);
    virtual void handleTouchesMove(int num, int ids[], float xs[], float ys[]);
    virtual void handleTouchesEnd(int num, int ids[], float xs[], float ys[]);
    virtual void handleTouchesCancel(int num, int ids[], float xs[], float ys[]);

    // The viewport rectangle in frame pixels.
    const CCRect& getViewPortRect() const;
    float getScaleX() const;
    float getScaleY() const;

private:
    void getSetOfTouchesEndOrCancel(CCSet& set, int num, int ids[], float xs[], float ys[]);

protected:
    EGLTouchDelegate* m_pDelegate;
    CCSize m_obScreenSize;
    CCSize m_obDesignResolutionSize;
    CCRect m_obViewPortRect;
    std::string m_szViewName;
    float m_fScaleX;
    float m_fScaleY;
    ResolutionPolicy m_eResolutionPolicy;
};

NS_CC_END

#endif
