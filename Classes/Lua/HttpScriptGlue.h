// The script API's HTTP operations that need the game's ProtocolPacket or the script's own
// string, declared in HttpClient.pkg as methods of the engine's HTTP classes (tolua_outside):
// the engine extension knows neither packets nor Lua.
#ifndef __HTTP_SCRIPT_GLUE_H__
#define __HTTP_SCRIPT_GLUE_H__

#include "HttpClient.h"

class ProtocolPacket;
struct lua_State;

// Empty in C++: tolua++ writes it in front of the generated calls.
#define tolua_outside

// A packet of the gzip file inflated into the 51,200-byte area; null when nothing came out.
ProtocolPacket* getPacketFromFile(cocos2d::extension::CCHttpClient* client, const char* path);
// A packet holding a copy of the processed body; null when the data size is 0.
ProtocolPacket* getResponsePacket(cocos2d::extension::CCHttpResponse* response);
// The request body from a script string: no more bytes than the string holds (the binding
// passes the state; the data is argument 2).
void setRequestData(cocos2d::extension::CCHttpRequest* request, const char* data,
                    unsigned int length, lua_State* L);

#endif
