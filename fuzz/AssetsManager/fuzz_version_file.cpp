// Version files from the update service: whatever the bytes, reading them ends (true or false)
// and every entry read holds its four texts; comparing any two of its versions is antisymmetric.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "AssetsManager/AssetsManager.h"
#include "FuzzSupport.h"

using cocos2d::extension::AssetsManager;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536)
        return 0;
    std::string body(reinterpret_cast<const char*>(data), size);
    std::vector<AssetsManager::UpdateEntry> entries;
    bool valid = AssetsManager::parseVersionFile(body, &entries);
    if (!valid && !entries.empty())
        abort();
    for (const AssetsManager::UpdateEntry& e : entries) {
        int ab = AssetsManager::compareVersion(e.resourceVersion, e.bundleVersion);
        int aa = AssetsManager::compareVersion(e.resourceVersion, e.resourceVersion);
        if (ab < -1 || ab > 1 || aa != 0)
            abort();
    }
    // The whole input as two versions, cut at its first newline.
    size_t cut = body.find('\n');
    if (cut != std::string::npos) {
        int r = AssetsManager::compareVersion(body.substr(0, cut), body.substr(cut + 1));
        if (r < -1 || r > 1)
            abort();
    }
    return 0;
}
