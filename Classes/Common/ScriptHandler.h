// Calling a script handler of a widget: the widget's native holders keep handler ids and call
// them through the Lua engine with typed object arguments.
#ifndef __COMMON_SCRIPT_HANDLER_H__
#define __COMMON_SCRIPT_HANDLER_H__

namespace cocos2d {
class CCObject;
}

namespace Quill {

// Calls the handler with (first as firstType, second as secondType); second may be null (then
// pushed as nil). A handler id of 0 or less, or no script engine, does nothing; returns the
// handler's result (0 when it did not run).
int callWidgetHandler(int handler, cocos2d::CCObject* first, const char* firstType,
                      cocos2d::CCObject* second, const char* secondType);

}  // namespace Quill

#endif
