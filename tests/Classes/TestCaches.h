// One private caches directory for the whole test program: the shared FileTools keeps the
// storage directory it found first, so every test of the program works under the same root
// ($XDG_CACHE_HOME = <root>/caches). The root is removed when the program ends.
#ifndef BM_TESTS_CLASSES_TEST_CACHES_H
#define BM_TESTS_CLASSES_TEST_CACHES_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include "TestEnv.h"

inline std::string testProcessRoot() {
    static const std::string root = [] {
        char tmpl[] = "/tmp/bm_classes_XXXXXX";
        return std::string(mkdtemp(tmpl) ? tmpl : "/tmp");
    }();
    return root;
}

inline std::string useTestCaches() {
    std::string caches = testProcessRoot() + "/caches";
    setTestFolderEnv("XDG_CACHE_HOME", caches);
    return caches;
}

class RemoveTestProcessRoot : public ::testing::Environment {
public:
    void TearDown() override {
        std::error_code ec;
        if (testProcessRoot() != "/tmp")
            std::filesystem::remove_all(testProcessRoot(), ec);
    }
};

inline ::testing::Environment* const g_removeTestProcessRoot =
    ::testing::AddGlobalTestEnvironment(new RemoveTestProcessRoot);

#endif
