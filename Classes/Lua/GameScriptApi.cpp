/*
 * Registers the game's Lua bindings first, then the base links that need their metatables.
 */
#include "GameScriptApi.h"

#include "CCLuaStack.h"

namespace Quill {

void registerGameScriptApi() {
    cocos2d::CCLuaStack::addRegistration(tolua_Game_open);
    cocos2d::CCLuaStack::addRegistration(tolua_namespaced_bases_open);
}

}  // namespace Quill
