// URLs and names from scripts and server data turned into save paths: whatever the bytes, a
// save path that the path guard accepts for the download directory lies inside it, so a
// download written there stays in the cache.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CCGameTools.h"
#include "CCPathGuard.h"
#include "FileTools.h"
#include "FuzzSupport.h"

using cocos2d::CCPathGuard;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CCGameTools* tools = [] {
        setenv("XDG_CACHE_HOME", bmfuzz::scratchDir().c_str(), 1);
        FileTools::sharedFileTools()->setDirName("cache");
        CCGameTools* t = new CCGameTools();
        t->setRootUrl("http://res.example/game/");
        return t;
    }();
    if (size > 4096)
        return 0;
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t cut = input.find('\n');
    std::string name = input.substr(0, cut);
    std::string hint = cut == std::string::npos ? "" : input.substr(cut + 1);
    if (name.find('\0') != std::string::npos || hint.find('\0') != std::string::npos)
        return 0;
    std::string root = FileTools::sharedFileTools()->getDownloadDir();
    std::string path = tools->getSavePath(name.c_str(), hint.c_str());
    if (CCPathGuard::isInside(root, path)) {
        std::string normal = std::filesystem::path(path).lexically_normal().string();
        if (normal.compare(0, root.size(), root) != 0)
            abort();
        if (normal.size() > root.size() && normal[root.size()] != '/')
            abort();
    }
    return 0;
}
