/*
 * Fills the table of SDL2 functions on the first ccSdlVideo() call and remembers the outcome, so a
 * failed load is not tried again.
 */
#include "CCSdlVideo.h"

#include "CCDynamicLibrary.h"

NS_CC_BEGIN

namespace {
const CCSdlVideo* s_loadedTable = nullptr;
}  // namespace

const CCSdlVideo* ccSdlVideoIfLoaded() {
    return s_loadedTable;
}

const CCSdlVideo* ccSdlVideo() {
    static CCSdlVideo table;
    static const bool s_loaded = [] {
        void* library = CCDynamicLibrary::open("libSDL2-2.0.so.0");
        bool ok = library != nullptr;
// Once one lookup fails, ok && skips the rest.
#define CC_SDL_RESOLVE(name) ok = ok && CC_RESOLVE_SYMBOL(library, table, name);
        CC_SDL_VIDEO_FUNCTIONS(CC_SDL_RESOLVE)
#undef CC_SDL_RESOLVE
        return ok;
    }();
    s_loadedTable = s_loaded ? &table : nullptr;
    return s_loadedTable;
}

NS_CC_END
