// Map configuration files: a map file of any bytes under a name of any text, loaded through the
// engine's search paths into a packet that is then read to its end as a script would. Input:
// byte 0 is the name's length n, the next n bytes the name, the rest the file. The file is
// written (when the name is a plain one) into Terrain/ of a scratch folder on the search
// path; the folder is removed at exit.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "CCCommon.h"
#include "CCFileUtils.h"
#include "FileTools.h"
#include "ProtocolPacket.h"

namespace {

std::string g_root;

void removeRoot() {
    std::error_code ignored;
    if (!g_root.empty())
        std::filesystem::remove_all(g_root, ignored);
}

const std::string& root() {
    if (g_root.empty()) {
        char pattern[] = "/tmp/fuzz_instance_config.XXXXXX";
        if (mkdtemp(pattern))
            g_root = pattern;
        std::filesystem::create_directories(g_root + "/Terrain");
        cocos2d::CCFileUtils::sharedFileUtils()->addSearchPath((g_root + "/").c_str());
        std::atexit(removeRoot);
    }
    return g_root;
}

bool plainName(const std::string& name) {
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        cocos2d::CCLogSetSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    if (size < 1 || root().empty())
        return 0;
    size_t nameLength = std::min<size_t>(data[0], size - 1);
    std::string name(reinterpret_cast<const char*>(data + 1), nameLength);
    std::string file = root() + "/Terrain/" + name + ".bin";
    bool written = false;
    if (plainName(name)) {
        if (FILE* out = std::fopen(file.c_str(), "wb")) {
            std::fwrite(data + 1 + nameLength, 1, size - 1 - nameLength, out);
            written = std::fclose(out) == 0;
        }
    }
    static FileTools tools;
    ProtocolPacket* packet = tools.getInstanceConfig(name.c_str());
    if (packet) {
        while (packet->size() >= 8)
            packet->readDouble();
        packet->readLLongString();  // past the end: nothing read outside
        packet->release();
    }
    if (written)
        std::remove(file.c_str());
    return 0;
}
