/*
 * Keeps one factory per window kind in a mutex-guarded map and builds the shell's window from it.
 * Registration fills the map; creation looks up the configured kind, and a windowed request with
 * no usable entry tries the headless one. The built-in class comes last, so even an empty map
 * yields a window.
 */
#include "ShellWindow.h"

#include <map>
#include <mutex>

#include "CCCommon.h"

namespace brightmoor {

namespace {

// Built on first use, so static initialisers in other source files can register in any order.
std::mutex& factoryMutex() {
    static std::mutex m;
    return m;
}

std::map<ShellWindowKind, ShellWindowFactory>& factories() {
    static std::map<ShellWindowKind, ShellWindowFactory> f;
    return f;
}

// No window and no events. The engine's view may still render into an off-screen surface of
// its own; screenshots need a GL implementation to be registered.
class HeadlessShellWindow : public ShellWindow {
public:
    bool open() override { return true; }
    void pollEvents(ShellLifecycle&) override {}
    void swap() override {}
    bool shouldClose() override { return false; }
    bool saveScreenshot(const std::string& path) override {
        cocos2d::CCLog("screenshot %s not written: this build has no GL surface", path.c_str());
        return false;
    }
    const char* name() const override { return "headless"; }
};

}  // namespace

bool registerShellWindowFactory(ShellWindowKind kind, ShellWindowFactory factory) {
    std::lock_guard<std::mutex> lock(factoryMutex());
    factories()[kind] = std::move(factory);
    return true;
}

std::unique_ptr<ShellWindow> createShellWindow(const ShellWindowConfig& config) {
    // Copied under the lock but called after its release, so a factory may itself register another
    // without deadlocking.
    ShellWindowFactory factory;
    {
        std::lock_guard<std::mutex> lock(factoryMutex());
        auto kind = config.headless ? ShellWindowKind::Headless : ShellWindowKind::Windowed;
        auto it = factories().find(kind);
        if (it != factories().end())
            factory = it->second;
        if (!factory && !config.headless) {
            cocos2d::CCLog("no window support in this build: running headless");
            it = factories().find(ShellWindowKind::Headless);
            if (it != factories().end())
                factory = it->second;
        }
    }
    if (factory) {
        // A null result goes straight to the built-in window, without trying a registered headless
        // factory.
        if (auto w = factory(config))
            return w;
    }
    return std::make_unique<HeadlessShellWindow>();
}

}  // namespace brightmoor
