// A temporary directory for tests that need real files, removed afterwards.
#ifndef BM_TEST_TEMP_DIR_H
#define BM_TEST_TEMP_DIR_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/bm-test-XXXXXX";
        char* made = mkdtemp(pattern);
        path_ = made ? made : "/tmp";
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& rel) const { return path_ + "/" + rel; }
    // Writes bytes to a file below the directory, creating its folders.
    std::string write(const std::string& rel, const std::string& bytes) const {
        std::string full = file(rel);
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full, std::ios::binary) << bytes;
        return full;
    }
    std::string write(const std::string& rel, const std::vector<unsigned char>& bytes) const {
        return write(rel, std::string(bytes.begin(), bytes.end()));
    }
    // The whole content of a file (empty when it cannot be read).
    static std::string read(const std::string& full) {
        std::ifstream in(full, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path_;
};

#endif
