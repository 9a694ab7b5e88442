/*
 * Bridges native widgets to Lua callbacks: it clears the Lua stack, pushes two arguments, runs the
 * handler and returns its result.
 */
#include "ScriptHandler.h"

#include "CCLuaEngine.h"
#include "CCScriptSupport.h"

using namespace cocos2d;

namespace Quill {

int callWidgetHandler(int handler, CCObject* first, const char* firstType, CCObject* second,
                      const char* secondType) {
    if (handler <= 0) {
        return 0;
    }
    // Only a Lua engine that is already installed: a widget never starts one.
    CCScriptEngineProtocol* installed = CCScriptEngineManager::sharedManager()->getScriptEngine();
    CCLuaEngine* engine = dynamic_cast<CCLuaEngine*>(installed);
    if (!engine || !engine->getLuaStack()) {
        return 0;
    }
    CCLuaStack* stack = engine->getLuaStack();
    stack->clean();
    stack->pushCCObject(first, firstType);
    if (second) {
        stack->pushCCObject(second, secondType);
    } else {
        // The call below passes a fixed argument count of 2, so an absent second object still
        // needs a slot on the stack.
        stack->pushNil();
    }
    int result = stack->executeFunctionByHandler(handler, 2);
    stack->clean();
    return result;
}

}  // namespace Quill
