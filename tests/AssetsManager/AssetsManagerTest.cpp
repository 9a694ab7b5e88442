// AssetsManager against the dev server's HTTP side with real zip archives: the version file
// rules, the update thread with resuming (the server's cut-transfer switch), unpacking through
// the path guard, a full disk, and a manager deleted while its thread runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "AssetsManager/AssetsManager.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCScheduler.h"
#include "CCUserDefault.h"
#include "DevServerProcess.h"
#include "FakeScriptEngine.h"
#include "ZipWriter.h"

using namespace cocos2d;
using namespace cocos2d::extension;
namespace fs = std::filesystem;

namespace {

// A missing file leaves the stream failed and gives an empty string, not an error. Comparing the
// result with non-empty text therefore also checks that the file exists.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the bytes are on disk before the
// caller goes on. An existing file is replaced; a missing parent folder is not created.
void writeAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The same seed gives the same bytes on every run. Random bytes do not compress, so an archive of
// them stays about as large as n, big enough to cut or to meet a size limit.
std::string noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

// Script handlers as the Lua engine would see them: one line per call.
struct EventEngine : public FakeScriptEngine {
    // The vector is borrowed from the fixture and has to outlive the engine.
    explicit EventEngine(std::vector<std::string>* l) : FakeScriptEngine(l) {}
    int executeIntegerHandler(int handler, int argCount, int value) override {
        // The value is logged when the call carries an argument: handler 11 called with 1 gives
        // "11 1", handler 13 called without one gives "13".
        log->push_back(std::to_string(handler) + (argCount ? " " + std::to_string(value) : ""));
        return 0;
    }
};

// Keeps the delegate's calls in the order they arrive. Tests compare `seen` itself where not even
// a progress call may happen, and others() where the number of progress calls depends on how the
// transfer was split up.
struct Recorder : public AssetsManagerDelegateProtocol {
    std::vector<std::string> seen;
    void onError(int code) override { seen.push_back("error " + std::to_string(code)); }
    void onProgress(int percent) override { seen.push_back("progress " + std::to_string(percent)); }
    void onSuccess() override { seen.push_back("success"); }
    // The prefix is nine characters long, so "progress 42" is cut to "42" and read back as 42.
    std::vector<int> progress() const {
        std::vector<int> p;
        for (const std::string& s : seen)
            if (s.rfind("progress ", 0) == 0)
                p.push_back(std::stoi(s.substr(9)));
        return p;
    }
    std::vector<std::string> others() const {
        std::vector<std::string> o;
        for (const std::string& s : seen)
            if (s.rfind("progress ", 0) != 0)
                o.push_back(s);
        return o;
    }
};

// Blocks until curl has ended, so a fault set through this call is in force before the next
// statement. The quotes keep the shell from taking the & of a query as its own operator. No answer
// gives an empty string.
std::string httpGet(const std::string& url) {
    std::string cmd = "curl -s '" + url + "'";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[256];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    if (p)
        pclose(p);
    return out;
}

// Every test gets its own folder tree, server process and manager. Files written into serve/ after
// the server has started are what it hands out, so a test can change the version file between two
// checks. Events reach both the recorder and the script engine, but not before a scheduler tick or
// pumpMessages() delivers them.
class AssetsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        root = fs::temp_directory_path() /
               ("bm_assets_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "serve");
        fs::create_directories(root / "store");
        fs::create_directories(root / "bundle");
        fs::create_directories(root / "config");
        // The application version that bundleVersion is measured against: entries asking for 1.0.0
        // can be installed, while those asking for 1.3 or 1.3.0 need a newer application.
        writeAll((root / "bundle/Info.plist").string(),
                 "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleVersion</key>"
                 "<string>1.2.0</string></dict></plist>");
        CCFileUtils::sharedFileUtils()->setDefaultResourceRootPath((root / "bundle/").string());
        // The installed version is kept in the user defaults under current-version-code. With
        // defaults shared between tests, a version recorded by one would make checkUpdate pass
        // over the entries of the next.
        CCUserDefault::setPathForTesting((root / "config").string());
        CCUserDefault::purgeSharedUserDefault();
        CCScriptEngineManager::sharedManager()->setScriptEngine(new EventEngine(&scriptCalls));
        server.reset(
            new DevServerProcess(BM_BINARY_DIR, {"--http-root", (root / "serve").string()}));
        // A fatal failure here makes gtest skip the test body but still run TearDown, which copes
        // with a manager that was never made.
        ASSERT_NE(server->httpPort(), 0);
        manager.reset(new AssetsManager());
        manager->setDelegate(&recorder);
        manager->setStoragePath((root / "store").c_str());
        manager->setVersionFileUrl((server->httpBase() + "/version.json").c_str());
        // These numbers open the lines in scriptCalls: "11 1" is onError with code 1 and "13" is
        // onSuccess.
        manager->registerScriptHandler(11, AssetsManager::onError);
        manager->registerScriptHandler(12, AssetsManager::onProgress);
        manager->registerScriptHandler(13, AssetsManager::onSuccess);
    }

    void TearDown() override {
        // The manager goes first because its thread may still be talking to the server and its
        // events go to the script engine. The folders go last, when nothing writes into them any
        // more.
        manager.reset();
        server.reset();
        CCScriptEngineManager::sharedManager()->removeScriptEngine();
        CCUserDefault::purgeSharedUserDefault();
        CCFileUtils::purgeFileUtils();
        fs::remove_all(root);
    }

    // Without a name this is the storage folder with a closing slash, the form in which it shows
    // up in the search paths, although SetUp passes it without one.
    std::string store(const std::string& name = "") {
        return (root / "store").string() + "/" + name;
    }
    std::string url(const std::string& name) { return server->httpBase() + "/" + name; }

    // A new manager on the same storage and version file, nothing pending: the next start of
    // the game.
    void freshManager() {
        // The pending list goes with the old manager, while the files in the storage and the
        // recorded version stay. No script handlers are registered here, so tests using this look
        // at the recorder.
        manager.reset(new AssetsManager());
        manager->setDelegate(&recorder);
        manager->setStoragePath(store().c_str());
        manager->setVersionFileUrl(url("version.json").c_str());
    }

    // One version file entry: its archive is served as <resourceVersion>.zip.
    std::string entry(const std::string& resource, const std::string& bundle = "1.0.0") {
        // The default bundle version lies below the 1.2.0 of Info.plist, so such an entry can be
        // installed. The url for "1.0.5" ends in /1.0.5.zip, the name serveZip writes.
        return "{\"bundleVersion\":\"" + bundle +
               "\",\"bundleFileUrl\":\"x\",\"resourceVersion\":\"" + resource +
               "\",\"resourceFileUrl\":\"" + url(resource + ".zip") + "\"}";
    }
    // Replaces the version file, so the next checkUpdate sees these entries and none of the
    // earlier ones. A code other than 0 makes the whole file refused.
    void serveVersions(const std::vector<std::string>& entries, int code = 0) {
        std::string data;
        for (const std::string& e : entries)
            data += (data.empty() ? "" : ",") + e;
        writeAll((root / "serve/version.json").string(),
                 "{\"code\":" + std::to_string(code) + ",\"data\":[" + data + "]}");
    }
    // A failed ASSERT leaves this helper but not the calling test. Level 0 keeps the contents
    // readable inside the archive, which the test that damages a byte depends on.
    void serveZip(const std::string& resource, const std::vector<ZipEntry>& entries,
                  int level = 6) {
        ASSERT_TRUE(writeZip((root / "serve" / (resource + ".zip")).string(), entries, level));
    }

    // Runs the update thread to its end, pumping the helper as the frames would.
    void runUpdate() {
        // Safe to reach with an update already running: CheckUpdateIsRefusedWhileAnUpdateRuns does
        // so and still sees a single success.
        manager->update();
        // A thread that hangs fails the test after 60 seconds instead of blocking the whole run.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (manager->isUpdating() && std::chrono::steady_clock::now() < until) {
            CCDirector::sharedDirector()->getScheduler()->update(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(manager->isUpdating());
        // Two frames: a timer's first tick after scheduling only starts its clock.
        CCDirector::sharedDirector()->getScheduler()->update(1.0f / 60);
        // Messages queued between the loop's last tick and the end of the thread are still waiting
        // at this point. Without these frames the final error or success could be missing from the
        // recorder.
        CCDirector::sharedDirector()->getScheduler()->update(1.0f / 60);
    }

    fs::path root;
    std::vector<std::string> scriptCalls;
    Recorder recorder;
    std::unique_ptr<DevServerProcess> server;
    // Declared after the recorder and the server, so even without TearDown it would be destroyed
    // before the objects it uses.
    std::unique_ptr<AssetsManager> manager;
};

TEST(AssetsManagerVersions, CompareWalksTheFirstTextsParts) {
    // Parts are compared as numbers, so 1.10 is above 1.9 and 3 is below 10. Parts the second text
    // lacks count as 0 (1.0.1 against 1 gives 1), but its extra parts are not looked at (2 against
    // 2.0.1 gives 0), so swapping the arguments does not simply flip the sign. Empty and
    // non-numeric parts count as 0: in 1..2 against 1.0.1 the third part decides.
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"1.10", "1.9", 1},    {"2", "2.0.1", 0}, {"1.2.0", "1.2.0", 0}, {"1.0.5", "1.0.6", -1},
        {"1.1.0", "1.0.9", 1}, {"1.0.1", "1", 1}, {"1..2", "1.0.1", 1},  {"", "0", 0},
        {"a.b", "0.0", 0},     {"3", "10", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AssetsManager::compareVersion(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(AssetsManagerVersions, MalformedVersionFilesAreRefusedOrTheirEntriesSkipped) {
    const std::string good =
        "{\"bundleVersion\":\"1\",\"bundleFileUrl\":\"u\",\"resourceVersion\":\"2\","
        "\"resourceFileUrl\":\"v\"}";
    // The code has to be the number 0, not the text "0", and data has to be an array. A bad
    // element costs that element alone: the body with good, incomplete, 7, good is valid and
    // yields 2 entries.
    struct Case {
        std::string body;
        bool valid;
        size_t entries;
    } cases[] = {
        {"{\"code\":0,\"data\":[" + good + "]}", true, 1},
        {"{\"code\":\"0\",\"data\":[" + good + "]}", false, 0},
        {"{\"code\":1,\"data\":[" + good + "]}", false, 0},
        {"{\"data\":[" + good + "]}", false, 0},
        {"{\"code\":0,\"data\":{}}", false, 0},
        {"{\"code\":0,\"data\":[" + good + ",{\"bundleVersion\":1},7," + good + "]}", true, 2},
        {"[1,2]", false, 0},
        {"{\"code\":0,\"data\":[", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        // Made anew for each body, so the count also shows that a refused file leaves nothing
        // behind.
        std::vector<AssetsManager::UpdateEntry> entries;
        EXPECT_EQ(AssetsManager::parseVersionFile(c.body, &entries), c.valid) << c.body;
        EXPECT_EQ(entries.size(), c.entries) << c.body;
    }
}

TEST_F(AssetsManagerTest, CheckUpdateFollowsTheInstalledVersion) {
    serveVersions({entry("1.0.5"), entry("1.0.6"), entry("1.1.0")}, 1);
    EXPECT_FALSE(manager->checkUpdate()) << "code 1";
    EXPECT_EQ(manager->getUpdateNums(), 0);

    serveVersions({entry("1.0.5"), entry("1.0.6"), entry("1.1.0")});
    EXPECT_TRUE(manager->checkUpdate()) << "nothing installed: everything";
    EXPECT_EQ(manager->getUpdateNums(), 3);
    EXPECT_TRUE(manager->checkUpdate());
    // Checking does not clear what is already pending: the same three entries are added again, 3 +
    // 3 = 6.
    EXPECT_EQ(manager->getUpdateNums(), 6) << "a second check appends again";

    // Drops the six pending entries so that the next count starts from zero. No storage path is
    // needed, since nothing is downloaded here.
    manager.reset(new AssetsManager());
    manager->setVersionFileUrl(url("version.json").c_str());
    // The key under which an update records its version. 1.0.5 itself is not newer than 1.0.5, so
    // two of the three served entries qualify.
    CCUserDefault::sharedUserDefault()->setStringForKey("current-version-code", "1.0.5");
    EXPECT_TRUE(manager->checkUpdate());
    EXPECT_EQ(manager->getUpdateNums(), 2) << "1.0.6 and 1.1.0";
    serveVersions({entry("1.0.4"), entry("1.0.5")});
    // Two entries are pending already when this is called, yet the answer is false: the result
    // tells what this check found, not whether anything is waiting.
    EXPECT_FALSE(manager->checkUpdate()) << "nothing newer";
    // Resource version 1.0.4 is older than the installed 1.0.5, but bundle version 1.3 is above
    // the application's 1.2.0, and that alone makes the entry pending.
    serveVersions({entry("1.0.4", "1.3")});
    EXPECT_TRUE(manager->checkUpdate()) << "an entry needing a newer application is pending";

    manager->pumpMessages();
    EXPECT_TRUE(scriptCalls.empty()) << "no event for any of these";
    EXPECT_EQ(manager->getDownloadSpeed(), 0u);
    EXPECT_EQ(manager->getDownPercent(), 0);
}

TEST_F(AssetsManagerTest, AnUnreachableOrSilentServerReportsANetworkError) {
    // Nothing is expected to listen on this port, so the connection itself fails.
    manager->setVersionFileUrl("http://127.0.0.1:1/version.json");
    EXPECT_FALSE(manager->checkUpdate());
    serveVersions({entry("1.0.1")});
    manager->setVersionFileUrl(url("version.json").c_str());
    // The server holds its answer back for 5 seconds while the manager is allowed 1. The bound of
    // 4 seconds below lies between the two, so it can hold only if the limit ended the wait.
    httpGet(url("_dev/fault?path=/version.json&delay=5000"));
    manager->setVersionFetchLimit(1);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(manager->checkUpdate());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << "bounded";
    EXPECT_TRUE(scriptCalls.empty()) << "reported on the main thread's next pump only";
    manager->pumpMessages();
    // One line for each failed check: the refused connection and the timeout are both reported as
    // code 1.
    EXPECT_EQ(scriptCalls, (std::vector<std::string>{"11 1", "11 1"}));
}

TEST_F(AssetsManagerTest, UpdateInstallsEveryPendingArchiveAndPutsTheStorageFirst) {
    // The folder is listed as an entry of its own because unpacking makes folders only as an
    // archive lists them. The second archive lists none and relies on the folder the first one
    // made. b.txt is in both, so its final text shows the order of installation.
    serveZip("1.0.1", {{"scripts/", ""}, {"scripts/a.lua", "return 1"}, {"b.txt", "old"}});
    serveZip("1.0.2", {{"b.txt", "new"}, {"scripts/c.lua", "return 3"}});
    serveVersions({entry("1.0.1"), entry("1.0.2")});
    ASSERT_TRUE(manager->checkUpdate());
    runUpdate();
    EXPECT_EQ(recorder.others(), (std::vector<std::string>{"success"}));
    EXPECT_FALSE(recorder.progress().empty());
    EXPECT_EQ(recorder.progress().back(), 100);
    EXPECT_EQ(scriptCalls.back(), "13") << "onSuccess without an argument";
    EXPECT_EQ(readAll(store("scripts/a.lua")), "return 1");
    EXPECT_EQ(readAll(store("b.txt")), "new") << "the later archive wins";
    EXPECT_EQ(readAll(store("scripts/c.lua")), "return 3");
    EXPECT_FALSE(fs::exists(store("1.0.1.zip")) || fs::exists(store("1.0.2.zip")))
        << "archives gone";
    EXPECT_EQ(manager->getResourceVersion(), "1.0.2");
    EXPECT_EQ(manager->getUpdateNums(), 0);
    EXPECT_EQ(CCFileUtils::sharedFileUtils()->getSearchPaths().front(), store());

    // A second success does not add the storage path twice.
    serveZip("1.0.3", {{"d.txt", "d"}});
    // The version file now names 1.0.3 alone, which is newer than the 1.0.2 recorded above, so the
    // same manager finds one more entry.
    serveVersions({entry("1.0.3")});
    ASSERT_TRUE(manager->checkUpdate());
    runUpdate();
    const auto& paths = CCFileUtils::sharedFileUtils()->getSearchPaths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), store()), 1);
    EXPECT_EQ(manager->getResourceVersion(), "1.0.3");
}

TEST_F(AssetsManagerTest, AnUpdateNeedingANewerApplicationReportsFourAndInstallsNothing) {
    serveZip("1.0.1", {{"a.txt", "a"}});
    serveVersions({entry("1.0.1", "1.3.0")});
    ASSERT_TRUE(manager->checkUpdate());
    runUpdate();
    // The full list is compared, not others(): a single progress call would mean that the download
    // had begun before the application version was checked.
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"error 4"}));
    EXPECT_EQ(scriptCalls, (std::vector<std::string>{"11 4"}));
    EXPECT_FALSE(fs::exists(store("a.txt")));
    EXPECT_EQ(manager->getUpdateNums(), 1) << "the entry stays pending";
    EXPECT_EQ(manager->getResourceVersion(), "");
}

TEST_F(AssetsManagerTest, ACutDownloadResumesWithTheBytesPresentCounted) {
    // Stored at level 0, this makes an archive of a little over 3 MiB, large enough for a cut to
    // leave a real part of it behind.
    std::string big = noise(3 * 1024 * 1024, 7);
    serveZip("1.0.1", {{"big.bin", big}}, 0);
    serveVersions({entry("1.0.1")});
    ASSERT_TRUE(manager->checkUpdate());
    // From here on the server breaks off its transfers of this archive, until the same path is
    // named again without a cut.
    httpGet(url("_dev/fault?path=/1.0.1.zip&cut=1"));
    runUpdate();
    EXPECT_EQ(recorder.others(), (std::vector<std::string>{"error 1"}));
    ASSERT_TRUE(fs::exists(store("1.0.1.zip"))) << "the partial archive stays";
    auto partial = fs::file_size(store("1.0.1.zip"));
    auto whole = fs::file_size(root / "serve/1.0.1.zip");
    ASSERT_GT(partial, 0u);
    ASSERT_LT(partial, whole);
    EXPECT_EQ(manager->getUpdateNums(), 1);

    // Naming the path without a fault lifts the cut. No second checkUpdate is needed, because the
    // failed entry is still pending in the same manager.
    httpGet(url("_dev/fault?path=/1.0.1.zip"));
    recorder.seen.clear();
    runUpdate();
    EXPECT_EQ(recorder.others(), (std::vector<std::string>{"success"}));
    // Has to be fatal, since front() on an empty vector is undefined.
    ASSERT_FALSE(recorder.progress().empty());
    // With 1.5 of 3 MiB present the first percentage has to be at least 50, where a count that
    // began at zero would start near 0. The division rounds down, so the bound is never stricter
    // than the true share.
    EXPECT_GE(recorder.progress().front(), static_cast<int>(partial * 100 / whole))
        << "the first percentage counts the bytes already present";
    // Comparing all bytes shows that the second transfer was joined on at the right offset, with
    // nothing repeated or left out.
    EXPECT_EQ(readAll(store("big.bin")), big);
}

TEST_F(AssetsManagerTest, ACompleteLeftoverIsUnpackedWithoutATransfer) {
    serveZip("1.0.1", {{"a.txt", "leftover"}});
    // The archive is placed under the name the manager downloads to, the resource version followed
    // by .zip, as if an earlier run had ended just before unpacking.
    fs::copy_file(root / "serve/1.0.1.zip", store("1.0.1.zip"));
    serveVersions({entry("1.0.1")});
    ASSERT_TRUE(manager->checkUpdate());
    runUpdate();
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"success"})) << "no progress: no transfer";
    EXPECT_EQ(readAll(store("a.txt")), "leftover");
    // The size has to be asked for to know that the leftover is complete. A second hit would mean
    // the archive itself had been requested.
    EXPECT_EQ(std::stoi(httpGet(url("_dev/hits?path=/1.0.1.zip"))), 1) << "the size request only";
}

TEST_F(AssetsManagerTest, ALeftoverLargerThanTheServersArchiveIsRefused) {
    serveZip("1.0.1", {{"a.txt", "a"}});
    // Ten bytes too many: there is no rest to ask for, and the file cannot be the archive the
    // server has.
    writeAll(store("1.0.1.zip"), noise(fs::file_size(root / "serve/1.0.1.zip") + 10, 3));
    serveVersions({entry("1.0.1")});
    ASSERT_TRUE(manager->checkUpdate());
    runUpdate();
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"error 0"}));
}

TEST_F(AssetsManagerTest, HostileArchiveEntriesFailTheUnpackingAndWriteNothingOutside) {
    fs::create_directories(root / "outside");
    // The folder outside can be reached through this link inside the storage, so a check of the
    // entry's name for ".." or a leading slash does not catch it.
    fs::create_symlink(root / "outside", store("linked"));
    // Differs from the 0755 that writeZip records for folder entries, so a mode applied through
    // the link would be noticed.
    fs::permissions(root / "outside", fs::perms(0750));
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
    } cases[] = {
        {"parent part", {{"ok.txt", "ok"}, {"../escaped.txt", "x"}}},
        {"absolute", {{(root / "outside/abs.txt").string(), "x"}}},
        {"600-byte name", {{std::string(600, 'n'), "x"}}},
        {"through a link", {{"linked/through.txt", "x"}}},
        {"a folder through a link", {{"ok/", ""}, {"linked/sub/", ""}, {"linked/sub/x", "x"}}},
        {"a link as a folder", {{"linked/", ""}, {"linked/x", "x"}}},
        {"a link entry", {{"made-link", (root / "outside").string(), true}}},
    };
    int version = 1;
    for (const Case& c : cases) {
        // Each case has its own version and so its own archive name; what one case leaves in the
        // storage cannot be taken for the leftover of the next.
        std::string v = "2.0." + std::to_string(version++);
        serveZip(v, c.entries);
        serveVersions({entry(v)});
        recorder.seen.clear();
        ASSERT_TRUE(manager->checkUpdate()) << c.what;
        runUpdate();
        EXPECT_EQ(recorder.others(), (std::vector<std::string>{"error 3"})) << c.what;
        EXPECT_TRUE(fs::is_empty(root / "outside")) << c.what;
        EXPECT_EQ(fs::status(root / "outside").permissions(), fs::perms(0750))
            << c.what << ": no mode is set through a link";
        // This is where ../escaped.txt would land when joined to the storage path.
        EXPECT_FALSE(fs::exists(root / "escaped.txt")) << c.what;
        for (const auto& made : fs::directory_iterator(root / "store"))
            EXPECT_NE(made.path().filename().string().rfind("nnnn", 0), 0u)
                << c.what << ": a long name is never truncated into another one";
        // Looks at the name itself without following it, so a link would be found whatever it
        // points to.
        EXPECT_FALSE(fs::is_symlink(store("made-link"))) << c.what;
        // The failed entry stays pending; the next case starts afresh.
        freshManager();
    }
    EXPECT_EQ(manager->getResourceVersion(), "");
}

// A complete archive that cannot be unpacked would be found complete by every later update
// and fail again: it is removed, and once the server has a sound one the next update installs it.
TEST_F(AssetsManagerTest, ADamagedArchiveIsRemovedAndFetchedAgainByTheNextUpdate) {
    struct Case {
        const char* what;
        // The lambdas capture nothing and so convert to plain function pointers. They work on the
        // served file, not on the copy in the storage.
        void (*damage)(const fs::path& zip);
    } cases[] = {
        {"no zip at all", [](const fs::path& zip) { writeAll(zip.string(), "not a zip archive"); }},
        {"a wrong checksum",
         [](const fs::path& zip) {
             std::string bytes = readAll(zip.string());
             size_t at = bytes.find("sound copy");  // stored as it is at level 0
             ASSERT_NE(at, std::string::npos);
             // One letter changes and the length does not, so the archive still reads as a zip and
             // it is the recorded checksum that no longer fits.
             bytes[at] = 'S';
             writeAll(zip.string(), bytes);
         }},
        {"a refused entry",
         [](const fs::path& zip) {
             ASSERT_TRUE(writeZip(zip.string(), {{"../a.txt", "x"}}, 0));
         }},
        // Folders are made only as the archive lists them.
        {"a file in a folder it does not list",
         [](const fs::path& zip) {
             ASSERT_TRUE(writeZip(zip.string(), {{"sub/a.txt", "x"}}, 0));
         }},
    };
    int version = 1;
    for (const Case& c : cases) {
        // The numbers have to rise: each case ends with its version installed, and the next would
        // not be pending unless it were newer.
        std::string v = "3.0." + std::to_string(version++);
        serveZip(v, {{"a.txt", "sound copy"}}, 0);
        fs::path served = root / "serve" / (v + ".zip");
        // Taken before the damage, to be put back on the server for the second attempt.
        std::string sound = readAll(served.string());
        c.damage(served);
        serveVersions({entry(v)});
        freshManager();
        recorder.seen.clear();
        ASSERT_TRUE(manager->checkUpdate()) << c.what;
        runUpdate();
        EXPECT_EQ(recorder.others(), (std::vector<std::string>{"error 3"})) << c.what;
        EXPECT_FALSE(fs::exists(store(v + ".zip"))) << c.what << ": the damaged archive is gone";

        writeAll(served.string(), sound);
        recorder.seen.clear();
        // Runs without another checkUpdate, on the entry the failure left pending. It works
        // because the damaged copy is gone: the archive is fetched anew.
        runUpdate();
        EXPECT_EQ(recorder.others(), (std::vector<std::string>{"success"})) << c.what;
        EXPECT_EQ(readAll(store("a.txt")), "sound copy") << c.what;
        EXPECT_EQ(manager->getResourceVersion(), v) << c.what;
        // All cases install the same file with the same text, so a copy left here would let the
        // next case pass without having unpacked anything.
        fs::remove(store("a.txt"));
    }
}

TEST_F(AssetsManagerTest, AResourceVersionNamingAPathOutsideIsRefused) {
    // The version also names the downloaded file, so its ".." parts would lead out of the storage.
    // checkUpdate lets the text through; the update refuses it with code 0.
    serveVersions({entry("../../escape")});
    ASSERT_TRUE(manager->checkUpdate());
    runUpdate();
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"error 0"}));
    EXPECT_FALSE(fs::exists(root / "escape.zip"));
}

// A file size limit stands in for a full disk: first while the archive is downloaded, then
// while a complete leftover is unpacked.
TEST_F(AssetsManagerTest, AFullDiskIsAnErrorNeverASuccess) {
    serveZip("1.0.1", {{"big.bin", noise(2 * 1024 * 1024, 9)}}, 0);
    serveZip("1.0.2", {{"small.txt", "s"}, {"big.bin", noise(2 * 1024 * 1024, 8)}}, 0);
    // Already complete, so this case transfers nothing and meets the limit while unpacking. In its
    // archive small.txt comes before the 2 MiB file that fails.
    fs::copy_file(root / "serve/1.0.2.zip", store("1.0.2.zip"));
    struct Case {
        const char* what;
        const char* version;
        const char* error;
    } cases[] = {
        {"downloading", "1.0.1", "error 0"},
        {"unpacking", "1.0.2", "error 3"},
    };
    for (const Case& c : cases) {
        serveVersions({entry(c.version)});
        freshManager();
        recorder.seen.clear();
        ASSERT_TRUE(manager->checkUpdate()) << c.what;
        struct rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit small = saved;
        // Lowering the soft limit alone leaves the hard one in place, so the process may raise it
        // again afterwards.
        small.rlim_cur = 512 * 1024;
        // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it
        // turns into a failed write, as on a full disk, so this has to come before the limit is
        // set.
        void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
        // Applies to the whole process and thus to the update thread too. The server was started
        // earlier as a process of its own and keeps its old limit.
        setrlimit(RLIMIT_FSIZE, &small);
        runUpdate();
        // Restored before the checks and the next round. A failed ASSERT inside runUpdate returns
        // only to this point, so the limit does not leak into later tests.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
        EXPECT_EQ(recorder.others(), (std::vector<std::string>{c.error})) << c.what;
        EXPECT_EQ(manager->getResourceVersion(), "") << c.what;
        EXPECT_EQ(manager->getUpdateNums(), 1) << c.what;
    }
    EXPECT_EQ(readAll(store("small.txt")), "s") << "entries before the failing one stay";
    // Unlike a damaged archive, which is removed under the same code 3, this one is sound and only
    // the space was lacking.
    EXPECT_TRUE(fs::exists(store("1.0.2.zip"))) << "the archive stays for the next attempt";
}

TEST_F(AssetsManagerTest, UpdateWithNothingPendingReportsSuccessAtOnce) {
    runUpdate();
    // An empty list is no error, and no version is recorded for it.
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"success"}));
    EXPECT_EQ(manager->getResourceVersion(), "");
}

TEST_F(AssetsManagerTest, CheckUpdateIsRefusedWhileAnUpdateRuns) {
    serveZip("1.0.1", {{"a.txt", "a"}});
    serveVersions({entry("1.0.1")});
    ASSERT_TRUE(manager->checkUpdate());
    // Holds the archive back for a second and a half, so that the thread is sure to be busy when
    // checkUpdate is called.
    httpGet(url("_dev/fault?path=/1.0.1.zip&delay=1500"));
    manager->update();
    EXPECT_FALSE(manager->checkUpdate()) << "the thread owns the pending list";
    EXPECT_EQ(manager->getUpdateNums(), 1) << "nothing appended";
    // Calls update() again while the first thread still runs; the single success below shows that
    // this starts no second installation.
    runUpdate();
    EXPECT_EQ(recorder.others(), (std::vector<std::string>{"success"}));
}

TEST_F(AssetsManagerTest, AManagerDeletedDuringItsUpdateStopsSafely) {
    serveZip("1.0.1", {{"big.bin", noise(8 * 1024 * 1024, 5)}}, 0);
    serveVersions({entry("1.0.1")});
    for (int round = 0; round < 3; ++round) {
        AssetsManager* doomed = new AssetsManager();
        doomed->setDelegate(&recorder);
        doomed->setStoragePath(store().c_str());
        doomed->setVersionFileUrl(url("version.json").c_str());
        ASSERT_TRUE(doomed->checkUpdate());
        doomed->update();
        // The rounds wait 0, 20 and 40 ms, so the deletion meets the thread at different stages,
        // from just started to some way into the transfer.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * round));
        // Read from the main thread while the update thread is working, so the value may change
        // between the two calls.
        EXPECT_TRUE(doomed->getDownPercent() >= 0 && doomed->getDownPercent() <= 100);
        (void)doomed->getDownloadSpeed();
        delete doomed;
        // The helper is off the scheduler: a frame after the deletion touches nothing freed.
        CCDirector::sharedDirector()->getScheduler()->update(1.0f / 60);
    }
    // A version here would mean that an interrupted round had been recorded as installed, and
    // later checks would skip that entry.
    EXPECT_EQ(CCUserDefault::sharedUserDefault()->getStringForKey("current-version-code"), "");
}

TEST_F(AssetsManagerTest, UpdatesBuiltByTheDevServerCommandInstallInVersionOrder) {
    fs::path source = root / "source";
    // As text 1.0.10 sorts before 1.0.9, and it is also created first. Ordered by name or by
    // creation, the update would end at 1.0.9.
    fs::create_directories(source / "1.0.10/scripts");
    fs::create_directories(source / "1.0.9/Text");
    writeAll((source / "1.0.10/scripts/probe.lua").string(), "return 10");
    writeAll((source / "1.0.9/Text/Localized_zh.zh").string(), "\"k\" = \"v\";\n");
    writeAll((source / "1.0.9/scripts.txt").string(), "nine");
    std::string command = std::string(BM_BINARY_DIR) +
                          "/bin/brightmoor-devserver --build-updates '" + source.string() + "' '" +
                          (root / "serve/update").string() + "' " + url("update") +
                          " 1.0.0 > /dev/null";
    ASSERT_EQ(system(command.c_str()), 0);
    manager->setVersionFileUrl(url("update/version.json").c_str());
    ASSERT_TRUE(manager->checkUpdate());
    EXPECT_EQ(manager->getUpdateNums(), 2);
    runUpdate();
    EXPECT_EQ(recorder.others(), (std::vector<std::string>{"success"}));
    EXPECT_EQ(manager->getResourceVersion(), "1.0.10") << "1.0.9 first, 1.0.10 last";
    EXPECT_EQ(readAll(store("scripts/probe.lua")), "return 10");
    EXPECT_EQ(readAll(store("Text/Localized_zh.zh")), "\"k\" = \"v\";\n");
    // Stands beside the scripts folder of the other version, a name that begins alike but must
    // stay a separate file.
    EXPECT_EQ(readAll(store("scripts.txt")), "nine");
}

}  // namespace
