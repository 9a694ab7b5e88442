// Pointing HOME or an XDG_* variable at a test folder: the folder is created first, because
// libraries below us (fontconfig, the GL driver) treat a missing cache folder as an error and
// leak or complain.
#ifndef BM_TESTS_SUPPORT_TEST_ENV_H
#define BM_TESTS_SUPPORT_TEST_ENV_H

#include <cstdlib>
#include <filesystem>
#include <string>

inline void setTestFolderEnv(const char* name, const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    setenv(name, folder.c_str(), 1);
}

#endif
