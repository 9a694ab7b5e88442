// The launch against the real engine, script host and files: what main.lua sees when it runs
// tells what was set up before it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "BrightmoorConfig.h"
#include "CCCipher.h"
#include "CCDirector.h"
#include "CCEGLView.h"
#include "CCFileUtils.h"
#include "CCLuaEngine.h"
#include "CCScriptSupport.h"
#include "FileTools.h"
#include "TestCaches.h"
#include "ResourceDecryptor.h"
#include "TestEnv.h"

namespace fs = std::filesystem;
USING_NS_CC;

namespace {

// A module as the build's packer writes it: signed and encrypted with the script key.
std::string encryptForScripts(const std::string& plain) {
    // The key and signature are passed by length, without their closing zero. The result is binary
    // and may hold zero bytes, so it is built from the iterators and not as a C string.
    std::vector<unsigned char> out;
    ccEncryptToSignedFile(
        reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
        reinterpret_cast<const unsigned char*>(BM_SCRIPT_KEY), strlen(BM_SCRIPT_KEY),
        reinterpret_cast<const unsigned char*>(BM_SCRIPT_SIGN), strlen(BM_SCRIPT_SIGN), out);
    return std::string(out.begin(), out.end());
}

// A test prepares files, launches an AppDelegate and then reads the state left behind. Files have
// to be in place before launch(), because main.lua runs inside it and looks up its modules there
// and then.
class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_caches = testProcessRoot() + "/caches";
        // The data directory is looked for below this cache folder, so it has to be set before the
        // launch.
        setTestFolderEnv("XDG_CACHE_HOME", m_caches);
        m_dataDir = m_caches + "/" + AppDelegate::kDataDirName;
        std::error_code ec;
        // Launching has to create the folder itself, and a module downloaded in an earlier test
        // must not shadow the bundle's. The error code keeps a failure from throwing.
        fs::remove_all(m_dataDir, ec);
        m_bundle = std::string(BM_TEST_DATA_DIR) + "/bundle";
        FileTools::setBundlePath(m_bundle);
        CCFileUtils::sharedFileUtils()->setDefaultResourceRootPath(m_bundle + "/");
    }
    void TearDown() override {
        // Both are shared objects that outlive the test's AppDelegate. Left alone, they would
        // carry this launch's script engine and search paths into the next one.
        CCScriptEngineManager::sharedManager()->removeScriptEngine();
        CCFileUtils::purgeFileUtils();
    }

    // Creates the folders on the way, including the data directory itself, so a test that checks
    // who made that directory cannot use it. Binary mode keeps encrypted bytes as they are.
    void put(const std::string& relative, const std::string& content) {
        fs::path p = fs::path(m_dataDir) / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }

    // Launches and returns what main.lua wrote into launch[field] (as a string).
    void launch(AppDelegate& app) {
        ::testing::internal::CaptureStdout();
        // Not a fatal check, because the capture that was started has to be ended even when the
        // launch fails.
        EXPECT_TRUE(app.applicationDidFinishLaunching());
        m_stdout = ::testing::internal::GetCapturedStdout();
    }
    // Gives "true" or "false" for a boolean, the text for a string or number, and "nil" for
    // everything else. The text is copied before the pop, since Lua may free a string that is no
    // longer on its stack.
    std::string field(const char* name) {
        lua_State* L = CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
        lua_getglobal(L, "launch");
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            return "<main.lua did not run>";
        }
        lua_getfield(L, -1, name);
        std::string value = lua_isboolean(L, -1)  ? (lua_toboolean(L, -1) ? "true" : "false")
                            : lua_isstring(L, -1) ? lua_tostring(L, -1)
                                                  : "nil";
        // Takes off both the field and the table, leaving the stack as it was found.
        lua_pop(L, 2);
        return value;
    }

    std::string m_caches, m_dataDir, m_bundle, m_stdout;
};

TEST_F(LaunchTest, ConfiguresTheEngineThenRunsMainLua) {
    AppDelegate app;
    launch(app);
    EXPECT_EQ(app.entryScriptStatus(), 0) << app.entryScriptError();
    EXPECT_EQ(field("ran"), "true");

    CCDirector* director = CCDirector::sharedDirector();
    EXPECT_EQ(director->getOpenGLView(), CCEGLView::sharedOpenGLView());
    CCSize design = CCEGLView::sharedOpenGLView()->getDesignResolutionSize();
    EXPECT_EQ(design.width, 960);
    EXPECT_EQ(design.height, 640);
    EXPECT_EQ(CCEGLView::sharedOpenGLView()->getResolutionPolicy(), kResolutionShowAll);
    EXPECT_EQ(director->getProjection(), kCCDirectorProjection2D);
    EXPECT_FALSE(director->isDepthTest());

    // The data directory was there when main.lua ran.
    EXPECT_TRUE(fs::is_directory(m_dataDir));
    // The check above sees the folder after the launch; this value was taken by main.lua and shows
    // it was there before the script ran.
    EXPECT_EQ(field("dataDirExisted"), "true");

    // The Lua engine is the script engine, both ciphers are on.
    EXPECT_EQ(CCScriptEngineManager::sharedManager()->getScriptEngine(),
              CCLuaEngine::defaultEngine());
    EXPECT_TRUE(CCLuaEngine::defaultEngine()->getLuaStack()->isCipherEnabled());
    EXPECT_TRUE(ResourceDecryptor::sharedDecryptor()->isEnabled());

    // Without a downloaded copy the bundle's module is the one found.
    EXPECT_EQ(field("shadow"), "bundle");
}

TEST_F(LaunchTest, SearchPathsInOrderAfterTheResourceRoot) {
    AppDelegate app;
    launch(app);
    // The bundle's root is listed twice: the default entry stays in front and the launch appends
    // five of its own. Within those five a downloaded file is found before the bundle's.
    std::vector<std::string> expected = {
        m_bundle + "/",                                    // the engine's default entry
        m_dataDir + "/", m_dataDir + "/scripts_release/",  // downloaded files first
        m_bundle + "/",  m_bundle + "/scripts_release/",  m_bundle + "/res/",
    };
    EXPECT_EQ(CCFileUtils::sharedFileUtils()->getSearchPaths(), expected);
    EXPECT_NE(m_stdout.find("bundlePath22 : " + m_bundle + "/scripts_release \n"),
              std::string::npos)
        << m_stdout;
}

TEST_F(LaunchTest, DownloadedScriptShadowsTheBundledOne) {
    // The bundle has a shadow module too, so the value tells which of the two was loaded.
    put("scripts_release/shadow.lua", "return 'downloaded'\n");
    AppDelegate app;
    launch(app);
    EXPECT_EQ(field("shadow"), "downloaded");
    EXPECT_EQ(CCFileUtils::sharedFileUtils()->fullPathForFilename("shadow.lua"),
              m_dataDir + "/scripts_release/shadow.lua");
}

// The script key is set before main.lua runs: a signed module it requires is decrypted.
TEST_F(LaunchTest, SignedModulesRequiredByMainLuaAreDecrypted) {
    // Signed and encrypted with the same key and signature the application is built with; with the
    // key set too late, main.lua could not load this module.
    put("scripts_release/secret.lua", encryptForScripts("return 'decrypted'\n"));
    AppDelegate app;
    launch(app);
    EXPECT_EQ(field("secret"), "decrypted");
}

TEST_F(LaunchTest, ScriptsFolderTakesThePlaceOfTheBundlesScripts) {
    std::string folder = testProcessRoot() + "/encrypted_scripts";
    fs::create_directories(folder);
    std::ofstream(folder + "/shadow.lua") << encryptForScripts("return 'encrypted copy'\n");
    AppDelegate app;
    // Has to precede the launch, which prints the folder and adds it to the search paths in place
    // of the bundle's scripts_release.
    app.setScriptsFolder(folder);
    launch(app);
    EXPECT_EQ(field("shadow"), "encrypted copy");
    EXPECT_NE(m_stdout.find("bundlePath22 : " + folder + " \n"), std::string::npos) << m_stdout;
}

TEST_F(LaunchTest, FailingEntryScriptIsNotFatal) {
    std::string bundle = testProcessRoot() + "/broken_bundle";
    fs::create_directories(bundle);
    std::ofstream(bundle + "/main.lua") << "error('broken on purpose')\n";
    // Replaces the bundle chosen in SetUp in both places that know it; with one of them left, the
    // working main.lua could still be found.
    FileTools::setBundlePath(bundle);
    CCFileUtils::sharedFileUtils()->setDefaultResourceRootPath(bundle + "/");
    AppDelegate app;
    // launch() itself expects applicationDidFinishLaunching to return true, so the script's
    // failure shows in the entry status and error text alone.
    launch(app);
    EXPECT_NE(app.entryScriptStatus(), 0);
    // Lua puts the script's name and line in front of the message, so the text is searched for and
    // not compared whole.
    EXPECT_NE(app.entryScriptError().find("broken on purpose"), std::string::npos)
        << app.entryScriptError();
}

}  // namespace
