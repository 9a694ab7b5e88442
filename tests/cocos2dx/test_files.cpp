// Search paths, property lists and user defaults, on real files in a temporary directory.
#include <gtest/gtest.h>

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <zip.h>

#include "cocos2d.h"
#include "TestEnv.h"

// Checks file lookup, property list parsing, the user defaults store and zip reading against files
// written for each test. A fresh temporary root stands in for the installed game: its bundle
// directory becomes the resource root, and the user defaults are pointed at a config directory
// inside it. Tests stand in for a restart by purging a shared instance and using it again, which
// forces the values through the disk. Failures mostly show as null or a default, so log lines are
// collected as well and can be searched.
USING_NS_CC;

namespace {

// mkdtemp() replaces the X characters in place, so the template has to be a writable array and not
// a string literal. Failure gives an empty string, which SetUp rejects; otherwise the result ends
// in "/", so callers can append names directly.
std::string makeTempDir() {
    char tmpl[] = "/tmp/cocos2dx-test-XXXXXX";
    char* d = mkdtemp(tmpl);
    return d ? std::string(d) + "/" : std::string();
}

// Creates the parent directories first, then overwrites the file. The path must contain a "/",
// since whatever stands before the last one is taken as the directory.
void writeFile(const std::string& path, const std::string& text) {
    std::string dir = path.substr(0, path.rfind('/'));
    std::string partial;
    // Stops at each "/" and at the end: for "/tmp/x/a.txt" it makes "/tmp", then "/tmp/x".
    // Starting at 1 skips the leading slash. The result of mkdir() is ignored because it also
    // fails for directories that already exist.
    for (size_t i = 1; i <= dir.size(); ++i) {
        if (i == dir.size() || dir[i] == '/')
            mkdir(dir.substr(0, i).c_str(), 0700);
    }
    std::ofstream(path, std::ios::binary) << text;
}

// A file that can't be opened reads as an empty string, so compare with known content rather than
// testing for emptiness.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Leaves out names that start with a dot, which covers "." and "..". The order is whatever
// readdir() gives, so callers with several files count or sort them. A missing directory gives an
// empty list.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        }
        closedir(d);
    }
    return names;
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = makeTempDir();
        // Stops the setup when there is no root, because the paths built from an empty one would
        // fall outside the temporary directory.
        ASSERT_FALSE(root.empty());
        // Clears search paths and resolutions an earlier test may have left in the shared
        // instance.
        CCFileUtils::purgeFileUtils();
        fu = CCFileUtils::sharedFileUtils();
        fu->setDefaultResourceRootPath(root + "bundle");
        // The sink captures this fixture, so TearDown must detach it before the fixture goes away.
        CCLogSetSink([this](const std::string& line) { log.push_back(line); });
    }
    void TearDown() override {
        CCLogSetSink(nullptr);
        CCFileUtils::purgeFileUtils();
        // Purging writes values that were not flushed, so it has to come before the path override
        // is cleared and before the directory is deleted. Otherwise test values could end up in
        // the real configuration directory.
        CCUserDefault::purgeSharedUserDefault();
        CCUserDefault::setPathForTesting("");
        CCPoolManager::sharedPoolManager()->pop();
        std::string cmd = "rm -rf '" + root + "'";
        if (system(cmd.c_str()) != 0)
            ADD_FAILURE() << cmd;
    }
    // Looks for a part of a line, so tests don't depend on the full wording of a message.
    bool logged(const std::string& part) {
        for (const std::string& l : log)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::string root;
    CCFileUtils* fu = nullptr;
    std::vector<std::string> log;
};

}  // namespace

// The same name is placed in several directories with different content, so the path that comes
// back shows which directory won. The bundle root is the first search path, and added paths follow
// in the order they were added.
TEST_F(FilesTest, SearchPathsResolveInOrderFirstMatchWins) {
    writeFile(root + "bundle/only_root.txt", "r");
    writeFile(root + "data/a.txt", "data");
    writeFile(root + "bundle/res/a.txt", "res");
    writeFile(root + "bundle/res/b.txt", "res-b");
    writeFile(root + "bundle/res/hd/b.txt", "res-hd-b");

    fu->addSearchPath((root + "data").c_str());
    fu->addSearchPath("res");  // relative: taken from the bundle root
    // This is a reference to the live list, not a snapshot. The new list further down is therefore
    // built as a copy before setSearchPaths() replaces the contents.
    const std::vector<std::string>& paths = fu->getSearchPaths();
    ASSERT_EQ(3u, paths.size());
    EXPECT_EQ(root + "bundle/", paths[0]);
    EXPECT_EQ(root + "data/", paths[1]);  // the trailing "/" is added
    EXPECT_EQ(root + "bundle/res/", paths[2]);

    EXPECT_EQ(root + "bundle/only_root.txt", fu->fullPathForFilename("only_root.txt"));
    // a.txt is in both data and bundle/res; data was added first, so it wins.
    EXPECT_EQ(root + "data/a.txt", fu->fullPathForFilename("a.txt"));
    EXPECT_EQ(root + "bundle/res/b.txt", fu->fullPathForFilename("b.txt"));
    // A name that isn't found comes back unchanged, so the result alone does not prove that the
    // file exists.
    EXPECT_EQ("missing.txt", fu->fullPathForFilename("missing.txt"));
    EXPECT_EQ("/abs/x.txt", fu->fullPathForFilename("/abs/x.txt"));

    fu->addSearchResolutionsOrder("hd");
    // Within one search path the added resolution directory goes ahead of the plain one. The same
    // name resolved to res/b.txt a moment ago, so an answer remembered from before the change must
    // not be reused.
    EXPECT_EQ(root + "bundle/res/hd/b.txt", fu->fullPathForFilename("b.txt"));

    // Putting a directory in front shadows the others.
    std::vector<std::string> front = {root + "bundle/res"};
    front.insert(front.end(), paths.begin(), paths.end());
    fu->setSearchPaths(front);
    EXPECT_EQ(root + "bundle/res/a.txt", fu->fullPathForFilename("a.txt"));

    EXPECT_TRUE(fu->isFileExist("only_root.txt"));  // relative: inside the bundle
    // The existence check does not go through the search paths: a.txt is in data and in
    // bundle/res, but not directly in the bundle root.
    EXPECT_FALSE(fu->isFileExist("a.txt"));
    EXPECT_TRUE(fu->isFileExist(root + "data/a.txt"));
    // Takes the directory of the second path and puts the first name into it, the way a sheet
    // names an image lying beside it.
    EXPECT_STREQ("/x/y/z.png", fu->fullPathFromRelativeFile("z.png", "/x/y/sheet.plist"));

    unsigned long size = 0;
    unsigned char* data = fu->getFileData("a.txt", "rb", &size);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(3u, size);
    // The buffer holds one zero byte beyond the reported size, so text can be used as a C string.
    // The size does not count it, and the caller releases the buffer with free().
    EXPECT_EQ(0, data[size]);
    free(data);
    EXPECT_EQ(nullptr, fu->getFileData("missing.txt", "rb", &size));
    EXPECT_EQ(0u, size);
    // On Linux a directory can be opened for reading and only the read itself fails, so a
    // successful open is not enough to go by.
    EXPECT_EQ(nullptr, fu->getFileData((root + "data").c_str(), "rb", &size));  // a directory

    // A name no search path holds is not looked for in the working directory.
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
    writeFile(root + "elsewhere/stray.txt", "stray");
    ASSERT_EQ(0, chdir((root + "elsewhere").c_str()));
    data = fu->getFileData("stray.txt", "rb", &size);
    // The working directory is restored before the result is checked. The process must not be left
    // inside a directory that TearDown deletes.
    EXPECT_EQ(0, chdir(cwd));
    EXPECT_EQ(nullptr, data);
    free(data);
}

// The scripts can purge the shared file utilities while they, or native code, still hold them:
// the instance goes back to its defaults and stays usable.
TEST_F(FilesTest, PurgeResetsTheSharedInstanceInPlace) {
    writeFile(root + "data/kept.txt", "k");
    fu->addSearchPath((root + "data").c_str());
    fu->addSearchResolutionsOrder("hd");
    // Resolving the name once before the purge makes the last check of this test meaningful: a
    // remembered path would still give the old answer there.
    EXPECT_EQ(root + "data/kept.txt", fu->fullPathForFilename("kept.txt"));
    CCFileUtils* held = fu;
    CCFileUtils::purgeFileUtils();
    EXPECT_EQ(held, CCFileUtils::sharedFileUtils());
    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
    // After a purge the resource root is the working directory, not the bundle set by the fixture.
    // The single empty resolution entry stands for the plain directory.
    std::string defaultRoot = std::string(cwd) + "/";
    EXPECT_EQ(std::vector<std::string>{defaultRoot}, held->getSearchPaths());
    EXPECT_EQ(std::vector<std::string>{""}, held->getSearchResolutionsOrder());
    EXPECT_EQ("kept.txt", held->fullPathForFilename("kept.txt"));
}

// Reads one list holding each kind of value, then writes it out and reads it back. Numbers,
// booleans and dates are reached as CCString and converted on access, which explains the casts
// below.
TEST_F(FilesTest, PropertyListsNestedValuesAndRoundTrip) {
    writeFile(root + "bundle/sheet.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>frames</key>
  <dict>
    <key>b.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string><key>rotated</key><false/></dict>
    <key>a.png</key><dict><key>frame</key><string>{{8,0},{8,8}}</string><key>rotated</key><true/></dict>
  </dict>
  <key>list</key>
  <array><integer>3</integer><real>2.5</real><string>x</string><array/></array>
  <key>metadata</key>
  <dict><key>format</key><integer>2</integer><key>when</key><date>2020-01-01T00:00:00Z</date></dict>
</dict>
</plist>)");
    CCDictionary* d = CCDictionary::createWithContentsOfFile("sheet.plist");
    ASSERT_NE(nullptr, d);
    CCDictionary* frames = static_cast<CCDictionary*>(d->objectForKey("frames"));
    ASSERT_NE(nullptr, frames);
    CCArray* names = frames->allKeys();
    // b.png comes before a.png in the file, so this holds only if the keys keep document order
    // instead of being sorted.
    EXPECT_STREQ("b.png", static_cast<CCString*>(names->objectAtIndex(0))->getCString());
    CCDictionary* a = static_cast<CCDictionary*>(frames->objectForKey("a.png"));
    EXPECT_TRUE(a->valueForKey("rotated")->boolValue());
    EXPECT_FALSE(static_cast<CCDictionary*>(frames->objectForKey("b.png"))
                     ->valueForKey("rotated")
                     ->boolValue());
    // The text {{8,0},{8,8}} is origin (8, 0) followed by size (8, 8).
    CCRect r = CCRectFromString(a->valueForKey("frame")->getCString());
    EXPECT_FLOAT_EQ(8, r.origin.x);
    EXPECT_FLOAT_EQ(8, r.size.height);
    CCArray* list = static_cast<CCArray*>(d->objectForKey("list"));
    ASSERT_EQ(4u, list->count());
    EXPECT_EQ(3, static_cast<CCString*>(list->objectAtIndex(0))->intValue());
    EXPECT_DOUBLE_EQ(2.5, static_cast<CCString*>(list->objectAtIndex(1))->doubleValue());
    // An empty array element must give an empty CCArray, not null and not a missing entry; the
    // count of 4 above depends on it too.
    EXPECT_EQ(0u, static_cast<CCArray*>(list->objectAtIndex(3))->count());
    CCDictionary* meta = static_cast<CCDictionary*>(d->objectForKey("metadata"));
    EXPECT_EQ(2, meta->valueForKey("format")->intValue());
    EXPECT_STREQ("2020-01-01T00:00:00Z", meta->valueForKey("when")->getCString());

    ASSERT_TRUE(d->writeToFile((root + "out.plist").c_str()));
    CCDictionary* again = CCDictionary::createWithContentsOfFile((root + "out.plist").c_str());
    ASSERT_NE(nullptr, again);
    // Checks a value two levels down, since a writer that dropped nested dictionaries could still
    // produce a readable file.
    EXPECT_STREQ(
        "{{8,0},{8,8}}",
        static_cast<CCDictionary*>(
            static_cast<CCDictionary*>(again->objectForKey("frames"))->objectForKey("a.png"))
            ->valueForKey("frame")
            ->getCString());

    writeFile(root + "bundle/list.plist",
              "<plist><array><string>one</string><true/></array></plist>");
    CCArray* arr = CCArray::createWithContentsOfFile("list.plist");
    ASSERT_NE(nullptr, arr);
    // A true element is stored as the text "1".
    EXPECT_STREQ("1", static_cast<CCString*>(arr->objectAtIndex(1))->getCString());
    EXPECT_EQ(nullptr, CCDictionary::createWithContentsOfFile("list.plist"));  // wrong root kind
}

// Each broken text must give null and also a log line with the file's name, so that a bad resource
// can be found from the log.
TEST_F(FilesTest, MalformedPropertyListsGiveNullAndALogLine) {
    const char* bad[] = {
        "<plist><dict><key>a</key><string>x</string>",      // truncated
        "<plist><dict><key>a</key></dict></plist>",         // key without value
        "<plist><dict><string>x</string></dict></plist>",   // value without key
        "<plist><dict><key>a</key><blob/></dict></plist>",  // unknown element
        "<notplist><dict/></notplist>",                     // wrong root
        "",                                                 // empty
        "\x01\x02\x03 binary",                              // not XML
    };
    int i = 0;
    for (const char* text : bad) {
        std::string name = "bad" + std::to_string(i++) + ".plist";
        writeFile(root + "bundle/" + name, text);
        // Cleared for each case, so a line logged for one file can't satisfy the check for
        // another.
        log.clear();
        EXPECT_EQ(nullptr, CCDictionary::createWithContentsOfFile(name.c_str())) << text;
        EXPECT_TRUE(logged(name)) << text;
    }
    // These 400 nested arrays are well formed, so only their depth is left as a reason for
    // refusal. Reading them as a CCArray matters: a dictionary would be refused anyway, for the
    // wrong root kind.
    std::string deep = "<plist>";
    for (int n = 0; n < 400; ++n)
        deep += "<array>";
    for (int n = 0; n < 400; ++n)
        deep += "</array>";
    deep += "</plist>";
    writeFile(root + "bundle/deep.plist", deep);
    EXPECT_EQ(nullptr, CCArray::createWithContentsOfFile("deep.plist"));
    EXPECT_EQ(nullptr, CCDictionary::createWithContentsOfFile("nothing-here.plist"));
}

// Writes one value of each type, purges the store to drop what is in memory, and reads everything
// back from the file.
TEST_F(FilesTest, UserDefaultsSurviveARestart) {
    CCUserDefault::setPathForTesting(root + "config");
    CCUserDefault* ud = CCUserDefault::sharedUserDefault();
    // Creating the store does not create the file; that waits for the first write.
    EXPECT_FALSE(CCUserDefault::isXMLFileExist());
    EXPECT_EQ(7, ud->getIntegerForKey("missing", 7));
    ud->setBoolForKey("sound", true);
    ud->setIntegerForKey("level", -12);
    ud->setFloatForKey("volume", 0.25f);
    // 1/3 has no exact decimal form, so it comes back equal only if enough digits are written. Six
    // decimals would give 0.333333.
    ud->setDoubleForKey("ratio", 1.0 / 3);
    ud->setStringForKey("current-version-code", "1.0.5");
    // Spaces, "<" and "&" can't appear in an XML element name, so a key like this can't be written
    // directly as a tag.
    ud->setStringForKey("odd key <&>", "v\"al<ue>&");
    ASSERT_TRUE(ud->flush());
    EXPECT_EQ(root + "config/UserDefault.xml", CCUserDefault::getXMLFilePath());

    CCUserDefault::purgeSharedUserDefault();
    ud = CCUserDefault::sharedUserDefault();
    EXPECT_TRUE(ud->getBoolForKey("sound"));
    EXPECT_EQ(-12, ud->getIntegerForKey("level"));
    EXPECT_FLOAT_EQ(0.25f, ud->getFloatForKey("volume"));
    EXPECT_DOUBLE_EQ(1.0 / 3, ud->getDoubleForKey("ratio"));
    EXPECT_EQ("1.0.5", ud->getStringForKey("current-version-code"));
    EXPECT_EQ("v\"al<ue>&", ud->getStringForKey("odd key <&>"));
    EXPECT_EQ("dflt", ud->getStringForKey("nope", "dflt"));

    // Values set but not flushed are written when the store is purged.
    ud->setIntegerForKey("level", 3);
    CCUserDefault::purgeSharedUserDefault();
    EXPECT_EQ(3, CCUserDefault::sharedUserDefault()->getIntegerForKey("level"));
}

// Stored texts come back byte for byte, including those an XML reader would normalise: text
// of white space alone, carriage returns, tabs and other control characters, in values and keys.
TEST_F(FilesTest, UserDefaultStringsKeepWhiteSpaceAndControlCharacters) {
    // Each pair is a key and its value. A hex escape takes in every hex digit that follows, so
    // "a\x01b\x1f" is three characters: 'a', 0x1B and 0x1F. XML 1.0 does not allow such control
    // characters even as character references, so they need an encoding of their own in the file.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"blank", "  "},        {"newline", "\n"},       {"crlf", "a\r\nb"},
        {"cr", "\r"},           {"tabs", "\t x \t"},     {"ctrl", "a\x01b\x1f"},
        {"key\twith\rcr", "v"}, {"padded", "  edges  "}, {"empty", ""},
    };
    CCUserDefault::setPathForTesting(root + "config");
    CCUserDefault* ud = CCUserDefault::sharedUserDefault();
    for (const auto& c : cases)
        ud->setStringForKey(c.first.c_str(), c.second);
    ASSERT_TRUE(ud->flush());
    CCUserDefault::purgeSharedUserDefault();
    ud = CCUserDefault::sharedUserDefault();
    for (const auto& c : cases) {
        // The default "missing" tells a stored empty string apart from a key that was lost.
        EXPECT_EQ(c.second, ud->getStringForKey(c.first.c_str(), "missing")) << c.first;
    }
}

// A script may hold the user defaults across a purge: the instance stays and reads the file
// again at its next use.
TEST_F(FilesTest, PurgedUserDefaultsStayUsableThroughAHeldPointer) {
    CCUserDefault::setPathForTesting(root + "config");
    CCUserDefault* held = CCUserDefault::sharedUserDefault();
    held->setStringForKey("login", "kept");
    CCUserDefault::purgeSharedUserDefault();  // writes the pending value
    EXPECT_EQ("kept", held->getStringForKey("login"));
    held->setIntegerForKey("level", 4);
    CCUserDefault::purgeSharedUserDefault();
    // Same pointer as before the purge. Both keys must follow, because the second write has to
    // keep the login read back from the file as well as add the level.
    EXPECT_EQ(held, CCUserDefault::sharedUserDefault());
    EXPECT_EQ(4, held->getIntegerForKey("level"));
    EXPECT_EQ("kept", held->getStringForKey("login"));
}

// Saving goes through a temporary file that is renamed over the real one, so a writer that dies
// halfway leaves the old file whole.
TEST_F(FilesTest, CrashBetweenWriteAndRenameKeepsTheOldValues) {
    CCUserDefault::setPathForTesting(root + "config");
    CCUserDefault::sharedUserDefault()->setStringForKey("login", "old");
    ASSERT_TRUE(CCUserDefault::sharedUserDefault()->flush());
    // Drops the values in memory, so the next read has to go to the disk while the leftover
    // temporary file is there.
    CCUserDefault::purgeSharedUserDefault();

    // A writer died after writing part of the temporary file, before the rename.
    std::string path = CCUserDefault::getXMLFilePath();
    writeFile(path + ".tmp", "<?xml version=\"1.0\"?><userDefaultRoot><login>new</lo");
    CCUserDefault* ud = CCUserDefault::sharedUserDefault();
    EXPECT_EQ("old", ud->getStringForKey("login"));
    ud->setStringForKey("login", "newer");
    ASSERT_TRUE(ud->flush());
    CCUserDefault::purgeSharedUserDefault();
    EXPECT_EQ("newer", CCUserDefault::sharedUserDefault()->getStringForKey("login"));
    // The next flush reuses the leftover name and renames it away, so the real file is the only
    // one in the directory.
    EXPECT_EQ((std::vector<std::string>{"UserDefault.xml"}), filesIn(root + "config"));
}

// A file that can't be parsed is renamed with a "corrupt" suffix before a new one is written, so
// its content can still be recovered by hand.
TEST_F(FilesTest, UnparsableUserDefaultsAreMovedAsideNotOverwritten) {
    CCUserDefault::setPathForTesting(root + "config");
    std::string path = CCUserDefault::getXMLFilePath();
    writeFile(path, "<userDefaultRoot><login>half");
    CCUserDefault* ud = CCUserDefault::sharedUserDefault();
    // The store loads its file at the first read, so this call is what triggers the move. The
    // damaged value itself is not returned.
    EXPECT_EQ("", ud->getStringForKey("login"));
    EXPECT_TRUE(logged("moved aside"));
    std::vector<std::string> files = filesIn(root + "config");
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ(0u, files[0].find("UserDefault.xml.corrupt-"));
    EXPECT_EQ("<userDefaultRoot><login>half", readFile(root + "config/" + files[0]));
    ud->setStringForKey("login", "fresh");
    ASSERT_TRUE(ud->flush());
    // The damaged copy and the newly written file now stand side by side.
    EXPECT_EQ(2u, filesIn(root + "config").size());

    // A second damaged file within the same second keeps the first one set aside.
    CCUserDefault::purgeSharedUserDefault();
    // With the clock frozen, both damaged files are set aside at the same instant. A name built
    // from the time alone would be the same twice, and the second rename would replace the first
    // file.
    CCClock::freezeAt(CCClock::nowMicroseconds());
    writeFile(path, "<userDefaultRoot><a>1");
    CCUserDefault::sharedUserDefault()->getStringForKey("a");
    CCUserDefault::purgeSharedUserDefault();
    writeFile(path, "<userDefaultRoot><b>2");
    CCUserDefault::sharedUserDefault()->getStringForKey("b");
    CCClock::setSource(nullptr);
    std::vector<std::string> aside;
    for (const std::string& f : filesIn(root + "config"))
        if (f.find("UserDefault.xml.corrupt-") == 0)
            aside.push_back(readFile(root + "config/" + f));
    // Directory order is not defined, so the contents are sorted before the comparison. Three are
    // expected, counting the one from the first half of the test.
    std::sort(aside.begin(), aside.end());
    EXPECT_EQ((std::vector<std::string>{"<userDefaultRoot><a>1", "<userDefaultRoot><b>2",
                                        "<userDefaultRoot><login>half"}),
              aside);
}

TEST_F(FilesTest, ZipMembersAreReadWhole) {
    std::string zipPath = root + "pack.zip";
    zipFile zf = zipOpen(zipPath.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(nullptr, zf);
    // 5000 equal bytes deflate to far fewer, so the body comes back whole only if the reader goes
    // by the uncompressed size.
    const std::string body(5000, 'z');
    ASSERT_EQ(ZIP_OK, zipOpenNewFileInZip(zf, "dir/member.txt", nullptr, nullptr, 0, nullptr, 0,
                                          nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION));
    ASSERT_EQ(ZIP_OK, zipWriteInFileInZip(zf, body.data(), (unsigned)body.size()));
    zipCloseFileInZip(zf);
    zipClose(zf, nullptr);

    unsigned long size = 0;
    unsigned char* data = fu->getFileDataFromZip(zipPath.c_str(), "dir/member.txt", &size);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(body, std::string((const char*)data, size));
    free(data);
    EXPECT_EQ(nullptr, fu->getFileDataFromZip(zipPath.c_str(), "absent.txt", &size));
    EXPECT_EQ(0u, size);
    // Begins with "PK" as a real archive does but has no directory of members, so the first bytes
    // alone must not make it pass.
    writeFile(root + "notzip.zip", "PK garbage");
    EXPECT_EQ(nullptr, fu->getFileDataFromZip((root + "notzip.zip").c_str(), "x", &size));
}

TEST_F(FilesTest, WritablePathFollowsXdgConfigHome) {
    const char* old = getenv("XDG_CONFIG_HOME");
    // Copied because the text getenv() points to may change once the variable is set again.
    // Afterwards the old pointer is only tested for null.
    std::string saved = old ? old : "";
    setTestFolderEnv("XDG_CONFIG_HOME", root + "xdg");
    std::string w = fu->getWritablePath();
    EXPECT_EQ(root + "xdg/brightmoor/", w);
    struct stat st;
    // stat() succeeds only if getWritablePath() also created the directory, as nothing in the test
    // does.
    EXPECT_EQ(0, stat(w.c_str(), &st));
    // An empty override switches the store back to the writable path, which the next check expects
    // to see.
    CCUserDefault::setPathForTesting("");
    EXPECT_EQ(root + "xdg/brightmoor/UserDefault.xml", CCUserDefault::getXMLFilePath());
    if (old) {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    // The variable is back to its real value by now, so the override points into the temporary
    // root again for the purge in TearDown.
    CCUserDefault::setPathForTesting(root + "config");
}
