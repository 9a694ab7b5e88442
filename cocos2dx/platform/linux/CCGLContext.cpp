/*
 * Creates the GLES2 context the engine draws with, in two kinds: one without a surface that
 * renders into its own framebuffer, and one in an SDL window. The factories check the size,
 * construct the object and run its init(), and delete it if that fails, so the destructors must
 * cope with a half-built object. makeCurrent() binds the context and then records it as the
 * current one. readPixels() serves both kinds through frameFramebuffer().
 */
#include "CCGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "CCCommon.h"
#include "CCSdlVideo.h"

NS_CC_BEGIN

namespace {

// Not an owner: becomeCurrent() sets it after a successful bind, and the base destructor resets it
// if it still points to the dying object, so current() does not return a deleted context.
CCGLContext* s_current = nullptr;

// Largest frame we agree to allocate; a typo on the command line must not exhaust memory.
const int kMaxFrameSide = 8192;

// The limit is inclusive: 8192 passes, 8193 fails. The largest frame takes 8192 * 8192 * 4 =
// 268435456 bytes as RGBA, so its byte count still fits an int.
bool validFrameSize(int w, int h) {
    return w > 0 && h > 0 && w <= kMaxFrameSide && h <= kMaxFrameSide;
}

#ifndef GL_RGBA8_OES
// An extension format, as OpenGL ES 2.0 itself has no renderbuffer format with 8 bits per channel;
// the headers may lack the name.
#define GL_RGBA8_OES 0x8058
#endif
#ifndef GL_DEPTH24_STENCIL8_OES
#define GL_DEPTH24_STENCIL8_OES 0x88F0
#endif

// Headless: an EGL context without any surface; frames go into a framebuffer object with
// renderbuffers of the frame size, which stays bound as the "screen" of the engine.
class HeadlessContext : public CCGLContext {
public:
    HeadlessContext(int w, int h) : CCGLContext(w, h) {}
    // Also runs after an init() that stopped halfway, so each handle is tested before it is
    // released.
    ~HeadlessContext() override {
        if (m_display != EGL_NO_DISPLAY) {
            if (m_context != EGL_NO_CONTEXT) {
                // GL objects can be deleted only with their context current, so it is bound again
                // first.
                eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context);
                if (m_fbo)
                    glDeleteFramebuffers(1, &m_fbo);
                if (m_color)
                    glDeleteRenderbuffers(1, &m_color);
                if (m_depthStencil)
                    glDeleteRenderbuffers(1, &m_depthStencil);
                // Unbound before it is destroyed, since EGL puts off destroying a context that is
                // still current.
                eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
                eglDestroyContext(m_display, m_context);
            }
            // The display stays initialised for the process: EGL hands out the same one
            // again, and terminating it would unload the driver under its own allocations.
        }
    }

    bool init() {
        // An extension function, so its address has to be looked up at run time.
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay) {
            CCLog("EGL: eglGetPlatformDisplayEXT is not available");
            return false;
        }
        m_display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        // Shared by all headless contexts: once eglInitialize() has succeeded it is not called
        // again, while a failure is tried again at the next init().
        static bool s_initialised = false;
        if (m_display != EGL_NO_DISPLAY && !s_initialised)
            s_initialised = eglInitialize(m_display, &major, &minor);
        if (m_display == EGL_NO_DISPLAY || !s_initialised) {
            CCLog("EGL: cannot initialise the surfaceless display (0x%x)", eglGetError());
            // Makes the destructor skip its EGL calls.
            m_display = EGL_NO_DISPLAY;
            return false;
        }
        // Must come before eglCreateContext(), which creates a context for the API bound at that
        // moment.
        if (!eglBindAPI(EGL_OPENGL_ES_API))
            return false;
        const EGLint configAttrs[] = {EGL_RENDERABLE_TYPE,
                                      EGL_OPENGL_ES2_BIT,
                                      EGL_RED_SIZE,
                                      8,
                                      EGL_GREEN_SIZE,
                                      8,
                                      EGL_BLUE_SIZE,
                                      8,
                                      EGL_ALPHA_SIZE,
                                      8,
                                      EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // Without a matching config the context is requested with none, which works only where EGL
        // supports contexts without a config; there is no surface here that it would have to
        // match.
        if (!eglChooseConfig(m_display, configAttrs, &config, 1, &count) || count < 1)
            config = nullptr;
        const EGLint contextAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        m_context = eglCreateContext(m_display, config ? config : (EGLConfig) nullptr,
                                     EGL_NO_CONTEXT, contextAttrs);
        if (m_context == EGL_NO_CONTEXT) {
            CCLog("EGL: cannot create a GLES2 context (0x%x)", eglGetError());
            return false;
        }
        // The GL calls below act on the current context, so none of them may come before this.
        if (!makeCurrent())
            return false;

        glGenFramebuffers(1, &m_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glGenRenderbuffers(1, &m_color);
        glBindRenderbuffer(GL_RENDERBUFFER, m_color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, m_width, m_height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color);
        glGenRenderbuffers(1, &m_depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depthStencil);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, m_width, m_height);
        // OpenGL ES 2.0 has no joint depth-stencil attachment point, so the one packed buffer is
        // attached twice.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  m_depthStencil);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  m_depthStencil);
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            CCLog("EGL: the offscreen frame is incomplete (0x%x)", status);
            return false;
        }
        glViewport(0, 0, m_width, m_height);
        return true;
    }

    bool isWindow() const override { return false; }
    GLuint frameFramebuffer() const override { return m_fbo; }
    // There is no surface to swap; the frame stays in the framebuffer, where readPixels() finds
    // it.
    void present() override { glFlush(); }
    bool makeCurrent() override {
        if (!eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context)) {
            CCLog("EGL: cannot make the context current (0x%x)", eglGetError());
            return false;
        }
        // Recorded only after EGL has agreed, so a failure leaves current() unchanged.
        becomeCurrent();
        return true;
    }

private:
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
    GLuint m_fbo = 0;
    GLuint m_color = 0;
    GLuint m_depthStencil = 0;
};

// Desktop: an SDL2 window with an OpenGL ES 2.0 context drawing into its default framebuffer.
class WindowContext : public CCGLContext {
public:
    WindowContext(int w, int h) : CCGLContext(w, h) {}
    ~WindowContext() override {
        // m_sdl is null when the library did not load, and then there is nothing to release.
        // Otherwise the GL context goes before the window it draws to.
        if (!m_sdl)
            return;
        if (m_gl)
            m_sdl->SDL_GL_DeleteContext(m_gl);
        if (m_window)
            m_sdl->SDL_DestroyWindow(m_window);
        // Video and the GL library stay loaded for the process (see init).
    }

    bool init(const char* title) {
        m_sdl = ccSdlVideo();
        if (!m_sdl) {
            CCLog("SDL: libSDL2 is not available: no window");
            return false;
        }
        if (m_sdl->SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            CCLog("SDL: cannot start video: %s", m_sdl->SDL_GetError());
            return false;
        }
        // Loaded once and never unloaded: unloading the GL driver would strand its own
        // allocations, and a later window would load it again anyway.
        static bool s_glLoaded = false;
        // SDL wants the GL library loaded after video has started and before the first OpenGL
        // window is created.
        if (!s_glLoaded)
            s_glLoaded = m_sdl->SDL_GL_LoadLibrary(nullptr) == 0;
        // SDL reads the attributes when it creates the window and its context, so they must all be
        // set before SDL_CreateWindow().
        m_sdl->SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        m_sdl->SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        m_sdl->SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        m_sdl->SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        m_sdl->SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        m_sdl->SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        m_sdl->SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        m_sdl->SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        m_sdl->SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        m_sdl->SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        m_window = m_sdl->SDL_CreateWindow(title ? title : "Brightmoor", SDL_WINDOWPOS_CENTERED,
                                           SDL_WINDOWPOS_CENTERED, m_width, m_height,
                                           SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        if (!m_window) {
            CCLog("SDL: cannot open a window: %s", m_sdl->SDL_GetError());
            return false;
        }
        m_gl = m_sdl->SDL_GL_CreateContext(m_window);
        if (!m_gl) {
            CCLog("SDL: cannot create a GLES2 context: %s", m_sdl->SDL_GetError());
            return false;
        }
        if (!makeCurrent())
            return false;
        // Interval 0 asks for swaps that do not wait for the vertical retrace, so present() does
        // not pace the frames.
        m_sdl->SDL_GL_SetSwapInterval(0);
        glViewport(0, 0, m_width, m_height);
        return true;
    }

    bool isWindow() const override { return true; }
    GLuint frameFramebuffer() const override { return 0; }
    void present() override { m_sdl->SDL_GL_SwapWindow(m_window); }
    bool makeCurrent() override {
        if (m_sdl->SDL_GL_MakeCurrent(m_window, m_gl) != 0) {
            CCLog("SDL: cannot make the context current: %s", m_sdl->SDL_GetError());
            return false;
        }
        becomeCurrent();
        return true;
    }

private:
    const CCSdlVideo* m_sdl = nullptr;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_gl = nullptr;
};

}  // namespace

CCGLContext::CCGLContext(int width, int height) : m_width(width), m_height(height) {}

CCGLContext::~CCGLContext() {
    resignCurrent();
}

void CCGLContext::becomeCurrent() {
    s_current = this;
}

void CCGLContext::resignCurrent() {
    if (s_current == this)
        s_current = nullptr;
}

CCGLContext* CCGLContext::current() {
    return s_current;
}

CCGLContext* CCGLContext::createHeadless(int width, int height) {
    if (!validFrameSize(width, height)) {
        CCLog("EGL: invalid frame size %d x %d", width, height);
        return nullptr;
    }
    auto* ctx = new HeadlessContext(width, height);
    if (!ctx->init()) {
        delete ctx;
        return nullptr;
    }
    return ctx;
}

CCGLContext* CCGLContext::createWindow(int width, int height, const char* title) {
    if (!validFrameSize(width, height)) {
        CCLog("SDL: invalid window size %d x %d", width, height);
        return nullptr;
    }
    auto* ctx = new WindowContext(width, height);
    if (!ctx->init(title)) {
        delete ctx;
        return nullptr;
    }
    return ctx;
}

bool CCGLContext::readPixels(int x, int y, int w, int h, std::vector<unsigned char>& rgba) {
    // The right and top edges may touch the frame's: at width 100, x = 99 with w = 1 passes and w
    // = 2 fails. On failure rgba is left as it was.
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > m_width || y + h > m_height)
        return false;
    // The caller may be drawing into another framebuffer, so its binding is saved and put back
    // after the read.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, frameFramebuffer());
    rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    // Rows are written without padding, to match the w * h * 4 bytes reserved; the setting stays
    // in force afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return true;
}

NS_CC_END
