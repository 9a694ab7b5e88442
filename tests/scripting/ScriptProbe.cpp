#include "ScriptProbe.h"

// In the order a hand-written wrapper may include them (compiled with our warnings).
#include "tolua++.h"
#include "LuaBinding.h"

#include "CCLuaEngine.h"

int ProbeValue::alive = 0;
int ProbePlain::alive = 0;
int ProbeObject::alive = 0;
ProbeObject* ProbeObject::last = nullptr;

int ProbePlain::callHandler(int argument) {
    cocos2d::CCLuaStack* stack = cocos2d::CCLuaEngine::defaultEngine()->getLuaStack();
    stack->clean();
    stack->pushInt(argument);
    int ret = stack->executeFunctionByHandler(handler, 1);
    stack->clean();
    return ret;
}
