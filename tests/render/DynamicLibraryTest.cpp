// Libraries opened at run time: a missing library or symbol is a null result and a log line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCCommon.h"
#include "CCDynamicLibrary.h"

using namespace cocos2d;

namespace {

// Opens libraries by name and fills a table of function pointers from one of them, the member name
// doubling as the symbol name, while a log sink records what the failures report.
struct ZlibTable {
    const char* (*zlibVersion)();
    int (*noSuchFunction)();
};

TEST(DynamicLibrary, MissingLibrariesAndSymbolsAreLoggedNulls) {
    std::vector<std::string> log;
    CCLogSetSink([&log](const std::string& line) { log.push_back(line); });
    EXPECT_EQ(CCDynamicLibrary::open("libno-such-library.so.0"), nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("cannot load libno-such-library.so.0"), std::string::npos) << log[0];
    EXPECT_EQ(CCDynamicLibrary::open(nullptr), nullptr);

    void* zlib = CCDynamicLibrary::open("libz.so.1");
    ASSERT_NE(zlib, nullptr);
    // Zeroed, so neither pointer holds garbage when it is compared with null below.
    ZlibTable table{};
    EXPECT_TRUE(CC_RESOLVE_SYMBOL(zlib, table, zlibVersion));
    ASSERT_NE(table.zlibVersion, nullptr);
    EXPECT_EQ(table.zlibVersion()[0], '1');
    log.clear();
    EXPECT_FALSE(CC_RESOLVE_SYMBOL(zlib, table, noSuchFunction));
    EXPECT_EQ(table.noSuchFunction, nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("missing symbol noSuchFunction"), std::string::npos) << log[0];
    EXPECT_EQ(CCDynamicLibrary::symbol(nullptr, "zlibVersion"), nullptr);
    // The sink refers to the local log, so it is detached before that vector goes out of scope.
    CCLogSetSink(nullptr);
}

}  // namespace
