// File names that scripts hand to the client (often built from server data): download folders
// (createDir, setDirName), downloaded blocks (CCResourceFileData), cache look-ups and bundle
// resolution (CCFileUtils::fullPathForFilename: a name it resolves exists). Whatever the names,
// nothing may be created or written outside the cache folder — not through "..", absolute names, a
// link that leads out or a dangling link — and the download folder must always be a folder that
// exists inside it.
//
// The input is a list of steps: an operation byte, then a name up to the next line feed.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "CCFileUtils.h"
#include "CCRenderTexture.h"
#include "FileTools.h"
#include "FuzzSupport.h"

namespace fs = std::filesystem;
USING_NS_CC;

namespace {

struct Layout {
    std::string cache;    // the storage folder ($XDG_CACHE_HOME)
    std::string config;   // $XDG_CONFIG_HOME; the writable path is its "brightmoor/"
    std::string outside;  // a folder beside it that links point into
    std::string bundle;   // the bundle root for file resolution
};

const Layout& layout() {
    static const Layout* l = [] {
        auto* out = new Layout;
        const std::string& root = bmfuzz::scratchDir();
        out->cache = root + "/cache";
        out->config = root + "/config";
        out->outside = root + "/outside";
        out->bundle = root + "/bundle";
        std::error_code ec;
        fs::create_directories(out->cache, ec);
        fs::create_directories(out->outside, ec);
        fs::create_directories(out->bundle + "/res/hd", ec);
        for (const char* name : {"res/a.png", "res/hd/a.png", "main.lua"})
            bmfuzz::writeFile(out->bundle + "/" + name, reinterpret_cast<const uint8_t*>("x"), 1);
        setenv("XDG_CACHE_HOME", out->cache.c_str(), 1);
        setenv("XDG_CONFIG_HOME", out->config.c_str(), 1);
        CCFileUtils::sharedFileUtils()->setDefaultResourceRootPath(out->bundle + "/");
        CCFileUtils::sharedFileUtils()->addSearchResolutionsOrder("hd");
        return out;
    }();
    return *l;
}

void check(bool condition) {
    if (!condition)
        abort();
}

bool isInside(const std::string& path, const std::string& dir) {
    std::error_code ec;
    std::string real = fs::weakly_canonical(path, ec).string();
    std::string base = fs::weakly_canonical(dir, ec).string();
    return real.compare(0, base.size(), base) == 0 &&
           (real.size() == base.size() || real[base.size()] == '/');
}

// The cache as every step begins: empty but for the links that lead elsewhere, and the download
// folder "dl".
void resetCache(const Layout& l) {
    bmfuzz::emptyDir(l.cache);
    bmfuzz::emptyDir(l.outside);
    std::error_code ec;
    fs::create_directory_symlink(l.outside, l.cache + "/out", ec);
    fs::create_symlink(l.outside + "/made_through_dangling", l.cache + "/dangling", ec);
    FileTools::sharedFileTools()->setDirName("dl");
    fs::create_directory_symlink(l.outside, l.cache + "/dl/out", ec);
    fs::create_symlink(l.outside + "/made_through_dangling", l.cache + "/dl/dangling", ec);
    std::string writable = CCFileUtils::sharedFileUtils()->getWritablePath();
    bmfuzz::emptyDir(writable);
    fs::create_directory_symlink(l.outside, writable + "out", ec);
    fs::create_symlink(l.outside + "/made_through_dangling", writable + "dangling", ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    const Layout& l = layout();
    FileTools* tools = FileTools::sharedFileTools();
    resetCache(l);

    bmfuzz::Input in(data, size);
    for (int steps = 0; !in.empty() && steps < 16; ++steps) {
        uint8_t op = in.byte();
        std::string name = in.until('\n').substr(0, 512);
        name = name.substr(0, name.find('\0'));  // what a C string (and a script's) holds
        switch (op % 7) {
            case 0:
                tools->createDir(name.c_str());
                break;
            case 1: {
                tools->setDirName(name.c_str());
                std::string dir = tools->getDownloadDir();
                std::error_code ec;
                check(fs::is_directory(dir, ec) && isInside(dir, l.cache));
                break;
            }
            case 2: {
                CCResourceFileData block(name.c_str(), "block", 5);
                block.writeFile();
                break;
            }
            case 3:
                tools->isFileExistInCache(name.c_str());
                break;
            case 4: {
                std::string full =
                    CCFileUtils::sharedFileUtils()->fullPathForFilename(name.c_str());
                std::error_code ec;
                check(full == name || fs::exists(full, ec));
                break;
            }
            case 5:
            case 6: {
                // No texture: the name is checked and the file opened, then nothing is drawn.
                CCRenderTexture* texture = new CCRenderTexture();
                if (op % 7 == 5)
                    texture->saveToFile(name.c_str());
                else
                    texture->saveToFile(name.c_str(), kCCImageFormatJPEG);
                texture->release();
                break;
            }
        }
        // Nothing reached the folder beside the cache, through any link.
        check(fs::is_empty(l.outside));
    }
    // And nothing was made beside the cache, the bundle and that folder.
    std::set<std::string> top;
    std::error_code ec;
    for (fs::directory_iterator it(bmfuzz::scratchDir(), ec), end; !ec && it != end;
         it.increment(ec))
        top.insert(it->path().filename().string());
    check(top == std::set<std::string>({"bundle", "cache", "config", "outside"}));
    return 0;
}
