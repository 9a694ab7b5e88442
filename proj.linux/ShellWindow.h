// The shell's window: what the frame loop needs from the desktop, behind one small interface.
//
// The shell ships a headless implementation (no window, no events; the engine's view renders
// off screen or not at all). A windowed implementation (an SDL2 window with a GLES2 context)
// registers itself with registerShellWindowFactory from its own source file in this folder:
//
//     static const bool registered = brightmoor::registerShellWindowFactory(
//         brightmoor::ShellWindowKind::Windowed,
//         [](const brightmoor::ShellWindowConfig& c) -> std::unique_ptr<brightmoor::ShellWindow> {
//             return std::make_unique<SdlShellWindow>(c);
//         });
//
// and, for headless runs with a GL surface (EGL surfaceless), ShellWindowKind::Headless — it
// then replaces the built-in one. Without a windowed implementation a windowed run falls back
// to the headless one, with a log line.
#ifndef __BRIGHTMOOR_SHELL_WINDOW_H__
#define __BRIGHTMOOR_SHELL_WINDOW_H__

#include <functional>
#include <memory>
#include <string>

namespace brightmoor {

// Lifecycle events of the desktop, in the application's terms.
class ShellLifecycle {
public:
    virtual ~ShellLifecycle() {}
    virtual void resignActive() = 0;     // the window lost the keyboard focus
    virtual void becomeActive() = 0;     // the focus came back
    virtual void enterBackground() = 0;  // the window was minimised
    virtual void enterForeground() = 0;  // the window was restored
};

enum class ShellWindowKind { Headless, Windowed };

struct ShellWindowConfig {
    int width = 960;  // frame size in pixels
    int height = 640;
    std::string title = "Brightmoor";
    bool headless = true;
};

class ShellWindow {
public:
    virtual ~ShellWindow() {}
    // Creates the surface (and the engine's OpenGL view when the implementation owns GL).
    // False when it cannot; the shell then exits with an error.
    virtual bool open() = 0;
    // Delivers pending desktop events: lifecycle changes to `lifecycle`, touches and mouse
    // input to the engine's view. Never blocks.
    virtual void pollEvents(ShellLifecycle& lifecycle) = 0;
    // Shows the frame that the director has just drawn.
    virtual void swap() = 0;
    // The user asked to close the window.
    virtual bool shouldClose() = 0;
    // Writes the last drawn frame as a PNG file; false when there is no frame to write.
    virtual bool saveScreenshot(const std::string& path) = 0;
    virtual const char* name() const = 0;
};

using ShellWindowFactory = std::function<std::unique_ptr<ShellWindow>(const ShellWindowConfig&)>;

// Installs the implementation of a kind (the last one registered wins). Returns true, so it can
// initialise a static.
bool registerShellWindowFactory(ShellWindowKind kind, ShellWindowFactory factory);

// Makes the window for a configuration: the registered implementation of its kind, else the
// built-in headless one.
std::unique_ptr<ShellWindow> createShellWindow(const ShellWindowConfig& config);

}  // namespace brightmoor

#endif
