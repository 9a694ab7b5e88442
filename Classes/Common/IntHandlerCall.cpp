/*
 * Runs a Lua handler by id on the engine's Lua stack, which it clears before and after the call.
 */
#include "IntHandlerCall.h"

#include "CCLuaEngine.h"
#include "CCScriptSupport.h"

using namespace cocos2d;

namespace Quill {

int callIntHandler(int handler, std::initializer_list<int> args) {
    if (handler <= 0)
        return 0;
    CCLuaEngine* engine =
        dynamic_cast<CCLuaEngine*>(CCScriptEngineManager::sharedManager()->getScriptEngine());
    if (!engine || !engine->getLuaStack())
        return 0;
    CCLuaStack* stack = engine->getLuaStack();
    stack->clean();
    for (int value : args)
        stack->pushInt(value);
    int result = stack->executeFunctionByHandler(handler, (int)args.size());
    // The result is already a plain int, so clearing the stack cannot lose it.
    stack->clean();
    return result;
}

}  // namespace Quill
