// The director's GL side: each frame starts in the view's frame framebuffer, cleared, with the
// viewport of the view; it ends by presenting through the view. Projection changes set the
// viewport again (the matrices themselves are the director's).
#ifndef __CC_GL_FRAME_RENDERER_H__
#define __CC_GL_FRAME_RENDERER_H__

#include "CCDirector.h"

NS_CC_BEGIN

class CCEGLViewGL;

class CCGLFrameRenderer : public CCFrameRenderer {
public:
    explicit CCGLFrameRenderer(CCEGLViewGL* view) : m_pView(view) {}

    virtual void beginFrame();
    virtual void endFrame();
    virtual void applyProjection(ccDirectorProjection projection);

    // Draw calls of the last finished frame.
    unsigned int lastFrameDraws() const { return m_uLastDraws; }

private:
    void applyViewport();

    CCEGLViewGL* m_pView;
    unsigned int m_uLastDraws = 0;
};

NS_CC_END

#endif
