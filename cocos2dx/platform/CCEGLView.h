// The engine's view. This class is the plain (no-GL) view: design resolution and touches from
// CCEGLViewProtocol, nothing drawn. The GL context side (headless EGL or an SDL2 window,
// viewport and scissor calls, present) lives in platform/linux, in a subclass installed with
// setSharedOpenGLView.
#ifndef __CC_EGLVIEW_H__
#define __CC_EGLVIEW_H__

#include "CCEGLViewProtocol.h"

NS_CC_BEGIN

class CCEGLView : public CCEGLViewProtocol {
public:
    CCEGLView();
    virtual ~CCEGLView();

    virtual bool isOpenGLReady();
    virtual void end();
    virtual void swapBuffers();
    virtual void setIMEKeyboardState(bool bOpen);

    // The shared view; a plain CCEGLView of 960 x 640 pixels unless one was installed.
    static CCEGLView* sharedOpenGLView();
    // Installs the shared view (owned from now on; the previous one is deleted).
    static void setSharedOpenGLView(CCEGLView* pView);
    // Deletes the shared view (tests).
    static void purgeSharedOpenGLView();
};

NS_CC_END

#endif
