// Map configuration files: a map file of any bytes under a name of any text, loaded through the
// engine's search paths into a packet that is then read to its end as a script would. Input:
// byte 0 is the name's length n, the next n bytes the name, the rest the file. The file is
// written (when the name is a plain one) into Terrain/ of the process's scratch folder, which
// is on the search path.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "CCFileUtils.h"
#include "FileTools.h"
#include "FuzzSupport.h"
#include "ProtocolPacket.h"

namespace {

// Terrain/ of the process's scratch folder, put on the search path once.
const std::string& root() {
    static const std::string folder = [] {
        std::string dir = bmfuzz::scratchDir();
        std::filesystem::create_directories(dir + "/Terrain");
        cocos2d::CCFileUtils::sharedFileUtils()->addSearchPath((dir + "/").c_str());
        return dir;
    }();
    return folder;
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
    if (size < 1 || root().empty())
        return 0;
    size_t nameLength = std::min<size_t>(data[0], size - 1);
    std::string name(reinterpret_cast<const char*>(data + 1), nameLength);
    std::string file = root() + "/Terrain/" + name + ".bin";
    bool written =
        plainName(name) && bmfuzz::writeFile(file, data + 1 + nameLength, size - 1 - nameLength);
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
