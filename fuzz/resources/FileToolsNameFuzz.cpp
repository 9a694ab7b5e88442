// Names handed to the download cache (from scripts, server data, URLs and archive entries):
// whatever the bytes, a name the path guard accepts leads to a path inside the cache folder,
// also through the links the folder holds (one inside, one leading out, one dangling).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "CCPathGuard.h"
#include "FuzzSupport.h"

using cocos2d::CCPathGuard;

namespace {

// The cache folder inside this run's scratch folder (removed at exit), with a link that stays
// inside, one that leads out and a dangling one.
const std::string& cacheRoot() {
    static const std::string* root = [] {
        auto* dir = new std::string(bmfuzz::scratchDir() + "/cache");
        std::error_code ec;
        std::filesystem::create_directories(*dir + "/sub", ec);
        std::filesystem::create_directory_symlink(*dir + "/sub", *dir + "/inside", ec);
        std::filesystem::create_directory_symlink("/tmp", *dir + "/out", ec);
        std::filesystem::create_symlink(bmfuzz::scratchDir() + "/nowhere/x", *dir + "/dangling",
                                        ec);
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
