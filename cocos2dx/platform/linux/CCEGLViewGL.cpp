/*
 * Drives one GL context as the engine's view. A factory makes the context, wraps it in a view that
 * then owns it, and prepares the GL state; a failure on the way yields null. swapBuffers() marks a
 * frame as drawn and, for a window told to keep frames, copies the pixels before presenting.
 * pixelAtPoint() and readLastFrame(), which saveScreenshot() uses, read that copy, or the
 * framebuffer when headless. pollEvents() turns the left mouse button into touches and window
 * changes into lifecycle calls.
 */
#include "CCEGLViewGL.h"

#include <cstring>

#include "CCCommon.h"
#include "CCImage.h"
#include "CCSdlVideo.h"
#include "CCShaderCache.h"
#include "ccGLStateCache.h"
#include "ccTypes.h"

NS_CC_BEGIN

namespace {
enum { kTouchBegin, kTouchMove, kTouchEnd };
}

CCEGLViewGL::CCEGLViewGL(CCGLContext* context)
    : m_pContext(context),
      m_bKeepLastFrame(false),
      m_bFrameDrawn(false),
      m_bCloseRequested(false),
      m_bMinimised(false),
      m_nMouseFingers(0) {
    setFrameSize((float)context->width(), (float)context->height());
    setViewName("Brightmoor");
}

CCEGLViewGL::~CCEGLViewGL() {
    // The shader cache is purged before the context is deleted, because GL programs can only be
    // released while their context still exists.
    CCShaderCache::purgeSharedShaderCache();
    ccGLInvalidateStateCache();
    delete m_pContext;
}

CCEGLViewGL* CCEGLViewGL::createHeadless(int width, int height) {
    CCGLContext* ctx = CCGLContext::createHeadless(width, height);
    if (!ctx)
        return nullptr;
    CCEGLViewGL* view = new CCEGLViewGL(ctx);
    if (!view->prepareGL()) {
        // The view owns the context from its constructor on, so deleting the view frees ctx too; a
        // separate delete would free it twice.
        delete view;
        return nullptr;
    }
    return view;
}

CCEGLViewGL* CCEGLViewGL::createWindow(int width, int height, const char* title) {
    CCGLContext* ctx = CCGLContext::createWindow(width, height, title);
    if (!ctx)
        return nullptr;
    CCEGLViewGL* view = new CCEGLViewGL(ctx);
    if (!view->prepareGL()) {
        delete view;
        return nullptr;
    }
    return view;
}

bool CCEGLViewGL::prepareGL() {
    if (!m_pContext->makeCurrent())
        return false;
    // The cached GL state describes whatever context was used before; without this reset, a cached
    // call such as ccGLBlendFunc() could be skipped although the new context has not had it.
    ccGLInvalidateStateCache();
    // Programs of an earlier context are invalid in this one.
    CCShaderCache::purgeSharedShaderCache();
    CCShaderCache::sharedShaderCache();
    glBindFramebuffer(GL_FRAMEBUFFER, m_pContext->frameFramebuffer());
    glClearColor(0, 0, 0, 1);
    glDisable(GL_DEPTH_TEST);
    ccGLBlendFunc(CC_BLEND_SRC, CC_BLEND_DST);
    glViewport(0, 0, m_pContext->width(), m_pContext->height());
    // The error flag keeps an unread error, so a GL call that failed earlier in the set-up can
    // also make this false, and the factory then gives up.
    return glGetError() == GL_NO_ERROR;
}

bool CCEGLViewGL::isOpenGLReady() {
    return m_pContext != nullptr;
}

void CCEGLViewGL::end() {
    m_bCloseRequested = true;
}

void CCEGLViewGL::captureFrame() {
    m_lastFrame.clear();
    m_pContext->readPixels(0, 0, m_pContext->width(), m_pContext->height(), m_lastFrame);
}

void CCEGLViewGL::swapBuffers() {
    m_bFrameDrawn = true;
    if (m_pContext->isWindow() && m_bKeepLastFrame)
        captureFrame();
    m_pContext->present();
}

void CCEGLViewGL::setViewPortInPoints(float x, float y, float w, float h) {
    // Points become pixels by scale and offset, and the casts drop the fraction: with scale 2 and
    // viewport origin 10, x = 5.3 gives 20.6 and so 20.
    glViewport((GLint)(x * m_fScaleX + m_obViewPortRect.origin.x),
               (GLint)(y * m_fScaleY + m_obViewPortRect.origin.y), (GLsizei)(w * m_fScaleX),
               (GLsizei)(h * m_fScaleY));
}

void CCEGLViewGL::setScissorInPoints(float x, float y, float w, float h) {
    glScissor((GLint)(x * m_fScaleX + m_obViewPortRect.origin.x),
              (GLint)(y * m_fScaleY + m_obViewPortRect.origin.y), (GLsizei)(w * m_fScaleX),
              (GLsizei)(h * m_fScaleY));
}

bool CCEGLViewGL::isScissorEnabled() {
    return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
}

CCRect CCEGLViewGL::getScissorRect() {
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    // Undoes setScissorInPoints() on the box GL reports: pixel 20 with origin 10 and scale 2 gives
    // 5, so a fraction dropped there does not come back. A zero scale counts as 1 to avoid
    // dividing by zero.
    float sx = m_fScaleX != 0 ? m_fScaleX : 1, sy = m_fScaleY != 0 ? m_fScaleY : 1;
    return CCRectMake((box[0] - m_obViewPortRect.origin.x) / sx,
                      (box[1] - m_obViewPortRect.origin.y) / sy, box[2] / sx, box[3] / sy);
}

bool CCEGLViewGL::readLastFrame(std::vector<unsigned char>& rgba, int& width, int& height) {
    if (!m_bFrameDrawn)
        return false;
    width = m_pContext->width();
    height = m_pContext->height();
    std::vector<unsigned char> bottomUp;
    if (m_pContext->isWindow()) {
        // Stays empty until a swap happens with setKeepLastFrame(true), so a window can have drawn
        // frames and still fail here.
        if (m_lastFrame.empty())
            return false;
        bottomUp = m_lastFrame;
    } else if (!m_pContext->readPixels(0, 0, width, height, bottomUp)) {
        return false;
    }
    rgba.resize(bottomUp.size());
    size_t row = (size_t)width * 4;
    // The rows are copied in reverse order: with height 3, output rows 0, 1, 2 come from rows 2,
    // 1, 0.
    for (int y = 0; y < height; ++y)
        memcpy(&rgba[y * row], &bottomUp[(size_t)(height - 1 - y) * row], row);
    return true;
}

bool CCEGLViewGL::pixelAtPoint(float x, float y, unsigned char rgba[4]) {
    if (!m_bFrameDrawn)
        return false;
    int px = (int)(x * m_fScaleX + m_obViewPortRect.origin.x);
    int py = (int)(y * m_fScaleY + m_obViewPortRect.origin.y);
    int w = m_pContext->width(), h = m_pContext->height();
    if (px < 0 || py < 0 || px >= w || py >= h)
        return false;
    if (m_pContext->isWindow()) {
        if (m_lastFrame.empty())
            return false;
        // No flip is needed, since py counts from the bottom like the stored rows: with w = 100,
        // pixel (20, 6) starts at byte (6 * 100 + 20) * 4 = 2480.
        memcpy(rgba, &m_lastFrame[((size_t)py * w + px) * 4], 4);
        return true;
    }
    std::vector<unsigned char> one;
    if (!m_pContext->readPixels(px, py, 1, 1, one))
        return false;
    memcpy(rgba, one.data(), 4);
    return true;
}

bool CCEGLViewGL::saveScreenshot(const char* path) {
    if (!path)
        return false;
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    if (!readLastFrame(rgba, w, h)) {
        CCLog("screenshot %s not written: no frame has been drawn", path);
        return false;
    }
    CCImage* image = new CCImage();
    bool ok =
        image->initWithImageData(rgba.data(), (int)rgba.size(), CCImage::kFmtRawData, w, h, 8) &&
        image->saveToFile(path, true);
    image->release();
    if (!ok)
        CCLog("screenshot %s could not be written", path);
    return ok;
}

// Left button = finger 0; with Ctrl held at the press, finger 1 mirrors it about the centre.
void CCEGLViewGL::mouseTouches(int kind, float x, float y) {
    // The arrays hold both fingers, and n decides how many are passed on. On a screen of 800 x
    // 600, a press at (300, 200) puts the second finger at (500, 400).
    int ids[2] = {0, 1};
    float xs[2] = {x, m_obScreenSize.width - x};
    float ys[2] = {y, m_obScreenSize.height - y};
    int n = m_nMouseFingers;
    if (n <= 0)
        return;
    if (kind == kTouchBegin)
        handleTouchesBegin(n, ids, xs, ys);
    else if (kind == kTouchMove)
        handleTouchesMove(n, ids, xs, ys);
    else
        handleTouchesEnd(n, ids, xs, ys);
}

bool CCEGLViewGL::pollEvents(CCGLViewLifecycle* lifecycle) {
    // SDL is asked for only with a window, because ccSdlVideo() would load the library; a headless
    // view just reports the close flag.
    const CCSdlVideo* sdl = m_pContext->isWindow() ? ccSdlVideo() : nullptr;
    if (!sdl)
        return !m_bCloseRequested;
    SDL_Event e;
    while (sdl->SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                m_bCloseRequested = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && m_nMouseFingers == 0) {
                    // Ctrl is read only at the press and the count holds until the release, so
                    // letting go of Ctrl during a drag does not lift the second finger.
                    m_nMouseFingers = (sdl->SDL_GetModState() & KMOD_CTRL) ? 2 : 1;
                    mouseTouches(kTouchBegin, (float)e.button.x, (float)e.button.y);
                }
                break;
            case SDL_MOUSEMOTION:
                if (m_nMouseFingers > 0)
                    mouseTouches(kTouchMove, (float)e.motion.x, (float)e.motion.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && m_nMouseFingers > 0) {
                    // The touch end is sent before the count is cleared, as mouseTouches() sends
                    // nothing at 0.
                    mouseTouches(kTouchEnd, (float)e.button.x, (float)e.button.y);
                    m_nMouseFingers = 0;
                }
                break;
            case SDL_WINDOWEVENT:
                if (!lifecycle)
                    break;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        lifecycle->resignActive();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        lifecycle->becomeActive();
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        if (!m_bMinimised) {
                            m_bMinimised = true;
                            lifecycle->enterBackground();
                        }
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        // SDL also reports a restore when a maximised window shrinks back, so the
                        // flag lets enterForeground() follow only an enterBackground().
                        if (m_bMinimised) {
                            m_bMinimised = false;
                            lifecycle->enterForeground();
                        }
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        m_bCloseRequested = true;
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }
    return !m_bCloseRequested;
}

NS_CC_END
