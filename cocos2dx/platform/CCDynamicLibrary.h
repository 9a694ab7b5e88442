// Shared libraries opened at run time, for back ends only some runs use (the SDL2 window, the
// SDL2_mixer audio): a headless run then never loads them nor the libraries they pull in.
// A missing library or symbol is a log line and a null result, never a stop.
#ifndef __CC_DYNAMIC_LIBRARY_H__
#define __CC_DYNAMIC_LIBRARY_H__

#include "CCPlatformMacros.h"

NS_CC_BEGIN

class CCDynamicLibrary {
public:
    // The library of that file name (e.g. "libSDL2-2.0.so.0"), opened on the first call and
    // kept for the process: unloading a driver stack would strand its own allocations.
    // Null, with a log line, when it cannot be opened.
    static void* open(const char* fileName);
    // The address of a symbol of an opened library; null, with a log line, when it is missing.
    static void* symbol(void* library, const char* name);
};

// Fills the function pointer `slot` with the symbol of its own name from `library`; evaluates
// to false when it is missing. For tables of entry points declared from a library's headers.
#define CC_RESOLVE_SYMBOL(library, table, name)               \
    ((table).name = reinterpret_cast<decltype((table).name)>( \
         cocos2d::CCDynamicLibrary::symbol((library), #name))) != nullptr

NS_CC_END

#endif
