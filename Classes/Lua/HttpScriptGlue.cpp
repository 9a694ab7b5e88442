/*
 * Turns HTTP results into packets for the scripts, and script strings into request bodies. The
 * packet makers return null when there are no bytes, otherwise a new packet that the caller must
 * delete.
 */
#include "HttpScriptGlue.h"

#include <cstring>
#include <vector>

#include "ProtocolPacket.h"

extern "C" {
#include "lua.h"
}

using namespace cocos2d::extension;

ProtocolPacket* getPacketFromFile(CCHttpClient*, const char* path) {
    std::vector<char> area;
    int produced = CCHttpClient::inflateGzipFile(path, &area);
    if (produced <= 0)
        return nullptr;
    return new ProtocolPacket(area.data(), produced);
}

ProtocolPacket* getResponsePacket(CCHttpResponse* response) {
    if (!response)
        return nullptr;
    int size = response->readableDataSize();
    if (size <= 0)
        return nullptr;
    return new ProtocolPacket(response->getResponseDataPointer(), size);
}

void setRequestData(CCHttpRequest* request, const char* data, unsigned int length, lua_State* L) {
    if (!request)
        return;
    size_t available = 0;
    // The type is tested first because lua_tolstring would turn a number into a string in place.
    // When the pointers match, Lua's own length is used, which counts zero bytes that strlen would
    // stop at.
    const char* s = L && lua_type(L, 2) == LUA_TSTRING ? lua_tolstring(L, 2, &available) : nullptr;
    if (!data)
        available = 0;
    else if (s != data)
        available = std::strlen(data);
    // The smaller length wins: asking for 100 bytes of a 12-byte string sends 12.
    request->setRequestData(data,
                            length < available ? length : static_cast<unsigned int>(available));
}
