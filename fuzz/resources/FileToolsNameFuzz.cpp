// Names handed to the download cache (from scripts and server data): whatever the bytes, a
// name the checks accept must lead to a path inside the cache directory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FileTools.h"

namespace {

const std::string& cacheRoot() {
    static const std::string root = [] {
        char tmpl[] = "/tmp/bm_fuzz_cache_XXXXXX";
        std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp/bm_fuzz_cache";
        std::filesystem::create_directories(dir + "/sub");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(cacheRoot(), ec);
        });
        return dir;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    std::string name(reinterpret_cast<const char*>(data), size);
    const std::string& root = cacheRoot();
    std::string path = root + "/" + name;
    bool accepted = !FileTools::hasParentReference(name) && FileTools::resolvesInside(root, path);
    if (accepted) {
        std::string normal = std::filesystem::path(path).lexically_normal().string();
        if (normal.compare(0, root.size(), root) != 0)
            abort();
        if (normal.size() > root.size() && normal[root.size()] != '/')
            abort();
    }
    return 0;
}
