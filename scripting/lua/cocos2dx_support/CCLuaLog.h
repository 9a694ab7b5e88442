// CCLuaLog(text): a script's line in the engine log. The text is written as it is: format
// directives in it ("%s", "%n") are not interpreted.
#ifndef __CC_LUA_LOG_H__
#define __CC_LUA_LOG_H__

#include "CCCommon.h"

inline void CCLuaLog(const char* text) {
    cocos2d::CCLog("%s", text ? text : "");
}

#endif
