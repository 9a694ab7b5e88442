// The device services: the device-code table, links handed to the desktop's opener as one
// argument and only when they are URLs, and the bundle's version and identifier.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "CCFileUtils.h"
#include "GameUtils.h"
#include "TempDir.h"

using namespace cocos2d;

namespace {

TEST(GameUtilsTest, DeviceCodesFollowTheModelTable) {
    struct Case {
        const char* model;
        float width;
        int code;
    } cases[] = {
        {"iFPGA", 320, 600},
        {"iPhone1,1", 320, 100},
        {"iPhone1,2", 320, 101},
        {"iPhone2,1", 320, 102},
        {"iPhone4,1", 320, 104},
        {"iPhone5,2", 320, 105},
        {"iPhone6,1", 320, 500},
        {"iPhone7,2", 320, 500},
        {"iPod4,1", 320, 203},
        {"iPod5,1", 320, 501},
        {"iPad3,4", 768, 302},
        {"iPad4,1", 768, 502},
        {"AppleTV2,1", 0, 400},
        {"i386", 320, 2},
        {"i386", 768, 3},
        {"x86_64", 767, 2},
        {"x86_64", 960, 3},
        {"aarch64", 960, 0},
        {"", 960, 0},
    };
    // In these rows the width matters for i386 and x86_64: 767 gives 2, 768 gives 3. An unlisted
    // or empty model gives 0 even at 960.
    for (const Case& c : cases) {
        EXPECT_EQ(GameUtils::deviceCodeFor(c.model, c.width), c.code) << c.model << " " << c.width;
    }
    // The variable stands in for the real model, so the result is the table's 105 on any machine.
    setenv("BRIGHTMOOR_DEVICE_MODEL", "iPhone5,2", 1);
    EXPECT_EQ(GameUtils::getInstance()->getDeviceType(), 105);
    unsetenv("BRIGHTMOOR_DEVICE_MODEL");
}

class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = tmp.path();
        // A stand-in opener that writes each argument it got on a line of its own.
        std::ofstream script(dir + "/xdg-open");
        // The arguments go to a temporary name and are then renamed, so once args exists it is
        // complete.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << dir
               << "/args.tmp'\nmv '" << dir << "/args.tmp' '" << dir << "/args'\n";
        script.close();
        chmod((dir + "/xdg-open").c_str(), 0755);
        oldPath = getenv("PATH") ? getenv("PATH") : "";
        // Placed first to win over an installed xdg-open; the old path stays because the script
        // needs mv.
        setenv("PATH", (dir + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", oldPath.c_str(), 1); }
    // The opener is a separate process that may finish after openURL() returns, so this polls for
    // up to 500 * 10 ms = 5 seconds.
    std::string argsSeen() {
        for (int i = 0; i < 500; ++i) {
            if (std::ifstream(dir + "/args")) {
                return TempDir::read(dir + "/args");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "(opener never ran)";
    }
    TempDir tmp;
    std::string dir, oldPath;
};

TEST_F(OpenUrlTest, AUrlReachesTheOpenerAsOneArgumentAndNothingElseRuns) {
    // A shell would split or expand this text at ; $( ) & and the quotes, which would change the
    // single line expected below.
    const std::string url = "https://example.org/a;touch$(id)&x='1'#top";
    ASSERT_TRUE(GameUtils::getInstance()->openURL(url.c_str()));
    EXPECT_EQ(argsSeen(), url + "\n");
}

TEST_F(OpenUrlTest, TextThatIsNoUrlOpensNothing) {
    for (const char* text : {"", "not a url", "example.org", "https://a b", "http://x/`id`",
                             "http://x/\"q\"", "1http://x", "mailto:", "javascript:a|b"}) {
        EXPECT_FALSE(GameUtils::getInstance()->openURL(text)) << text;
    }
    // Gives an opener started by mistake time to leave its file before its absence is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::ifstream(dir + "/args").good());
    // And with no opener installed at all, a URL is refused too.
    setenv("PATH", "/nonexistent", 1);
    EXPECT_FALSE(GameUtils::getInstance()->openURL("https://example.org/"));
}

TEST(GameUtilsBundleTest, VersionAndIdentifierComeFromTheBundlesInfoPlist) {
    TempDir tmp;
    const std::string bundle = tmp.path();
    std::string old = CCFileUtils::sharedFileUtils()->getDefaultResourceRootPath();
    CCFileUtils::sharedFileUtils()->setDefaultResourceRootPath(bundle + "/");
    // Asked before the file exists, so the later 1.0.6 also shows that the empty answer is not
    // kept.
    EXPECT_EQ(GameUtils::getInstance()->getBundleVersion(), "");
    std::ofstream(bundle + "/Info.plist")
        << "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>org.example.moor</string>"
           "<key>CFBundleVersion</key><string>1.0.6</string></dict></plist>";
    EXPECT_EQ(GameUtils::getInstance()->getBundleVersion(), "1.0.6");
    EXPECT_EQ(GameUtils::getInstance()->getPacketName(), "org.example.moor");
    CCFileUtils::sharedFileUtils()->setDefaultResourceRootPath(old);
}

}  // namespace
