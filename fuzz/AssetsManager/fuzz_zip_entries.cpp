// Archives from the update service: whatever the bytes, unpacking ends, and nothing is made
// outside the storage folder — the folder beside it stays empty and nothing inside is a link.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "AssetsManager/AssetsManager.h"
#include "FuzzSupport.h"

using cocos2d::extension::AssetsManager;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20)
        return 0;
    const std::string& scratch = bmfuzz::scratchDir();
    std::string storage = scratch + "/store/";
    std::string beside = scratch + "/beside";
    std::string archive = scratch + "/input.zip";
    bmfuzz::emptyDir(scratch);
    fs::create_directories(storage);
    fs::create_directories(beside);
    if (!bmfuzz::writeFile(archive, data, size))
        return 0;
    AssetsManager::unpackArchive(storage, archive);
    if (!fs::is_empty(beside))
        abort();
    std::error_code ec;
    for (fs::recursive_directory_iterator it(storage, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_symlink())
            abort();
    return 0;
}
