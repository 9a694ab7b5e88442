// FileTools and CCResourceFileData against real directories under a private caches directory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CCCommon.h"
#include "FileTools.h"
#include "TestCaches.h"
#include "TestEnv.h"

namespace fs = std::filesystem;

namespace {

// Each test works in a cache folder named after itself, under the program's caches directory.

class FileToolsTest : public ::testing::Test {
protected:
    // The paths come from the running test's own name, so tests sharing one process root never
    // meet in a folder. The environment variable is set before a test body constructs its
    // FileTools, because the constructor already makes the storage directory it finds there. The
    // cache folder itself is not made here; setDirName or createDir does that in the tests.
    void SetUp() override {
        m_root = testProcessRoot();
        m_caches = m_root + "/caches";
        m_name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_cache = m_caches + "/" + m_name;
        m_outside = m_root + "/outside_" + m_name;
        setTestFolderEnv("XDG_CACHE_HOME", m_caches);
        // The sink captures this and appends to m_log, so it must be gone before the fixture is
        // destroyed.
        cocos2d::CCLogSetSink([this](const std::string& line) { m_log.push_back(line); });
    }
    // The error_code overloads matter because many tests never create m_outside; a missing folder
    // must not throw. remove_all deletes symbolic links themselves and does not follow them, so
    // the link tests can be cleaned in either order.
    void TearDown() override {
        cocos2d::CCLogSetSink(nullptr);
        std::error_code ec;
        fs::remove_all(m_cache, ec);
        fs::remove_all(m_outside, ec);
    }
    // Matches a substring in any line gathered since m_log was last cleared. Tests with several
    // steps clear m_log before each one, otherwise an earlier refusal would satisfy a later
    // expectation.
    bool logged(const std::string& part) const {
        for (const auto& l : m_log) {
            if (l.find(part) != std::string::npos)
                return true;
        }
        return false;
    }
    // The temporary stream closes at the end of the statement, so the text is on disk for the next
    // line. It creates no parent folders and reports no failure, so the folder has to exist first.
    static void writeText(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string m_root;
    std::string m_caches;
    std::string m_name;     // this test's cache folder name
    std::string m_cache;    // m_caches + "/" + m_name
    // SetUp does not create it, so its absence can prove that a refused call made nothing. Seen
    // from the caches directory it is "../outside_" plus the test name.
    std::string m_outside;  // a folder beside the caches directory
    std::vector<std::string> m_log;
};

TEST_F(FileToolsTest, StorageDirComesFromXdgCacheHomeElseHomeCache) {
    std::error_code ec;
    fs::remove_all(m_caches, ec);  // a missing storage directory is made by the constructor
    FileTools tools;
    EXPECT_EQ(tools.getStorageDir(), m_caches);
    EXPECT_TRUE(fs::is_directory(m_caches)) << "construction creates the storage directory";

    // Looked up again at every call; a relative XDG value is ignored.
    const char* savedHome = getenv("HOME");
    // Copied into a string because the pointer from getenv may not survive the setenv calls below.
    std::string saved = savedHome ? savedHome : "";
    std::string home = m_outside + "/home";
    setTestFolderEnv("HOME", home);
    setenv("XDG_CACHE_HOME", "relative/dir", 1);
    EXPECT_EQ(tools.getStorageDir(), home + "/.cache");
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(tools.getStorageDir(), home + "/.cache");
    // All trailing slashes are dropped, so "/caches///" is reported as "/caches". This also puts
    // the variable back to the private directory after the unset above.
    setTestFolderEnv("XDG_CACHE_HOME", m_caches + "///");
    EXPECT_EQ(tools.getStorageDir(), m_caches);
    // The environment belongs to the whole process, so a changed HOME would reach the tests that
    // follow.
    setenv("HOME", saved.c_str(), 1);
}

TEST_F(FileToolsTest, DownloadDirAndCachedFileNames) {
    FileTools tools;
    // The bare storage directory ends in "/", while a named folder below does not. Code joining
    // file names to the result adds its own "/" once a name is set.
    EXPECT_EQ(tools.getDownloadDir(), m_caches + "/") << "no directory name yet";

    tools.setDirName(m_name.c_str());
    EXPECT_EQ(tools.getDownloadDir(), m_cache);
    EXPECT_TRUE(fs::is_directory(m_cache));

    EXPECT_FALSE(tools.isFileExistInCache("a.png"));
    writeText(m_cache + "/a.png", "png");
    EXPECT_TRUE(tools.isFileExistInCache("a.png"));
    // An empty name would otherwise stand for the cache folder itself, which does exist.
    EXPECT_FALSE(tools.isFileExistInCache(""));
    EXPECT_FALSE(tools.isFileExistInCache(nullptr));

    if (getuid() != 0) {  // root reads everything
        // Mode 0 leaves the file in its folder but unreadable, which separates "readable" from
        // "present". TearDown can still delete it, since deletion depends on the permissions of
        // the folder.
        chmod((m_cache + "/a.png").c_str(), 0);
        EXPECT_FALSE(tools.isFileExistInCache("a.png")) << "exists but is not readable";
    }
}

TEST_F(FileToolsTest, CreateDirIsRelativeToStorageAndReportsCreation) {
    FileTools tools;
    // The test's name is part of the path because createDir starts at the storage directory, not
    // at the download directory; no setDirName call is needed here.
    std::string nested = m_name + "/x/y/z";
    EXPECT_TRUE(tools.createDir(nested.c_str()));
    EXPECT_TRUE(fs::is_directory(m_cache + "/x/y/z"));
    // A witness file: if a repeated createDir replaced the folder, this would be lost.
    writeText(m_cache + "/x/y/z/keep.txt", "kept");

    EXPECT_FALSE(tools.createDir(nested.c_str())) << "already there";
    EXPECT_FALSE(tools.createDir(m_name.c_str())) << "already there";
    EXPECT_TRUE(fs::exists(m_cache + "/x/y/z/keep.txt")) << "nothing changed";

    writeText(m_cache + "/plainfile", "f");
    EXPECT_FALSE(tools.createDir((m_name + "/plainfile").c_str()))
        << "a file in the way counts as existing";
}

TEST_F(FileToolsTest, SharedInstanceIsOneObject) {
    FileTools* a = FileTools::sharedFileTools();
    EXPECT_EQ(a, FileTools::sharedFileTools());
    a->projectName = "brightmoor";
    EXPECT_EQ(FileTools::sharedFileTools()->projectName, "brightmoor");
    // A separately constructed object starts with an empty projectName, so the value belongs to
    // each object and is not static.
    FileTools other;
    EXPECT_EQ(other.projectName, "");
}

TEST_F(FileToolsTest, BundlePathIsWhatTheShellSet) {
    FileTools tools;
    // The bundle path is static and outlives the test, so the old value is kept and put back at
    // the end.
    std::string before = tools.getBuddle();
    FileTools::setBundlePath("/opt/game/");
    EXPECT_EQ(tools.getBuddle(), "/opt/game");
    FileTools::setBundlePath("/srv/bundle");
    EXPECT_EQ(tools.getBuddle(), "/srv/bundle");
    FileTools::setBundlePath(before);
}

// Names that would reach outside the cache are refused with a log line, and nothing is touched.
TEST_F(FileToolsTest, ParentReferencesAreRefused) {
    FileTools tools;
    tools.setDirName(m_name.c_str());
    // The file really exists one level above the cache folder, so a false result below comes from
    // the refusal and not from a missing file.
    writeText(m_caches + "/secret.txt", "s");

    // "a/../../secret.txt" climbs one level net, while "sub/.." would end at the cache folder
    // itself and is refused all the same: the rule looks at the ".." component, not at where the
    // path ends.
    const char* names[] = {"../secret.txt", "a/../../secret.txt", "..", "sub/.."};
    for (const char* name : names) {
        m_log.clear();
        EXPECT_FALSE(tools.isFileExistInCache(name)) << name;
        EXPECT_TRUE(logged("refused")) << name;
    }

    m_log.clear();
    std::string out = "../outside_" + m_name;
    EXPECT_FALSE(tools.createDir(out.c_str()));
    EXPECT_FALSE(fs::exists(m_outside));
    EXPECT_TRUE(logged("refused"));

    m_log.clear();
    tools.setDirName(out.c_str());
    EXPECT_EQ(tools.getDownloadDir(), m_cache) << "the old name stays";
    EXPECT_FALSE(fs::exists(m_outside));
    EXPECT_TRUE(logged("refused"));

    // A ".." inside a longer part is an ordinary name.
    EXPECT_TRUE(tools.createDir((m_name + "/a..b").c_str()));
    // This file lies in the shared caches directory, which TearDown does not clean.
    fs::remove(m_caches + "/secret.txt");
}

TEST_F(FileToolsTest, SymlinkLeadingOutIsRefused) {
    // The shared instance is needed because CCResourceFileData takes no FileTools; its files land
    // in the folder set here.
    FileTools::sharedFileTools()->setDirName(m_name.c_str());
    FileTools& tools = *FileTools::sharedFileTools();
    fs::create_directories(m_outside);
    writeText(m_outside + "/loot.bin", "x");
    fs::create_directory_symlink(m_outside, m_cache + "/link");
    // A link that stays inside is fine.
    fs::create_directories(m_cache + "/real");
    writeText(m_cache + "/real/ok.bin", "ok");
    fs::create_directory_symlink(m_cache + "/real", m_cache + "/alias");

    EXPECT_FALSE(tools.isFileExistInCache("link/loot.bin"));
    EXPECT_TRUE(logged("refused"));
    EXPECT_TRUE(tools.isFileExistInCache("alias/ok.bin"));

    m_log.clear();
    EXPECT_FALSE(tools.createDir((m_name + "/link/new").c_str()));
    EXPECT_FALSE(fs::exists(m_outside + "/new"));
    EXPECT_TRUE(logged("refused"));

    CCResourceFileData viaDirLink("/link/dropped.bin", "abc", 3);
    EXPECT_FALSE(viaDirLink.writeFile());
    EXPECT_FALSE(fs::exists(m_outside + "/dropped.bin"));

    // loot.bin holds one byte. Since writing appends, following this link would make it four bytes
    // long, which the size check below would catch.
    fs::create_symlink(m_outside + "/loot.bin", m_cache + "/file-link.bin");
    CCResourceFileData viaFileLink("/file-link.bin", "abc", 3);
    EXPECT_FALSE(viaFileLink.writeFile());
    EXPECT_EQ(fs::file_size(m_outside + "/loot.bin"), 1u);

    CCResourceFileData viaInsideLink("/alias/more.bin", "abc", 3);
    EXPECT_TRUE(viaInsideLink.writeFile());
    EXPECT_EQ(fs::file_size(m_cache + "/real/more.bin"), 3u);
}

// A link whose target does not exist yet resolves like a plain name; opening it would create
// the target wherever it points.
TEST_F(FileToolsTest, DanglingLinkLeadingOutIsNotFollowed) {
    FileTools::sharedFileTools()->setDirName(m_name.c_str());
    fs::create_directories(m_outside);
    fs::create_symlink(m_outside + "/planted.bin", m_cache + "/dangling.bin");
    CCResourceFileData data("/dangling.bin", "abc", 3);
    EXPECT_FALSE(data.writeFile());
    EXPECT_FALSE(fs::exists(m_outside + "/planted.bin"));
    EXPECT_TRUE(logged("refused"));
    EXPECT_FALSE(FileTools::sharedFileTools()->isFileExistInCache("dangling.bin"));
}

// A directory name the file system cannot make keeps the download cache where it was.
TEST_F(FileToolsTest, DirNameThatCannotBeMadeKeepsTheOldFolder) {
    FileTools tools;
    tools.setDirName(m_name.c_str());
    m_log.clear();
    // A single name of 300 bytes is over the 255 that common Linux file systems allow, so creating
    // the folder fails.
    std::string tooLong(300, 'n');
    tools.setDirName(tooLong.c_str());
    EXPECT_EQ(tools.getDownloadDir(), m_cache);
    EXPECT_TRUE(logged("cannot use directory name"));

    writeText(m_cache + "/blocker", "a file where the folder would go");
    m_log.clear();
    tools.setDirName((m_name + "/blocker").c_str());
    EXPECT_EQ(tools.getDownloadDir(), m_cache);
    EXPECT_TRUE(logged("cannot use directory name"));
}

TEST_F(FileToolsTest, WriteFileAppends) {
    FileTools::sharedFileTools()->setDirName(m_name.c_str());
    // The length decides, not the literal: only "abc" of the seven characters is taken.
    CCResourceFileData data("/x.bin", "abc\0def", 3);
    EXPECT_EQ(data.getLength(), 3u);
    EXPECT_TRUE(data.writeFile());
    EXPECT_TRUE(data.writeFile());
    std::string path = m_cache + "/x.bin";
    ASSERT_TRUE(fs::exists(path));
    // Two writes of 3 bytes give 6; a write that truncated the file would leave 3.
    ASSERT_EQ(fs::file_size(path), 6u);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "abcabc");

    // Embedded NUL bytes are data too.
    CCResourceFileData binary("/b.bin", "a\0b", 3);
    EXPECT_TRUE(binary.writeFile());
    EXPECT_EQ(fs::file_size(m_cache + "/b.bin"), 3u);
}

TEST_F(FileToolsTest, WriteFileWithoutBytesOrTargetFails) {
    FileTools::sharedFileTools()->setDirName(m_name.c_str());
    struct Case {
        const char* name;
        const char* data;
        unsigned int length;
        const char* logPart;
    } cases[] = {
        {"/empty.bin", "abc", 0, "file /empty.bin has none buffer"},
        {"/null.bin", nullptr, 5, "file /null.bin has none buffer"},
        {"/missing/dir/f.bin", "abc", 3, "Write file "},  // the folder is not made for it
        {"/../escape.bin", "abc", 3, "refused"},
        {"sibling.bin", "abc", 3, "refused"},  // no "/": would land beside the cache folder
    };
    for (const Case& c : cases) {
        m_log.clear();
        CCResourceFileData data(c.name, c.data, c.length);
        EXPECT_FALSE(data.writeFile()) << c.name;
        EXPECT_TRUE(logged(c.logPart)) << c.name;
    }
    EXPECT_FALSE(fs::exists(m_caches + "/escape.bin"));
    // The missing "/" is intended: this is the path that plain joining of folder and name would
    // produce.
    EXPECT_FALSE(fs::exists(m_cache + "sibling.bin"));
}

// The scripts' constructor gets the data string with its real length: a length beyond the
// string is cut to the string, zero bytes included.
TEST_F(FileToolsTest, ScriptConstructorCopiesNoMoreThanTheString) {
    FileTools::sharedFileTools()->setDirName(m_name.c_str());
    // The array has six bytes with its terminator; the 5 passed below is the string's real length.
    const char data[] = "ab\0cd";
    // The last argument is the requested length and the smaller one wins: 5 and 4096 give 5, 5 and
    // 3 give 3, 0 and 10 give 0.
    CCResourceFileData tooLong("/s.bin", data, 5, 4096);
    EXPECT_EQ(tooLong.getLength(), 5u) << "embedded NUL kept, nothing past the end";
    CCResourceFileData shorter("/s.bin", data, 5, 3);
    EXPECT_EQ(shorter.getLength(), 3u);
    CCResourceFileData none("/s.bin", nullptr, 0, 10);
    EXPECT_EQ(none.getLength(), 0u);
    EXPECT_FALSE(none.writeFile());
    EXPECT_TRUE(tooLong.writeFile());
    // Because writes append, exactly 5 also shows that the failed write of the empty object left
    // nothing behind.
    EXPECT_EQ(fs::file_size(m_cache + "/s.bin"), 5u);
}

}  // namespace
