/*
 * Wraps dlopen and dlsym so that failures are logged and returned as null.
 */
#include "CCDynamicLibrary.h"

#include <dlfcn.h>

#include "CCCommon.h"

NS_CC_BEGIN

void* CCDynamicLibrary::open(const char* fileName) {
    if (!fileName)
        return nullptr;
    // RTLD_NOW makes unresolved symbols fail here and not at a later call.
    void* library = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        CCLog("cannot load %s: %s", fileName, dlerror());
    return library;
}

void* CCDynamicLibrary::symbol(void* library, const char* name) {
    if (!library || !name)
        return nullptr;
    // Drops any older error, so the text read below belongs to this lookup.
    dlerror();
    void* address = dlsym(library, name);
    if (!address) {
        const char* why = dlerror();
        CCLog("missing symbol %s (%s)", name, why ? why : "null address");
    }
    return address;
}

NS_CC_END
