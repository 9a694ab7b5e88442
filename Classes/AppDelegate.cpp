#include "AppDelegate.h"

#include <cstdio>
#include <cstring>

#include "BrightmoorConfig.h"
#include "CCDirector.h"
#include "CCEGLView.h"
#include "CCFileUtils.h"
#include "CCLuaEngine.h"
#include "CCMenu.h"
#include "CCScriptSupport.h"
#include "CCGameTools.h"
#include "FileTools.h"
#include "GameScriptApi.h"
#include "ResourceDecryptor.h"
#include "SimpleAudioEngine.h"

USING_NS_CC;

const char* const AppDelegate::kEntryScript = "main.lua";
const char* const AppDelegate::kDataDirName = ".brightmoor_korea";
const float AppDelegate::kDesignWidth = 960;
const float AppDelegate::kDesignHeight = 640;

namespace {

// The menus' click sound: the engine asks, the audio layer plays.
void playMenuEffect(const char* path) {
    CocosDenshion::SimpleAudioEngine::sharedEngine()->playEffect(path, false);
}

}  // namespace

AppDelegate::AppDelegate() {}

AppDelegate::~AppDelegate() {
    CocosDenshion::SimpleAudioEngine::end();
}

bool AppDelegate::applicationDidFinishLaunching() {
    sm_bDirectorEnded = false;

    // The director draws through the shared view.
    CCDirector* director = CCDirector::sharedDirector();
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    director->setOpenGLView(view);

    // The whole 960 x 640 design area stays visible, letterboxed.
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight, kResolutionShowAll);

    // A flat 2D game: orthographic projection, no depth test.
    director->setProjection(kCCDirectorProjection2D);
    director->setDepthTest(false);

    // The data directory under the caches directory.
    FileTools::sharedFileTools()->setDirName(kDataDirName);
    // Downloads of the HTTP client are saved where the remote sprite loader says.
    CCGameTools::installDownloadPaths();

    // The Lua engine (creating it registers the whole script API and the module loader).
    Quill::registerGameScriptApi();
    CCLuaEngine* engine = CCLuaEngine::defaultEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);

    // Modules that carry the script signature are decrypted with the script key.
    engine->getLuaStack()->setCipherKeyAndSign(BM_SCRIPT_KEY, strlen(BM_SCRIPT_KEY), BM_SCRIPT_SIGN,
                                               strlen(BM_SCRIPT_SIGN));

    // Images that carry the image signature are decrypted with the image key.
    ResourceDecryptor::sharedDecryptor()->setCipherKeyAndSign(BM_IMAGE_KEY, strlen(BM_IMAGE_KEY),
                                                              BM_IMAGE_SIGN, strlen(BM_IMAGE_SIGN));

    // Downloaded files first, then the shipped ones.
    setUpSearchPaths();

    // Menus play their click sounds through the audio layer.
    CCMenu::setEffectPlayer(playMenuEffect);

    // The game's entry script. Its failure is not fatal.
    if (m_beforeEntryScript)
        m_beforeEntryScript();
    if (m_runsEntryScript) {
        m_entryScriptStatus = engine->executeScriptFile(kEntryScript);
        m_entryScriptError = engine->getLuaStack()->getLastScriptFileError();
    }

    return true;
}

// After the engine's default entry (the bundle's resource root): the data directory, its
// "scripts_release", the bundle, the bundle's "scripts_release" (or the shell's scripts
// folder in its place) and the bundle's "res/".
void AppDelegate::setUpSearchPaths() {
    CCFileUtils* fileUtils = CCFileUtils::sharedFileUtils();
    FileTools* fileTools = FileTools::sharedFileTools();
    std::string downloadDir = fileTools->getDownloadDir();
    std::string bundle = fileTools->getBuddle();

    fileUtils->addSearchPath(downloadDir.c_str());
    fileUtils->addSearchPath((downloadDir + "/scripts_release").c_str());
    fileUtils->addSearchPath(bundle.c_str());
    std::string scripts = m_scriptsFolder.empty() ? bundle + "/scripts_release" : m_scriptsFolder;
    fileUtils->addSearchPath(scripts.c_str());
    printf("bundlePath22 : %s \n", scripts.c_str());
    fflush(stdout);
    fileUtils->addSearchPath((bundle + "/res/").c_str());
}

void AppDelegate::applicationDidEnterBackground() {
    CCDirector::sharedDirector()->stopAnimation();
    CocosDenshion::SimpleAudioEngine::sharedEngine()->pauseBackgroundMusic();
}

void AppDelegate::applicationWillEnterForeground() {
    CCDirector::sharedDirector()->startAnimation();
    CocosDenshion::SimpleAudioEngine::sharedEngine()->resumeBackgroundMusic();
}
