// The GL implementations of the shell's window, registered with registerShellWindowFactory:
//
//   Headless: an EGL surfaceless context (Mesa) drawing into an offscreen frame of the window
//             size. When no EGL context can be made the run goes on without drawing, as the
//             built-in headless window does.
//   Windowed: an SDL2 window with a GLES2 context. The left mouse button is one finger; hold
//             Ctrl while pressing it for a two-finger pinch (the second finger mirrors the
//             first about the window centre). Focus and minimise events reach the shell's
//             lifecycle.
//
// Both install the GL view as the engine's shared view and the frame renderer in the
// director, keep the last frame for --screenshot, and fill the testkit's pixel and
// screenshot hooks.
#include <memory>
#include <string>

#include "CCCommon.h"
#include "CCDirector.h"
#include "CCEGLViewGL.h"
#include "CCGLFrameRenderer.h"
#include "ShellWindow.h"
#include "TestKit.h"

using namespace cocos2d;

namespace brightmoor {

namespace {

CCEGLViewGL* currentGLView() {
    return dynamic_cast<CCEGLViewGL*>(CCEGLView::sharedOpenGLView());
}

void installTestKitHooks() {
    TestKitHooks& hooks = testKitHooks();
    hooks.pixel = [](float x, float y, unsigned char rgba[4], std::string& error) {
        CCEGLViewGL* view = currentGLView();
        if (!view) {
            error = "no GL view";
            return false;
        }
        if (!view->pixelAtPoint(x, y, rgba)) {
            error = "no pixel at that point of the last frame";
            return false;
        }
        return true;
    };
    hooks.screenshot = [](const std::string& path, std::string& error) {
        CCEGLViewGL* view = currentGLView();
        if (!view || !view->saveScreenshot(path.c_str())) {
            error = "the last frame could not be written to " + path;
            return false;
        }
        return true;
    };
}

class LifecycleAdapter : public CCGLViewLifecycle {
public:
    explicit LifecycleAdapter(ShellLifecycle& target) : m_target(target) {}
    void resignActive() override { m_target.resignActive(); }
    void becomeActive() override { m_target.becomeActive(); }
    void enterBackground() override { m_target.enterBackground(); }
    void enterForeground() override { m_target.enterForeground(); }

private:
    ShellLifecycle& m_target;
};

class GLShellWindow : public ShellWindow {
public:
    explicit GLShellWindow(const ShellWindowConfig& config) : m_config(config) {}

    ~GLShellWindow() override {
        CCDirector* director = CCDirector::sharedDirector();
        if (director->getFrameRenderer() == m_renderer.get())
            director->setFrameRenderer(nullptr);
    }

    bool open() override {
        CCEGLViewGL* view = m_config.headless
                                ? CCEGLViewGL::createHeadless(m_config.width, m_config.height)
                                : CCEGLViewGL::createWindow(m_config.width, m_config.height,
                                                            m_config.title.c_str());
        if (!view) {
            if (!m_config.headless)
                return false;
            CCLog("headless GL is not available: frames are not drawn");
            return true;
        }
        // Windows lose their frame at each swap; keep a copy for screenshots and probes.
        view->setKeepLastFrame(view->isWindow());
        CCEGLView::setSharedOpenGLView(view);
        m_view = view;
        m_renderer = std::make_unique<CCGLFrameRenderer>(view);
        CCDirector::sharedDirector()->setFrameRenderer(m_renderer.get());
        installTestKitHooks();
        return true;
    }

    void pollEvents(ShellLifecycle& lifecycle) override {
        if (!m_view)
            return;
        LifecycleAdapter adapter(lifecycle);
        m_view->pollEvents(&adapter);
    }

    // The frame renderer presents at the end of each frame.
    void swap() override {}

    bool shouldClose() override { return m_view && m_view->shouldClose(); }

    bool saveScreenshot(const std::string& path) override {
        if (!m_view) {
            CCLog("screenshot %s not written: no GL surface", path.c_str());
            return false;
        }
        return m_view->saveScreenshot(path.c_str());
    }

    const char* name() const override { return m_config.headless ? "headless GL" : "SDL2 window"; }

private:
    ShellWindowConfig m_config;
    CCEGLViewGL* m_view = nullptr;  // owned by CCEGLView's shared slot
    std::unique_ptr<CCGLFrameRenderer> m_renderer;
};

std::unique_ptr<ShellWindow> makeGLWindow(const ShellWindowConfig& config) {
    return std::make_unique<GLShellWindow>(config);
}

const bool s_headlessRegistered =
    registerShellWindowFactory(ShellWindowKind::Headless, makeGLWindow);
const bool s_windowedRegistered =
    registerShellWindowFactory(ShellWindowKind::Windowed, makeGLWindow);

}  // namespace

}  // namespace brightmoor
