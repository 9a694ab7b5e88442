// Names handed to the download cache (from scripts, server data, URLs and archive entries):
// whatever the bytes, a name the path guard accepts leads to a path inside the cache folder,
// also through the links the folder holds (one inside, one leading out, one dangling).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CCPathGuard.h"

using cocos2d::CCPathGuard;

namespace {

// Made once and never freed, so the exit handler can still read it.
const std::string& cacheRoot() {
    static const std::string* root = [] {
        char tmpl[] = "/tmp/bm_fuzz_cache_XXXXXX";
        auto* dir = new std::string(mkdtemp(tmpl) ? tmpl : "/tmp/bm_fuzz_cache");
        std::error_code ec;
        std::filesystem::create_directories(*dir + "/sub", ec);
        std::filesystem::create_directory_symlink(*dir + "/sub", *dir + "/inside", ec);
        std::filesystem::create_directory_symlink("/tmp", *dir + "/out", ec);
        std::filesystem::create_symlink("/tmp/bm_fuzz_nowhere/x", *dir + "/dangling", ec);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(cacheRoot(), ignored);
        });
        return dir;
    }();
    return *root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    std::string name(reinterpret_cast<const char*>(data), size);
    const std::string& root = cacheRoot();
    std::string path;
    if (!CCPathGuard::join(root, name, &path))
        return 0;
    std::string normal = std::filesystem::path(path).lexically_normal().string();
    if (normal.compare(0, root.size(), root) != 0)
        abort();
    if (normal.size() > root.size() && normal[root.size()] != '/')
        abort();
    std::string resolved = CCPathGuard::resolve(path);
    std::string resolvedRoot = CCPathGuard::resolve(root);
    if (resolved.compare(0, resolvedRoot.size(), resolvedRoot) != 0)
        abort();
    return 0;
}
