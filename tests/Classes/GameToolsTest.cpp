// CCGameTools' local side (save paths, availability, archives) and the zip helper, on real
// files under a private caches directory; the push registration against the dev server.
#include <gtest/gtest.h>

#include <curl/curl.h>
#include <sys/stat.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BrightmoorConfig.h"
#include "CCCommon.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCGameTools.h"
#include "CCScheduler.h"
#include "DevServerProcess.h"
#include "FileTools.h"
#include "GameUtils.h"
#include "HttpClient.h"
#include "TestCaches.h"
#include "ZipArchive.h"

namespace fs = std::filesystem;

namespace {

// A file that is missing or cannot be opened reads as an empty string, so a comparison with real
// content fails instead of throwing.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A name ending in "/" with empty data stands for a folder entry.
struct Entry {
    std::string name;
    std::string data;
    bool link = false;  // stored as a Unix symbolic link whose target is `data`
};

// The ASSERT macros return from this helper only, and only because it returns void; the calling
// test goes on after a failure here. An existing file at the path is replaced, not extended.
void writeZip(const std::string& path, const std::vector<Entry>& entries) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const Entry& e : entries) {
        zip_fileinfo info = {};
        if (e.link)
            info.external_fa = static_cast<uLong>(S_IFLNK | 0777) << 16;
        // Two settings work together for links. The "made by" value 3 << 8 marks the entry as
        // written on Unix, and only then do the upper 16 bits of external_fa count as a Unix mode,
        // here link type with 0777. The negative window bits give raw deflate data without a zlib
        // header, as the zip format requires.
        ASSERT_EQ(
            zipOpenNewFileInZip4(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                 Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                 Z_DEFAULT_STRATEGY, nullptr, 0, 3 << 8 /* made on Unix */, 0),
            ZIP_OK);
        zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the central directory; without it the file could not be read as an archive.
    zipClose(zip, nullptr);
}

class GameToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the first use of the shared FileTools, which keeps the storage
        // directory it finds first.
        m_caches = useTestCaches();
        m_name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        FileTools::sharedFileTools()->setDirName(m_name.c_str());
        // Read after setDirName, since without a name the result would be the storage directory
        // that all tests share.
        m_dir = FileTools::sharedFileTools()->getDownloadDir();
        m_outside = testProcessRoot() + "/outside_" + m_name;
        fs::create_directories(m_outside);
        // Reference counted and owned by the fixture; the release in TearDown balances this new.
        m_tools = new CCGameTools();
        m_tools->setRootUrl("http://res.example/game/");
        cocos2d::CCLogSetSink([this](const std::string& line) { m_log.push_back(line); });
    }
    void TearDown() override {
        // Cleared before the release, so a line logged during destruction no longer reaches this
        // fixture.
        cocos2d::CCLogSetSink(nullptr);
        m_tools->release();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
        fs::remove_all(m_outside, ec);
    }
    bool logged(const std::string& part) const {
        for (const auto& l : m_log)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::string m_caches, m_name, m_dir, m_outside;
    CCGameTools* m_tools = nullptr;
    std::vector<std::string> m_log;
};

TEST_F(GameToolsTest, SavePathsOfNamesAndUrls) {
    // The hint is the second argument of getSavePath. Its folder is used only if the name has none
    // and the hint has one: "fire.plist" with "fx/fire.zip" gives "fx/fire.plist", without the
    // download directory in front, while "sub/fire.plist" keeps its own folder and goes below
    // m_dir.
    struct Case {
        const char* name;
        const char* hint;
        std::string expected;
    } cases[] = {
        {"", "", m_dir},
        {"http://res.example/game/img/a.png", "", m_dir + "/img/a.png"},  // below the root URL
        {"http://other.host/x/b.png", "", m_dir + "/b.png"},              // elsewhere: last part
        {"https://cdn.example/y/c.png", "", m_dir + "/c.png"},
        {"img/d.png", "", m_dir + "/img/d.png"},
        {"fire.plist", "fx/fire.zip", "fx/fire.plist"},  // next to the hinted archive
        {"sub/fire.plist", "fx/fire.zip", m_dir + "/sub/fire.plist"},
        {"fire.plist", "nofolder", m_dir + "/fire.plist"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_tools->getSavePath(c.name, c.hint), c.expected) << c.name << " / " << c.hint;

    // A name the search paths resolve is used where it is.
    cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
    std::ofstream(m_outside + "/bundled_" + m_name + ".png") << "png";
    // The file utilities are shared by the whole program, so the path is removed again after the
    // check; left in place, it could resolve names in later tests.
    files->addSearchPath((m_outside + "/").c_str());
    EXPECT_EQ(m_tools->getSavePath(("bundled_" + m_name + ".png").c_str()),
              m_outside + "/bundled_" + m_name + ".png");
    files->removeSearchPath((m_outside + "/").c_str());

    // The root URL keeps a trailing "/"; an https root works the same way.
    m_tools->setRootUrl("https://cdn.example/res");
    EXPECT_EQ(m_tools->getRootUrl(), "https://cdn.example/res/");
    EXPECT_EQ(m_tools->getSavePath("https://cdn.example/res/i/e.png"), m_dir + "/i/e.png");
    // Without a root URL a URL is not "below" it.
    m_tools->setRootUrl("");
    // No "/" is added to an empty root. An empty prefix would match every URL, so it has to be
    // treated as no root: "p/" is dropped below and only "q.png" remains.
    EXPECT_EQ(m_tools->getRootUrl(), "");
    EXPECT_EQ(m_tools->getSavePath("http://h.example/p/q.png"), m_dir + "/q.png");
}

TEST_F(GameToolsTest, IsExistLooksInTheCacheAndMakesTheFolder) {
    // An empty name has nothing to fetch, so it counts as available.
    EXPECT_TRUE(m_tools->isExist(""));
    EXPECT_FALSE(m_tools->isExist("icons/sword.png"));
    EXPECT_TRUE(fs::is_directory(m_dir + "/icons")) << "the folder is made for the download";
    // Relies on the "icons" folder made by the failed lookup above, because a stream does not
    // create folders.
    std::ofstream(m_dir + "/icons/sword.png") << "png";
    EXPECT_TRUE(m_tools->isExist("icons/sword.png"));
    cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
    std::ofstream(m_outside + "/bundled.png") << "png";
    files->addSearchPath((m_outside + "/").c_str());
    EXPECT_TRUE(m_tools->isExist("bundled.png")) << "found through the search paths";
    files->removeSearchPath((m_outside + "/").c_str());

    // A URL counts as there when the cache holds its last component.
    EXPECT_FALSE(m_tools->isExist("http://other.host/a/shield.png"));
    // Only the last component is compared, so neither the host nor the "a/" folder of the URL
    // appears in this path.
    std::ofstream(m_dir + "/shield.png") << "png";
    EXPECT_TRUE(m_tools->isExist("http://other.host/a/shield.png"));
}

TEST_F(GameToolsTest, CachedArchivesAreUnpackedNextToThemselves) {
    fs::create_directories(m_dir + "/ms");
    writeZip(m_dir + "/ms/ms1001.zip",
             {{"ms1001_0.plist", "plist"}, {"ms1001_0.png", "png"}, {"folder/", ""}});
    // Placed before the lookup so that one of the archive's two files is already there when
    // unpacking starts.
    std::ofstream(m_dir + "/ms/ms1001_0.png") << "kept";
    // The query has a side effect: finding a cached archive also unpacks it into its own folder.
    // The next checks read the files this call wrote.
    EXPECT_TRUE(m_tools->isExist("ms/ms1001.zip"));
    EXPECT_EQ(readAll(m_dir + "/ms/ms1001_0.plist"), "plist");
    EXPECT_EQ(readAll(m_dir + "/ms/ms1001_0.png"), "kept") << "an existing entry is skipped";
    EXPECT_FALSE(fs::exists(m_dir + "/ms/folder")) << "no folders are made";

    // The variant used after a download overwrites.
    EXPECT_TRUE(ZipArchive::unpack(m_dir + "/ms/ms1001.zip", m_dir + "/ms", m_dir, true));
    EXPECT_EQ(readAll(m_dir + "/ms/ms1001_0.png"), "png");

    std::vector<std::string> names;
    EXPECT_TRUE(ZipArchive::listEntries(m_dir + "/ms/ms1001.zip", &names));
    // Entries are listed in archive order, including the folder entry that unpacking skips.
    EXPECT_EQ(names, (std::vector<std::string>{"ms1001_0.plist", "ms1001_0.png", "folder/"}));
    std::ofstream(m_dir + "/broken.zip") << "not a zip";
    EXPECT_FALSE(ZipArchive::listEntries(m_dir + "/broken.zip", &names));
    // Being present is not enough for an archive: the file exists, but as it cannot be read as a
    // zip it counts as unavailable.
    EXPECT_FALSE(m_tools->isExist("broken.zip"));
}

// Entries that would land outside the download directory are refused, with a log line and no
// file; the unpacking stops there.
TEST_F(GameToolsTest, ArchiveEntriesLeadingOutAreRefused) {
    // Makes "out/through-link.txt" look like a path inside the download directory although it
    // leads to m_outside, so checking the text of a name would not be enough.
    fs::create_symlink(m_outside, m_dir + "/out");
    // outsideFile is where the bad entry would appear if it were written. The last case stays
    // inside m_dir by name; there the stored link itself must not be created.
    struct Case {
        Entry bad;
        std::string outsideFile;
    } cases[] = {
        {{"../escape.txt", "x"}, testProcessRoot() + "/caches/escape.txt"},
        {{"a/../../escape.txt", "x"}, testProcessRoot() + "/caches/escape.txt"},
        {{m_outside + "/absolute.txt", "x"}, m_outside + "/absolute.txt"},
        {{"out/through-link.txt", "x"}, m_outside + "/through-link.txt"},
        {{"link", m_outside, true}, m_dir + "/link"},
    };
    for (const Case& c : cases) {
        m_log.clear();
        std::string zip = m_dir + "/bad.zip";
        // Each round needs a fresh archive with only its own bad entry.
        fs::remove(zip);
        writeZip(zip, {{"good.txt", "ok"}, c.bad, {"after.txt", "late"}});
        EXPECT_FALSE(ZipArchive::unpack(zip, m_dir, m_dir, true)) << c.bad.name;
        // symlink_status looks at the path itself and not at a link's target, so even a link
        // pointing nowhere would be noticed.
        EXPECT_FALSE(fs::exists(fs::symlink_status(c.outsideFile))) << c.bad.name;
        EXPECT_TRUE(logged("refused")) << c.bad.name;
        // Nothing is rolled back: the entry before the bad one stays on disk, the one after it is
        // never reached.
        EXPECT_EQ(readAll(m_dir + "/good.txt"), "ok");
        EXPECT_FALSE(fs::exists(m_dir + "/after.txt"));
    }
    // Covers file names the table did not foresee: after all rounds the outside folder holds
    // nothing at all.
    EXPECT_TRUE(fs::is_empty(m_outside));
    EXPECT_FALSE(ZipArchive::unpack(m_dir + "/bad.zip", m_outside, m_dir, true))
        << "a target folder outside the root";
}

// The batch list: available files are not queued; an empty batch completes at once (without a
// script engine nothing is called, and nothing is scheduled).
TEST_F(GameToolsTest, BatchListQueuesOnlyMissingFiles) {
    std::ofstream(m_dir + "/here.png") << "png";
    m_tools->addDownloadFile("here.png");
    EXPECT_FALSE(m_tools->isNeedDownload());
    m_tools->addDownloadFile("missing.png");
    EXPECT_TRUE(m_tools->isNeedDownload());
}

// The push registration's exact request, against the dev server.
TEST(PushRegistrationTest, OneGetOfTheExactPath) {
    // Compares the whole string, so the order of the path parts and the closing "/" are fixed too.
    EXPECT_EQ(GameUtils::pushRegistrationUrl("0a1b2c3d4e5f6071"),
              std::string(BM_PUSH_BASE_URL) + "/Push/setDeviceCode/platform/2/device_code/" +
                  "0a1b2c3d4e5f6071/");
    EXPECT_EQ(GameUtils::getInstance(), GameUtils::getInstance());

    DevServerProcess server(BM_BINARY_DIR);
    ASSERT_GT(server.httpPort(), 0);
    GameUtils::sendDeviceCode(server.httpBase(), "0a1b2c3d4e5f6071");
    std::vector<std::string> log;
    // Installed after the first, valid call, so the one expected line can only come from the
    // second. The lambda refers to the local vector and is removed before that goes out of scope.
    cocos2d::CCLogSetSink([&log](const std::string& line) { log.push_back(line); });
    GameUtils::sendDeviceCode(server.httpBase(), "0a1b/../x");  // not a token: refused
    cocos2d::CCLogSetSink(nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("refused"), std::string::npos);

    // Frames until the one request has been dispatched.
    cocos2d::extension::CCHttpClient* client = cocos2d::extension::CCHttpClient::getInstance();
    // Waits at most 2000 times 5 ms, about ten seconds, and ends as soon as a response is ready.
    for (int i = 0; i < 2000 && client->readyResponseCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // No main loop runs here, so the scheduler is stepped by hand to hand the finished response
    // over.
    for (int i = 0; i < 3; ++i)
        cocos2d::CCDirector::sharedDirector()->getScheduler()->update(1.0f / 60);
    cocos2d::extension::CCHttpClient::destroyInstance();

    std::string shown;
    // Uses curl directly, so what the server received is read without the client under test.
    CURL* curl = curl_easy_init();
    std::string url = server.httpBase() + "/_dev/push";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // The unary plus turns the lambda into a plain function pointer, which the variadic
    // curl_easy_setopt needs. The callback must return the full byte count, as curl treats any
    // other number as an error and ends the transfer.
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* target) {
            static_cast<std::string*>(target)->append(data, size * count);
            return size * count;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &shown);
    EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
    curl_easy_cleanup(curl);
    // Exactly one line: the valid code arrived once and the refused one never reached the server.
    EXPECT_EQ(shown, "platform=2 device_code=0a1b2c3d4e5f6071\n");
}

}  // namespace
