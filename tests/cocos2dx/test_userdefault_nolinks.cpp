// User defaults on a file system without hard links (FAT, many network and FUSE mounts): this
// program is linked with link() and renameat2() wrapped, so they fail as they do there, and a
// damaged file must still be set aside, never written over.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CCClock.h"
#include "CCCommon.h"
#include "CCUserDefault.h"

USING_NS_CC;

namespace {
bool g_renameNoReplaceWorks = false;
bool g_renameAsideWorks = true;
}  // namespace

extern "C" {
int __real_renameat2(int, const char*, int, const char*, unsigned int);
int __real_rename(const char*, const char*);

int __wrap_link(const char*, const char*) {
    errno = EPERM;  // what vfat answers
    return -1;
}

int __wrap_renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    if (!g_renameNoReplaceWorks) {
        errno = EINVAL;  // the flag is not supported by this file system
        return -1;
    }
    return __real_renameat2(fromDir, from, toDir, to, flags);
}

int __wrap_rename(const char* from, const char* to) {
    if (!g_renameAsideWorks && strstr(to, ".corrupt-")) {
        errno = EACCES;
        return -1;
    }
    return __real_rename(from, to);
}
}

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class NoLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/bm_userdefault_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        CCUserDefault::setPathForTesting(dir);
        path = CCUserDefault::getXMLFilePath();
        CCLogSetSink([this](const std::string& line) { log += line + "\n"; });
    }
    void TearDown() override {
        CCLogSetSink(nullptr);
        CCUserDefault::purgeSharedUserDefault();
        CCUserDefault::setPathForTesting("");
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
        g_renameNoReplaceWorks = false;
        g_renameAsideWorks = true;
    }
    void writeDamaged(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string dir, path, log;
};

// Both fallbacks (a rename that refuses an existing name, and a rename to a name seen free)
// set the damaged file aside, keep an earlier one of the same second, and let flush write a
// fresh file.
TEST_F(NoLinksTest, DamagedFileIsSetAsideByRenaming) {
    for (bool noReplace : {true, false}) {
        SCOPED_TRACE(noReplace ? "rename without replacing" : "rename to a free name");
        g_renameNoReplaceWorks = noReplace;
        CCClock::freezeAt(CCClock::nowMicroseconds());
        for (const char* damaged : {"<userDefaultRoot><a>1", "<userDefaultRoot><b>2"}) {
            CCUserDefault::purgeSharedUserDefault();
            writeDamaged(damaged);
            CCUserDefault* ud = CCUserDefault::sharedUserDefault();
            EXPECT_EQ(ud->getStringForKey("a"), "");
            ud->setStringForKey("a", "fresh");
            EXPECT_TRUE(ud->flush());
        }
        CCClock::setSource(nullptr);
        std::vector<std::string> files = filesIn(dir);
        ASSERT_EQ(files.size(), 3u) << log;
        EXPECT_EQ(files[0], "UserDefault.xml");
        EXPECT_EQ(readFile(dir + "/" + files[1]), "<userDefaultRoot><a>1");
        EXPECT_EQ(readFile(dir + "/" + files[2]), "<userDefaultRoot><b>2");
        EXPECT_NE(readFile(path).find("fresh"), std::string::npos);
        for (const std::string& f : files)
            if (f != "UserDefault.xml")
                unlink((dir + "/" + f).c_str());
    }
}

TEST_F(NoLinksTest, DamagedFileThatCannotBeMovedIsNeverWrittenOver) {
    g_renameAsideWorks = false;
    writeDamaged("<userDefaultRoot><login>half");
    CCUserDefault* ud = CCUserDefault::sharedUserDefault();
    EXPECT_NE(log.find("cannot be moved aside"), std::string::npos) << log;
    ud->setStringForKey("login", "fresh");
    EXPECT_FALSE(ud->flush());
    EXPECT_NE(log.find("values are not written"), std::string::npos) << log;
    CCUserDefault::purgeSharedUserDefault();
    EXPECT_EQ(readFile(path), "<userDefaultRoot><login>half");
    EXPECT_EQ(filesIn(dir), std::vector<std::string>{"UserDefault.xml"});
    EXPECT_EQ(CCUserDefault::sharedUserDefault()->getStringForKey("login"), "")
        << "the value of the run stays in memory only";
}

}  // namespace
