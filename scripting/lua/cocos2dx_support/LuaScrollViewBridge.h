// The scroll and table views' way into the scripts: handlers called through the running Lua
// engine's stack. Installed by CCLuaEngine::init.
#ifndef __LUA_SCROLL_VIEW_BRIDGE_H__
#define __LUA_SCROLL_VIEW_BRIDGE_H__

namespace cocos2d {
void installLuaScrollViewBridge();
}

#endif
