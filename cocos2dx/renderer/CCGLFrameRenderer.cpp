/*
 * Brackets each frame with GL setup and presentation: beginFrame() resets the draw counter,
 * clears, then sets the view's viewport, and endFrame() saves the counter before swapping buffers.
 */
#include "CCGLFrameRenderer.h"

#include "CCEGLViewGL.h"
#include "ccGLStateCache.h"

NS_CC_BEGIN

void CCGLFrameRenderer::applyViewport() {
    const CCRect& vp = m_pView->getViewPortRect();
    // An empty view rectangle falls back to the full context size.
    if (vp.size.width > 0 && vp.size.height > 0)
        glViewport((GLint)vp.origin.x, (GLint)vp.origin.y, (GLsizei)vp.size.width,
                   (GLsizei)vp.size.height);
    else
        glViewport(0, 0, m_pView->getContext()->width(), m_pView->getContext()->height());
}

void CCGLFrameRenderer::beginFrame() {
    g_uNumberOfDraws = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, m_pView->getContext()->frameFramebuffer());
    // The whole frame is cleared, borders of the design area included.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, m_pView->getContext()->width(), m_pView->getContext()->height());
    // glClear obeys the write masks, so a mask left off by the last frame would keep old depth or
    // stencil values.
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    applyViewport();
}

void CCGLFrameRenderer::endFrame() {
    m_uLastDraws = g_uNumberOfDraws;
    m_pView->swapBuffers();
}

void CCGLFrameRenderer::applyProjection(ccDirectorProjection projection) {
    applyViewport();
    if (projection == kCCDirectorProjection2D)
        glDisable(GL_DEPTH_TEST);
    ccSetProjectionMatrixDirty();
}

NS_CC_END
