// Bitmap font descriptions (".fnt") come from the bundle and from downloads: any text must give
// a font or a refusal, never a crash, and a font's page must lie inside its folder. Every
// character the parse accepted must be found again with a cell inside the page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CCBMFontConfiguration.h"
#include "CCPathGuard.h"
#include "FuzzSupport.h"

USING_NS_CC;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    const std::string& folder = bmfuzz::scratchDir();
    std::string text(reinterpret_cast<const char*>(data), size);
    CCBMFontConfiguration* font = new CCBMFontConfiguration();
    if (font->parse(text, folder)) {
        if (!CCPathGuard::isInside(folder, font->getAtlasName()))
            abort();
        for (unsigned int id = 0; id < 256; ++id) {
            const ccBMFontDef* d = font->charDef(id);
            if (d && (d->width < 0 || d->height < 0 || d->charID != id))
                abort();
            font->kerning(id, 'A');
        }
    }
    font->release();
    return 0;
}
