// Calling a widget's script handler with plain integer arguments (page numbers, codes).
#ifndef __COMMON_INT_HANDLER_CALL_H__
#define __COMMON_INT_HANDLER_CALL_H__

#include <initializer_list>

namespace Quill {

// Calls the handler with the integers in order. A handler id of 0 or less, or no Lua engine,
// does nothing; returns the handler's result (0 when it did not run).
int callIntHandler(int handler, std::initializer_list<int> args);

}  // namespace Quill

#endif
