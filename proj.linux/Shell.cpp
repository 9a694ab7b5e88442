#include "Shell.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "AppDelegate.h"
#include "CCApplication.h"
#include "CCCommon.h"
#include "CCDirector.h"
#include "CCEGLView.h"
#include "CCFileUtils.h"
#include "CCScriptSupport.h"
#include "CommandLine.h"
#include "DevTools.h"
#include "FileTools.h"
#include "FrameClock.h"
#include "FrameHooks.h"
#include "GameUtils.h"
#include "HttpClient.h"
#include "ShellWindow.h"
#include "SimpleAudioEngine.h"
#include "TestRunner.h"

USING_NS_CC;

namespace brightmoor {

namespace {

// Desktop window events in the application's terms (the lifecycle table of the launch).
class AppLifecycle : public ShellLifecycle {
public:
    void resignActive() override { CCDirector::sharedDirector()->pause(); }
    // A desktop has no icon badge to count down; the director resumes.
    void becomeActive() override { CCDirector::sharedDirector()->resume(); }
    void enterBackground() override {
        CCApplication::sharedApplication()->applicationDidEnterBackground();
    }
    void enterForeground() override {
        CCApplication::sharedApplication()->applicationWillEnterForeground();
    }
};

// An existing directory as an absolute path without a trailing "/"; empty when there is none.
std::string existingDirectory(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    if (ec || !std::filesystem::is_directory(p, ec))
        return std::string();
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// What the system does when it hands the application a device token: the token's description
// is logged, stripped of "<", ">" and blanks, logged again and sent to the game's service.
void deliverDeviceToken(const std::string& description) {
    CCLog("deviceToken:%s", description.c_str());
    std::string token = deviceTokenDigits(description);
    CCLog("realToken:%s", token.c_str());
    GameUtils::getInstance()->setDeviceCode(token.c_str());
}

void runFrames(ShellWindow& window, ShellLifecycle& lifecycle, FrameClock* clock, long limit) {
    using namespace std::chrono;
    for (long frame = 0; limit < 0 || frame < limit; ++frame) {
        window.pollEvents(lifecycle);
        if (window.shouldClose())
            break;
        auto start = steady_clock::now();
        if (clock)
            clock->advanceFrame();
        runBeforeFrameHooks();
        CCDirector* director = CCDirector::sharedDirector();
        double interval = director->getAnimationInterval();
        director->mainLoop();
        runAfterFrameHooks();
        if (AppDelegate::hasDirectorEnded())
            break;
        window.swap();
        // Frames are paced to the animation interval; after the last one the run just ends.
        bool last = limit >= 0 && frame + 1 >= limit;
        if (!clock && interval > 0 && !last) {
            std::this_thread::sleep_until(start + duration<double>(interval));
        }
    }
}

// The orderly end of a run: the window lets go of the director, the director of the scenes
// (their exit handlers still reach the scripts), then the script engine goes, and last the GL
// view with its context, so no driver thread outlives the run.
void shutDown(std::unique_ptr<ShellWindow> window) {
    window.reset();
    // The network thread ends before the engine it hands responses to.
    cocos2d::extension::CCHttpClient::destroyInstance();
    CCDirector::sharedDirector()->end();
    CCDirector::sharedDirector()->mainLoop();
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    CCEGLView::purgeSharedOpenGLView();
}

// Mesa keeps compiled shaders in ~/.cache/mesa_shader_cache, taking the home folder from the
// user database whatever HOME says. Unless the user chose a place, the cache goes into this
// client's own folder beside the download cache ("<caches>/brightmoor/mesa_shader_cache").
// Must run before the first GL context is created.
void pointShaderCacheIntoOwnFolder() {
    const char* chosen = getenv("MESA_SHADER_CACHE_DIR");
    if (chosen && *chosen)
        return;
    std::string dir = FileTools::sharedFileTools()->getStorageDir() + "/brightmoor";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        CCLog("shell: cannot create the shader cache folder %s: %s", dir.c_str(),
              ec.message().c_str());
        return;
    }
    setenv("MESA_SHADER_CACHE_DIR", dir.c_str(), 1);
}

}  // namespace

int runShell(int argc, const char* const* argv, AppDelegate& app) {
    std::string programName =
        argc > 0 && argv[0] ? std::filesystem::path(argv[0]).filename().string() : "brightmoor";
    const char* program = programName.c_str();
    ShellOptions options;
    std::string error;
    if (!parseCommandLine(argc, argv, options, error)) {
        fprintf(stderr, "%s: %s\n%s", program, error.c_str(), usageText(program).c_str());
        return 2;
    }
    if (options.help) {
        fputs(usageText(program).c_str(), stdout);
        return 0;
    }
    DevTools tools;
    if (!tools.prepare(options, error)) {
        fprintf(stderr, "%s: %s\n", program, error.c_str());
        return 2;
    }
    bool testing = !options.testPath.empty();
    if (testing) {
        options.headless = true;
        options.fixedDt = true;
    }

    std::string bundle = existingDirectory(options.bundle);
    if (bundle.empty()) {
        fprintf(stderr, "%s: the bundle folder '%s' does not exist\n", program,
                options.bundle.c_str());
        return 2;
    }
    std::string scripts;
    if (!options.scripts.empty()) {
        scripts = existingDirectory(options.scripts);
        if (scripts.empty()) {
            fprintf(stderr, "%s: the scripts folder '%s' does not exist\n", program,
                    options.scripts.c_str());
            return 2;
        }
    }

    // The bundle is the resource root: the engine's default search entry.
    FileTools::setBundlePath(bundle);
    CCFileUtils::sharedFileUtils()->setDefaultResourceRootPath(bundle + "/");

    pointShaderCacheIntoOwnFolder();

    // The window (or the headless surface) and the view in it.
    ShellWindowConfig config;
    config.width = options.windowWidth;
    config.height = options.windowHeight;
    config.headless = options.headless;
    std::unique_ptr<ShellWindow> window = createShellWindow(config);
    if (!window->open()) {
        fprintf(stderr, "%s: cannot open the %s surface\n", program, window->name());
        return 1;
    }
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    view->setFrameSize(static_cast<float>(config.width), static_cast<float>(config.height));

    // Sound: the speakers in a window, the recording backend otherwise.
    CocosDenshion::SimpleAudioEngine::selectBackend(
        options.headless ? CocosDenshion::AudioBackendKind::Null
                         : CocosDenshion::AudioBackendKind::SdlMixer);
    CocosDenshion::SimpleAudioEngine::setPathResolver(
        [](const char* name) { return CCFileUtils::sharedFileUtils()->fullPathForFilename(name); });

    std::unique_ptr<FrameClock> clock;
    if (options.fixedDt) {
        clock = std::make_unique<FrameClock>();
        clock->freeze();
        CCDirector::sharedDirector()->setFixedDeltaTime(1.0f / FrameClock::kFramesPerSecond);
    }

    // The engine's part of the launch.
    app.setScriptsFolder(scripts);
    app.setRunsEntryScript(!testing);
    bool toolsReady = true;
    app.setBeforeEntryScript(
        [&tools, &toolsReady, &error]() { toolsReady = tools.beforeEntryScript(error); });
    app.applicationDidFinishLaunching();
    if (!toolsReady) {
        fprintf(stderr, "%s: %s\n", program, error.c_str());
        shutDown(std::move(window));
        return 2;
    }
    tools.afterLaunch(bundle, scripts);
    if (!testing && app.entryScriptStatus() != 0) {
        fprintf(stderr, "%s: %s failed: %s\n", program, AppDelegate::kEntryScript,
                app.entryScriptError().empty() ? "(no message)" : app.entryScriptError().c_str());
    }

    if (!options.deviceToken.empty())
        deliverDeviceToken(options.deviceToken);

    AppLifecycle lifecycle;
    int status = 0;
    if (testing) {
        status = runTests(options.testPath, *window, *clock);
    } else {
        long limit =
            options.frames >= 0 ? options.frames : (options.headless ? kDefaultHeadlessFrames : -1);
        runFrames(*window, lifecycle, clock.get(), limit);
    }
    int toolStatus = tools.finish();
    if (status == 0)
        status = toolStatus;

    if (!options.screenshot.empty() && !window->saveScreenshot(options.screenshot)) {
        fprintf(stderr, "%s: the screenshot %s was not written\n", program,
                options.screenshot.c_str());
        status = status == 0 ? 1 : status;
    }
    shutDown(std::move(window));
    return status;
}

}  // namespace brightmoor
