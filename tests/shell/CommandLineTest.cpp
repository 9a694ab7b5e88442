// The shell's command line: what each option sets, and the texts of what it refuses.
#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "BrightmoorConfig.h"
#include "CommandLine.h"

using namespace brightmoor;

namespace {

// Lets the tests list the options alone: the program name that argv[0] must hold is put in front
// here. The vector is taken by value, so the cases a test keeps are not changed by the insertion.
bool parse(std::vector<const char*> args, ShellOptions& out, std::string& error) {
    args.insert(args.begin(), "brightmoor");
    return parseCommandLine(static_cast<int>(args.size()), args.data(), out, error);
}

TEST(CommandLine, DefaultsRunTheBundledGameInAWindow) {
    ShellOptions o;
    std::string error;
    ASSERT_TRUE(parse({}, o, error)) << error;
    EXPECT_EQ(o.bundle, BM_DEFAULT_BUNDLE);
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.fixedDt);
    // -1 means that no frame count was given.
    EXPECT_EQ(o.frames, -1);
    EXPECT_EQ(o.windowWidth, 960);
    EXPECT_EQ(o.windowHeight, 640);
    EXPECT_TRUE(o.testPath.empty());
    EXPECT_TRUE(o.scripts.empty());
}

TEST(CommandLine, EveryOptionWithSpaceOrEqualsForm) {
    ShellOptions o;
    std::string error;
    // Mixes both ways of passing a value, with bare flags between them, so a value taken from the
    // wrong position would show up in a later field.
    ASSERT_TRUE(parse({"--bundle", "/b", "--scripts=/s", "--headless", "--frames", "7",
                       "--fixed-dt", "--screenshot=/tmp/x.png", "--window", "480x320",
                       "--device-token", "<0123abcd 4567ef89>", "--test=/t"},
                      o, error))
        << error;
    EXPECT_EQ(o.bundle, "/b");
    EXPECT_EQ(o.scripts, "/s");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 7);
    EXPECT_TRUE(o.fixedDt);
    EXPECT_EQ(o.screenshot, "/tmp/x.png");
    EXPECT_EQ(o.windowWidth, 480);
    EXPECT_EQ(o.windowHeight, 320);
    EXPECT_EQ(o.deviceToken, "<0123abcd 4567ef89>");
    EXPECT_EQ(o.testPath, "/t");
    // The option keeps the token as typed, and deviceTokenDigits drops the angle brackets and the
    // space.
    EXPECT_EQ(deviceTokenDigits(o.deviceToken), "0123abcd4567ef89");
}

TEST(CommandLine, RefusedOptions) {
    // Every character is a hexadecimal digit, so the length alone can cause the refusal. The
    // string must outlive the cases below, which hold a pointer into it.
    std::string longToken(kMaxDeviceTokenLength + 1, 'a');
    // The error is the beginning of the expected message, not all of it, so a case can leave out a
    // long rejected value.
    struct Case {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--fly"}, "unknown option '--fly'"},
        {{"-x"}, "unknown option '-x'"},
        {{"game"}, "unknown option 'game'"},
        {{"--frames"}, "--frames needs a number"},
        {{"--frames", "-3"}, "--frames needs a whole number, not '-3'"},
        {{"--frames", "1.5"}, "--frames needs a whole number, not '1.5'"},
        {{"--frames", "99999999999999999999999"}, "--frames needs a whole number"},
        {{"--window", "960"}, "--window needs a size like 960x640, not '960'"},
        {{"--window", "0x640"}, "--window needs a size like 960x640, not '0x640'"},
        {{"--window", "99999x640"}, "--window needs a size like 960x640"},
        {{"--bundle="}, "--bundle needs a directory"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--device-token", "xyz"}, "--device-token needs hexadecimal digits"},
        {{"--device-token", "<>"}, "--device-token needs hexadecimal digits"},
        {{"--device-token", longToken.c_str()}, "--device-token needs hexadecimal digits"},
        {{"--test"}, "--test needs a file or folder"},
    };
    for (const Case& c : cases) {
        // Fresh options and error text for each case, so nothing carries over from the one before.
        ShellOptions o;
        std::string error;
        EXPECT_FALSE(parse(c.args, o, error)) << c.args[0];
        // Compares as many characters as the expected text has, which makes this a test for a
        // prefix.
        EXPECT_EQ(error.compare(0, strlen(c.error), c.error), 0) << c.args[0] << ": " << error;
    }
}

TEST(CommandLine, UsageNamesEveryOption) {
    std::string usage = usageText("brightmoor");
    // The value names are part of the searched text. A new option has to be added to this list by
    // hand to be covered.
    for (const char* option :
         {"--bundle DIR", "--scripts DIR", "--headless", "--frames N", "--fixed-dt",
          "--screenshot FILE", "--window WxH", "--device-token HEX", "--test PATH", "--help"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

}  // namespace
