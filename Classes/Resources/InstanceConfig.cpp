// FileTools::getInstanceConfig: a map's binary configuration file, read whole through the
// engine's search paths (so a file brought by a resource update shadows the shipped one) into
// the body of a packet that the scripts read field by field.
#include <cstdlib>

#include "CCCommon.h"
#include "CCFileUtils.h"
#include "CCPathGuard.h"
#include "FileTools.h"
#include "ProtocolPacket.h"

using namespace cocos2d;

ProtocolPacket* FileTools::getInstanceConfig(const char* mapName) {
    CCLog("mapName %s", mapName ? mapName : "(null)");
    if (!mapName)
        return nullptr;
    // The name may come from server data: it must not lead out of the Terrain folder.
    std::string name = mapName;
    if (!CCPathGuard::isPlainRelativeName(name)) {
        CCLog("map configuration %s refused: it leads outside Terrain/", mapName);
        return nullptr;
    }
    std::string path = "Terrain/" + name + ".bin";
    unsigned long size = 0;
    unsigned char* bytes = CCFileUtils::sharedFileUtils()->getFileData(path.c_str(), "rb", &size);
    ProtocolPacket* packet = nullptr;
    if (bytes && size > 0 && size <= 0x7fffffffUL) {
        packet = new ProtocolPacket(reinterpret_cast<const char*>(bytes), (int)size);
    }
    std::free(bytes);
    return packet;
}
