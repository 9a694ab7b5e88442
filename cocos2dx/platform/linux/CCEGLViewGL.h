// The engine's view with a GL context behind it: headless (EGL surfaceless, frames drawn into
// an offscreen framebuffer of the frame size) or an SDL2 window. It turns viewport and scissor
// requests in points into frame pixels, presents frames, reads back the last frame (pixel
// probes, PNG screenshots) and, for a window, turns SDL events into touches and lifecycle
// callbacks.
//
// Mouse input: the left button is one finger. Holding Ctrl while pressing it adds a second
// finger mirrored about the window centre, which moves opposite to the first: dragging away
// from the centre pinches out, towards it pinches in.
#ifndef __CC_EGLVIEW_GL_H__
#define __CC_EGLVIEW_GL_H__

#include <string>
#include <vector>

#include "CCEGLView.h"
#include "CCGLContext.h"

NS_CC_BEGIN

// What the window tells the application about itself.
class CCGLViewLifecycle {
public:
    virtual ~CCGLViewLifecycle() {}
    virtual void resignActive() = 0;     // keyboard focus lost
    virtual void becomeActive() = 0;     // focus back
    virtual void enterBackground() = 0;  // minimised
    virtual void enterForeground() = 0;  // restored
};

class CCEGLViewGL : public CCEGLView {
public:
    virtual ~CCEGLViewGL();

    // Both create the context, make it current and prepare the engine's GL state (state
    // cache, standard shader programs, blending). Null when the context cannot be created.
    static CCEGLViewGL* createHeadless(int width, int height);
    static CCEGLViewGL* createWindow(int width, int height, const char* title);

    virtual bool isOpenGLReady();
    virtual void end();
    virtual void swapBuffers();
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    // The scissor box in frame pixels: each number times the view's scale, plus the viewport
    // origin.
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    virtual CCRect getScissorRect();

    CCGLContext* getContext() { return m_pContext; }
    bool isWindow() const { return m_pContext && m_pContext->isWindow(); }

    // A window's frame is gone after a swap; with this on, each frame is read back first so
    // that probes and screenshots see it. Headless frames stay in their framebuffer anyway.
    void setKeepLastFrame(bool keep) { m_bKeepLastFrame = keep; }

    // The last drawn frame, RGBA, top row first. False before any frame.
    bool readLastFrame(std::vector<unsigned char>& rgba, int& width, int& height);
    // r, g, b, a of the last frame at a point in world coordinates (points). False outside.
    bool pixelAtPoint(float x, float y, unsigned char rgba[4]);
    // Writes the last frame as a PNG file.
    bool saveScreenshot(const char* path);

    // Window only: delivers pending SDL events (touches to the dispatcher, lifecycle changes to
    // lifecycle, which may be null). Returns false once the user asked to close the window.
    bool pollEvents(CCGLViewLifecycle* lifecycle);
    bool shouldClose() const { return m_bCloseRequested; }

private:
    explicit CCEGLViewGL(CCGLContext* context);
    bool prepareGL();
    void captureFrame();
    void mouseTouches(int kind, float x, float y);

    CCGLContext* m_pContext;
    bool m_bKeepLastFrame;
    bool m_bFrameDrawn;
    bool m_bCloseRequested;
    bool m_bMinimised;
    std::vector<unsigned char> m_lastFrame;  // bottom row first, as GL reads it
    // Mouse-made fingers: 0 = none, 1 = one finger, 2 = pinch (two fingers).
    int m_nMouseFingers;
};

NS_CC_END

#endif
