// The user-defaults file is read back at every launch, and anything may have written it (an older
// client, a crash, a hand edit, a full disk). Any bytes as UserDefault.xml must load or be set
// aside without fault, every getter must answer, and a value set afterwards must survive a flush
// and a fresh load exactly as it was set. Input: the key (up to the first line feed, at most 64
// bytes), then the file; the value stored is the file text itself (up to its first NUL, as a
// script string would be).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "CCUserDefault.h"
#include "FuzzSupport.h"

USING_NS_CC;

namespace {

const std::string& defaultsDir() {
    static const std::string* dir = [] {
        auto* d = new std::string(bmfuzz::scratchDir() + "/defaults");
        std::error_code ec;
        std::filesystem::create_directories(*d, ec);
        CCUserDefault::setPathForTesting(*d);
        return d;
    }();
    return *dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536)
        return 0;
    const std::string& dir = defaultsDir();
    bmfuzz::Input in(data, size);
    std::string key = in.until('\n').substr(0, 64);
    key = key.substr(0, key.find('\0'));
    std::string file = in.rest();

    CCUserDefault::purgeSharedUserDefault();
    bmfuzz::emptyDir(dir);
    if (!bmfuzz::writeFile(dir + "/UserDefault.xml", reinterpret_cast<const uint8_t*>(file.data()),
                           file.size()))
        abort();

    CCUserDefault* defaults = CCUserDefault::sharedUserDefault();
    const char* k = key.c_str();
    (void)defaults->getBoolForKey(k, true);
    (void)defaults->getIntegerForKey(k, 7);
    (void)defaults->getFloatForKey(k, 0.5f);
    (void)defaults->getDoubleForKey(k, 0.25);
    std::string before = defaults->getStringForKey(k, "none");

    std::string value = file.substr(0, file.find('\0'));
    const char* counter = "fuzz_count";
    defaults->setIntegerForKey(counter, static_cast<int>(size));
    defaults->setStringForKey(k, value);
    if (!defaults->flush())
        abort();  // the folder is writable: a failed flush is a fault
    CCUserDefault::purgeSharedUserDefault();

    defaults = CCUserDefault::sharedUserDefault();
    if (!key.empty() && defaults->getStringForKey(k, "missing") != value)
        abort();  // the value did not come back as it was set
    if (key != counter && defaults->getIntegerForKey(counter, -1) != static_cast<int>(size))
        abort();
    return 0;
}
