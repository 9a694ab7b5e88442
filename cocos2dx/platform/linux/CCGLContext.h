// The OpenGL ES 2.0 context the engine draws with: either a headless EGL context on Mesa's
// surfaceless platform that renders into an offscreen framebuffer of the frame size, or an
// SDL2 window with a GLES2 context. Exactly one context is current at a time; the view, the
// frame renderer and the render textures ask `CCGLContext::current()` for it.
#ifndef __CC_GL_CONTEXT_H__
#define __CC_GL_CONTEXT_H__

#include <vector>

#include "CCGL.h"
#include "CCPlatformMacros.h"

NS_CC_BEGIN

class CCGLContext {
public:
    virtual ~CCGLContext();

    // A headless context with a w x h offscreen frame (RGBA8 colour, 24/8 depth-stencil).
    // Null (and a log line) when EGL or the framebuffer cannot be set up.
    static CCGLContext* createHeadless(int width, int height);
    // An SDL2 window of w x h pixels with a GLES2 context. Null when no display is reachable.
    static CCGLContext* createWindow(int width, int height, const char* title);

    // The context frames are drawn with; null before one is created.
    static CCGLContext* current();

    virtual bool isWindow() const = 0;
    // The framebuffer a frame is drawn into: the offscreen one, or 0 for the window's.
    virtual GLuint frameFramebuffer() const = 0;
    // Shows the finished frame (swaps the window's buffers; flushes a headless frame).
    virtual void present() = 0;
    virtual bool makeCurrent() = 0;

    int width() const { return m_width; }
    int height() const { return m_height; }

    // Reads a rectangle of the frame framebuffer as RGBA rows, bottom row first.
    // False when the rectangle is empty or leaves the frame.
    bool readPixels(int x, int y, int w, int h, std::vector<unsigned char>& rgba);

protected:
    CCGLContext(int width, int height);
    void becomeCurrent();
    void resignCurrent();

    int m_width;
    int m_height;
};

NS_CC_END

#endif
