// Chat lines, player names and notices from the server are measured and drawn with the machine's
// real fonts. Any text, in any of a few font names (families, a font file, a name nothing
// matches), at any size, alignment, box, stroke and shadow, must measure to finite widths and
// draw into a bitmap of exactly its stated size whose pixels are premultiplied (no colour
// component above alpha) — or be refused as empty or too large.
//
// Input: font, size, flags, box width, box height, stroke, shadow offset, then the text.
//
// The work per input grows with the pixels drawn (every plane is composed and blurred whole),
// so sizes are kept small: fonts up to 16 points, boxes up to 63 points a side, strokes up to
// 7.5 pixels and texts up to 64 bytes. Wrapping, clipping, alignment, fallback fonts, strokes
// and shadows are all reached at these sizes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CCTextLayout.h"
#include "CCTextMeasurer.h"
#include "CCTextRasterizer.h"
#include "FuzzSupport.h"

USING_NS_CC;

namespace {

const char* const kFonts[] = {
    "Arial",
    "Helvetica-Bold",
    "DejaVu Sans Mono",
    "fonts/Marker Felt.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "No Such Font 12345",
    "",
    "WenQuanYi Micro Hei",
};

const size_t kMaxText = 64;

void check(bool condition) {
    if (!condition)
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8 || size > 8 + kMaxText)
        return 0;
    bmfuzz::Input in(data, size);
    CCTextRenderRequest request;
    request.fontName = kFonts[in.byte() % (sizeof(kFonts) / sizeof(kFonts[0]))];
    request.fontSize = static_cast<float>(in.byte() % 16) + (in.byte() % 4) * 0.25f;
    uint8_t flags = in.byte();
    request.dimensions = CCSizeMake(in.byte() % 64, (flags & 0x80) ? in.byte() % 64 : 0);
    request.hAlignment = static_cast<CCTextAlignment>(flags % 3);
    request.vAlignment = static_cast<CCVerticalTextAlignment>((flags / 3) % 3);
    request.strokeEnabled = flags & 0x10;
    request.strokeSize = (in.byte() % 16) * 0.5f;
    request.shadowEnabled = flags & 0x20;
    uint8_t shadow = in.byte();
    request.shadowOffset = CCSizeMake((shadow & 0x0F) - 8.0f, (shadow >> 4) - 8.0f);
    request.shadowBlur = (flags & 0x40) ? 2.0f : 0.0f;
    request.shadowOpacity = 0.75f;
    request.fillColor = ccc3(255, 200, 40);
    request.text = in.rest().substr(0, kMaxText);

    CCTextMeasurer* measurer = CCTextMeasurer::shared();
    float width = measurer->measure(request.fontName, request.fontSize, request.text);
    check(std::isfinite(width) && width >= 0);
    float line = measurer->lineHeight(request.fontName, request.fontSize);
    check(std::isfinite(line) && line >= 0);
    CCTextLayout layout = ccLayoutText(measurer, request.text, request.fontName, request.fontSize,
                                       request.dimensions.width);
    check(std::isfinite(layout.width) && std::isfinite(layout.height));

    CCTextBitmap bitmap;
    if (!ccRenderText(request, bitmap))
        return 0;
    check(bitmap.width > 0 && bitmap.height > 0 && bitmap.width <= 8192 && bitmap.height <= 8192);
    check(bitmap.rgba.size() == static_cast<size_t>(bitmap.width) * bitmap.height * 4);
    for (size_t i = 0; i < bitmap.rgba.size(); i += 4) {
        uint8_t a = bitmap.rgba[i + 3];
        check(bitmap.rgba[i] <= a && bitmap.rgba[i + 1] <= a && bitmap.rgba[i + 2] <= a);
    }
    return 0;
}
