// The anchor of the launch benchmark: a process that creates what the headless client's first
// frame needs from EGL and nothing else — Mesa's surfaceless display, a GLES2 context made
// current, the offscreen frame of 960 x 640 — clears it once and exits. With --with-program it
// also compiles and links one trivial shader program first: the driver's one-time cost of its
// first program, which any drawn frame pays.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // Only the first argument is looked at, and it must match exactly; anything else gives the
    // plain run.
    bool withProgram = argc > 1 && strcmp(argv[1], "--with-program") == 0;
    // An extension's function is not a symbol to link against, so it is fetched by name at run
    // time. Each failure in main exits with 1, which lets the launch benchmark tell a broken run
    // from a fast one.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return 1;
    EGLDisplay display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor) ||
        !eglBindAPI(EGL_OPENGL_ES_API))
        return 1;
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
    // eglChooseConfig can succeed with count 0, so both are tested. EGL_SURFACE_TYPE is not asked
    // for and defaults to window configs, which a surfaceless display may not have. The null
    // config then goes on to eglCreateContext, and the check after it decides whether the driver
    // accepts a context without one.
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttrs, &config, 1, &count) || count < 1)
        config = nullptr;
    const EGLint contextAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttrs);
    // The context is made current without a draw or read surface, so there is no default
    // framebuffer to clear and the framebuffer object below has to take its place.
    if (context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        return 1;
    GLuint fbo = 0, color = 0, depth = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, 960, 640);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    // Depth and stencil share one packed renderbuffer, which is why the same name is attached at
    // both points below.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, 960, 640);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return 1;
    if (withProgram) {
        const char* vs = "attribute vec4 a_position; void main() { gl_Position = a_position; }";
        const char* fs = "precision mediump float; void main() { gl_FragColor = vec4(1.0); }";
        GLuint v = glCreateShader(GL_VERTEX_SHADER);
        glShaderSource(v, 1, &vs, nullptr);
        glCompileShader(v);
        GLuint f = glCreateShader(GL_FRAGMENT_SHADER);
        glShaderSource(f, 1, &fs, nullptr);
        glCompileShader(f);
        GLuint program = glCreateProgram();
        glAttachShader(program, v);
        glAttachShader(program, f);
        glLinkProgram(program);
        // Compile results are not queried: a shader that failed to compile makes the link fail,
        // and linked then stays 0.
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked)
            return 1;
        glUseProgram(program);
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL calls may only be queued; glFinish waits until the clear is done, so its cost falls
    // inside the process's lifetime.
    glFinish();
    // The context is released first, because EGL puts off destroying a context while it is still
    // current.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    return 0;
}
