#include "CCTextRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CCCommon.h"
#include "CCFreeTypeFont.h"
#include "CCTextLayout.h"

NS_CC_BEGIN

namespace {

// Limits of one drawn text: a side as long as GL textures commonly allow, and an area of 64 MB
// of RGBA, so that a hostile text cannot make the client allocate without bound.
const int kMaxBitmapSide = 8192;
const long kMaxBitmapPixels = 4096L * 4096L;

// A coverage plane of the given size, all 0, its box empty.
void initPlane(CCTextCoverage& plane, int w, int h) {
    plane.width = w;
    plane.height = h;
    plane.data.assign(static_cast<size_t>(w) * h, 0);
    plane.x0 = w, plane.y0 = h, plane.x1 = 0, plane.y1 = 0;
}

// Adds a glyph's coverage (saturating) with its top-left corner at (x0, y0), and widens the
// plane's box by what it touched.
void blit(CCTextCoverage& plane, const CCGlyphBitmap& glyph, int x0, int y0) {
    int fromX = std::max(0, -x0), toX = std::min(glyph.width, plane.width - x0);
    int fromY = std::max(0, -y0), toY = std::min(glyph.rows, plane.height - y0);
    if (fromX >= toX || fromY >= toY) {
        return;
    }
    // Rows are addressed from the first column drawn: a glyph hanging over the left edge
    // (x0 < 0) must not form a pointer ahead of the row.
    for (int y = fromY; y < toY; ++y) {
        uint8_t* dst = &plane.data[static_cast<size_t>(y0 + y) * plane.width + (x0 + fromX)];
        const uint8_t* src = &glyph.coverage[static_cast<size_t>(y) * glyph.width + fromX];
        for (int x = 0; x < toX - fromX; ++x) {
            dst[x] = static_cast<uint8_t>(std::min(255, dst[x] + src[x]));
        }
    }
    plane.x0 = std::min(plane.x0, x0 + fromX);
    plane.x1 = std::max(plane.x1, x0 + toX);
    plane.y0 = std::min(plane.y0, y0 + fromY);
    plane.y1 = std::max(plane.y1, y0 + toY);
}

// Box blur of a coverage plane, radius in pixels (two passes approximate a soft shadow). Each
// pass keeps a running sum of its window and walks the plane row by row, so the cost does not
// grow with the radius and the vertical pass reads memory in order. Window averages use a
// reciprocal instead of a division per pixel: floor(sum / n) == (sum * ceil(2^32 / n)) >> 32
// holds for the sums of n coverage bytes while n < 4096; wider windows divide.
void blur(CCTextCoverage& plane, int radius) {
    if (radius <= 0) {
        return;
    }
    const int w = plane.width;
    const int h = plane.height;
    const int widest = std::min(2 * radius + 1, std::max(w, h));
    std::vector<uint64_t> reciprocal(static_cast<size_t>(widest) + 1, 0);
    for (int n = 1; n <= widest; ++n) {
        reciprocal[n] = ((uint64_t(1) << 32) + n - 1) / n;
    }
    const bool exact = widest < 4096;
    auto average = [&reciprocal, exact](uint32_t sum, int n) {
        return static_cast<uint8_t>(exact ? (sum * reciprocal[n]) >> 32 : sum / n);
    };
    std::vector<uint8_t> tmp(plane.data.size());
    for (int y = 0; y < h; ++y) {
        const uint8_t* src = &plane.data[static_cast<size_t>(y) * w];
        uint8_t* dst = &tmp[static_cast<size_t>(y) * w];
        uint32_t sum = 0;
        for (int k = 0; k <= std::min(w - 1, radius); ++k) {
            sum += src[k];
        }
        // Windows cut by the row's ends, then the full windows, then the cut ones again.
        int x = 0;
        int fullFrom = std::min(radius, w);
        int fullTo = std::max(fullFrom, w - radius - 1);
        for (; x < fullFrom; ++x) {
            dst[x] = average(sum, std::min(w - 1, x + radius) + 1);
            if (x + radius + 1 < w) {
                sum += src[x + radius + 1];
            }
        }
        const uint64_t full = reciprocal[std::min(widest, 2 * radius + 1)];
        const int n = 2 * radius + 1;
        for (; x < fullTo; ++x) {
            dst[x] = static_cast<uint8_t>(exact ? (sum * full) >> 32 : sum / n);
            sum += src[x + radius + 1];
            sum -= src[x - radius];
        }
        for (; x < w; ++x) {
            dst[x] = average(sum, std::min(w - 1, x + radius) - std::max(0, x - radius) + 1);
            if (x + radius + 1 < w) {
                sum += src[x + radius + 1];
            }
            if (x - radius >= 0) {
                sum -= src[x - radius];
            }
        }
    }
    std::vector<uint32_t> sums(static_cast<size_t>(w), 0);
    int lo = 0, hi = -1;
    for (int y = 0; y < h; ++y) {
        for (int want = std::min(h - 1, y + radius); hi < want;) {
            const uint8_t* row = &tmp[static_cast<size_t>(++hi) * w];
            for (int x = 0; x < w; ++x) {
                sums[x] += row[x];
            }
        }
        for (int want = std::max(0, y - radius); lo < want; ++lo) {
            const uint8_t* row = &tmp[static_cast<size_t>(lo) * w];
            for (int x = 0; x < w; ++x) {
                sums[x] -= row[x];
            }
        }
        int n = hi - lo + 1;
        const uint64_t m = reciprocal[n];
        uint8_t* dst = &plane.data[static_cast<size_t>(y) * w];
        if (exact) {
            for (int x = 0; x < w; ++x) {
                dst[x] = static_cast<uint8_t>((sums[x] * m) >> 32);
            }
        } else {
            for (int x = 0; x < w; ++x) {
                dst[x] = static_cast<uint8_t>(sums[x] / n);
            }
        }
    }
}

// x / 255 rounded to the nearest integer, for x up to 255 * 255 * 2.
inline unsigned div255(unsigned x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Source-over of a premultiplied colour with coverage (0..255) onto a premultiplied pixel.
// Every pixel of every layer goes through here, so it is integer arithmetic only.
inline void over(uint8_t* px, const ccColor3B& color, unsigned coverage) {
    if (coverage == 0) {
        return;
    }
    if (coverage >= 255) {
        px[0] = color.r, px[1] = color.g, px[2] = color.b, px[3] = 255;
        return;
    }
    unsigned keep = 255 - coverage;
    px[0] = static_cast<uint8_t>(div255(color.r * coverage + px[0] * keep));
    px[1] = static_cast<uint8_t>(div255(color.g * coverage + px[1] * keep));
    px[2] = static_cast<uint8_t>(div255(color.b * coverage + px[2] * keep));
    px[3] = static_cast<uint8_t>(div255(255 * coverage + px[3] * keep));
}

}  // namespace

void ccComposeText(const CCTextRenderRequest& request, const CCTextCoverage& fill,
                   const CCTextCoverage* stroke, CCTextBitmap& out) {
    out = CCTextBitmap();
    const int width = fill.width;
    const int height = fill.height;
    if (width <= 0 || height <= 0 || fill.data.size() != static_cast<size_t>(width) * height) {
        return;
    }
    if (stroke && (stroke->width != width || stroke->height != height ||
                   stroke->data.size() != fill.data.size())) {
        CCLog("text stroke of %dx%d on a fill of %dx%d: not drawn", stroke->width, stroke->height,
              width, height);
        stroke = nullptr;
    }
    bool withStroke = stroke != nullptr;
    out.width = width;
    out.height = height;
    out.rgba.assign(static_cast<size_t>(width) * height * 4, 0);

    // The ink: where the fill or the stroke has coverage. Pixels outside the ink and outside
    // its shadow stay transparent.
    int inkX0 = std::max(0, fill.x0), inkY0 = std::max(0, fill.y0);
    int inkX1 = std::min(width, fill.x1), inkY1 = std::min(height, fill.y1);
    if (withStroke && stroke->x0 < stroke->x1 && stroke->y0 < stroke->y1) {
        if (inkX0 >= inkX1 || inkY0 >= inkY1) {
            inkX0 = stroke->x0, inkY0 = stroke->y0, inkX1 = stroke->x1, inkY1 = stroke->y1;
        } else {
            inkX0 = std::min(inkX0, stroke->x0), inkX1 = std::max(inkX1, stroke->x1);
            inkY0 = std::min(inkY0, stroke->y0), inkY1 = std::max(inkY1, stroke->y1);
        }
        inkX0 = std::max(0, inkX0), inkY0 = std::max(0, inkY0);
        inkX1 = std::min(width, inkX1), inkY1 = std::min(height, inkY1);
    }
    if (inkX0 >= inkX1 || inkY0 >= inkY1) {
        return;  // nothing drawn: a transparent bitmap
    }
    int areaX0 = inkX0, areaY0 = inkY0, areaX1 = inkX1, areaY1 = inkY1;

    // A premultiplied colour at each coverage, as source-over puts it on a transparent pixel.
    typedef uint32_t ColorTable[256];
    auto fillTable = [](const ccColor3B& color, const uint8_t* alphaOf, ColorTable& table) {
        for (unsigned c = 0; c < 256; ++c) {
            uint8_t px[4] = {0, 0, 0, 0};
            over(px, color, alphaOf ? alphaOf[c] : c);
            std::memcpy(&table[c], px, 4);
        }
    };

    bool withShadow = request.shadowEnabled && request.shadowOpacity > 0;
    int dx = 0, dy = 0;
    // The blurred shadow's coverage; an unblurred one is read from the fill and the stroke.
    std::vector<uint8_t> shadowPlane;
    ColorTable shadowColors;
    if (withShadow) {
        dx = static_cast<int>(std::lround(request.shadowOffset.width));
        dy = -static_cast<int>(std::lround(request.shadowOffset.height));  // y up → rows down
        unsigned opacity =
            static_cast<unsigned>(std::lround(std::clamp(request.shadowOpacity, 0.0f, 1.0f) * 255));
        uint8_t alphaOf[256];
        for (unsigned c = 0; c < 256; ++c) {
            alphaOf[c] = static_cast<uint8_t>(div255(c * opacity));
        }
        fillTable(request.shadowColor, alphaOf, shadowColors);
        int radius = static_cast<int>(std::lround(request.shadowBlur));
        int spread = 0;
        if (radius > 0) {
            // The shadow's coverage is the larger of fill and stroke, blurred: a plane of its
            // own.
            CCTextCoverage shadow;
            initPlane(shadow, width, height);
            for (int y = inkY0; y < inkY1; ++y) {
                size_t row = static_cast<size_t>(y) * width;
                for (int x = inkX0; x < inkX1; ++x) {
                    shadow.data[row + x] = std::max(
                        fill.data[row + x], withStroke ? stroke->data[row + x] : uint8_t(0));
                }
            }
            blur(shadow, radius);
            spread = radius;
            shadowPlane.swap(shadow.data);
        }
        // The shadow's box: the ink's, widened by the blur, moved by the offset, on the bitmap.
        int sx0 = std::max({0, dx, inkX0 - spread + dx});
        int sx1 = std::min({width, width + dx, inkX1 + spread + dx});
        int sy0 = std::max({0, dy, inkY0 - spread + dy});
        int sy1 = std::min({height, height + dy, inkY1 + spread + dy});
        if (sx0 < sx1 && sy0 < sy1) {
            areaX0 = std::min(areaX0, sx0), areaX1 = std::max(areaX1, sx1);
            areaY0 = std::min(areaY0, sy0), areaY1 = std::max(areaY1, sy1);
        }
    }
    ColorTable fillColors, strokeColors;
    fillTable(request.fillColor, nullptr, fillColors);
    if (withStroke) {
        fillTable(request.strokeColor, nullptr, strokeColors);
    }
    const uint32_t opaqueFill = fillColors[255];
    const uint32_t opaqueStroke = withStroke ? strokeColors[255] : 0;

    // One pass over the area, bottom layer first: shadow, stroke, fill. A pixel starts
    // transparent, so the first layer that covers it is a table look-up; a fully covering layer
    // hides what lies below it.
    auto layer = [](uint32_t pixel, const ccColor3B& color, const ColorTable& table,
                    unsigned coverage) -> uint32_t {
        if (pixel == 0) {
            return table[coverage];
        }
        uint8_t px[4];
        std::memcpy(px, &pixel, 4);
        over(px, color, coverage);
        std::memcpy(&pixel, px, 4);
        return pixel;
    };
    for (int y = areaY0; y < areaY1; ++y) {
        size_t row = static_cast<size_t>(y) * width;
        const uint8_t* fillRow = &fill.data[row];
        const uint8_t* strokeRow = withStroke ? &stroke->data[row] : nullptr;
        // The shadow's coverage for this row, before its offset: blurred, or the larger of fill
        // and stroke.
        const uint8_t* shadowRow = nullptr;
        const uint8_t* shadowFill = nullptr;
        const uint8_t* shadowStroke = nullptr;
        int shadowX0 = 0, shadowX1 = 0;
        if (withShadow && y - dy >= 0 && y - dy < height) {
            size_t from = static_cast<size_t>(y - dy) * width;
            if (!shadowPlane.empty()) {
                shadowRow = &shadowPlane[from];
            } else {
                shadowFill = &fill.data[from];
                shadowStroke = withStroke ? &stroke->data[from] : nullptr;
            }
            shadowX0 = std::max(0, dx), shadowX1 = std::min(width, width + dx);
        }
        uint8_t* dst = &out.rgba[row * 4];
        for (int x = areaX0; x < areaX1; ++x) {
            unsigned f = fillRow[x];
            unsigned k = strokeRow ? strokeRow[x] : 0;
            uint32_t pixel = 0;
            if (f >= 255) {
                pixel = opaqueFill;
            } else {
                if (k >= 255) {
                    pixel = opaqueStroke;  // hides the shadow
                } else {
                    if (x >= shadowX0 && x < shadowX1) {
                        unsigned c = shadowRow ? shadowRow[x - dx]
                                     : shadowStroke
                                         ? std::max(shadowFill[x - dx], shadowStroke[x - dx])
                                         : shadowFill[x - dx];
                        pixel = shadowColors[c];
                    }
                    if (k) {
                        pixel = layer(pixel, request.strokeColor, strokeColors, k);
                    }
                }
                if (f) {
                    pixel = layer(pixel, request.fillColor, fillColors, f);
                }
            }
            if (pixel) {
                std::memcpy(dst + x * 4, &pixel, 4);
            }
        }
    }
}

bool ccRenderText(const CCTextRenderRequest& request, CCTextBitmap& out) {
    out = CCTextBitmap();
    if (request.text.size() > kMaxTextBytes) {
        CCLog("text of %zu bytes is longer than %zu bytes: not drawn", request.text.size(),
              kMaxTextBytes);
        return false;
    }
    float fontSize = request.fontSize > 0 ? request.fontSize : 12;
    CCTextLayout layout = ccLayoutText(CCTextMeasurer::shared(), request.text, request.fontName,
                                       fontSize, request.dimensions.width);
    if (request.text.empty() && request.dimensions.width <= 0 && request.dimensions.height <= 0) {
        return false;
    }

    int marginX = 0, marginY = 0;
    if (request.strokeEnabled && request.strokeSize > 0) {
        marginX = marginY = static_cast<int>(std::ceil(request.strokeSize));
    }
    if (request.shadowEnabled) {
        marginX =
            std::max(marginX, static_cast<int>(std::ceil(std::fabs(request.shadowOffset.width))));
        marginY =
            std::max(marginY, static_cast<int>(std::ceil(std::fabs(request.shadowOffset.height))));
    }
    float boxWidth =
        request.dimensions.width > layout.width ? request.dimensions.width : layout.width;
    float boxHeight =
        request.dimensions.height > layout.height ? request.dimensions.height : layout.height;
    int width = static_cast<int>(std::ceil(boxWidth)) + 2 * marginX;
    int height = static_cast<int>(std::ceil(boxHeight)) + 2 * marginY;
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
        static_cast<long>(width) * height > kMaxBitmapPixels) {
        return false;
    }

    CCTextCoverage fill, stroke;
    initPlane(fill, width, height);
    bool withStroke = request.strokeEnabled && request.strokeSize > 0;
    if (withStroke) {
        initPlane(stroke, width, height);
    }
    float top = static_cast<float>(marginY);
    if (request.vAlignment == kCCVerticalTextAlignmentCenter) {
        top += (boxHeight - layout.height) / 2;
    } else if (request.vAlignment == kCCVerticalTextAlignmentBottom) {
        top += boxHeight - layout.height;
    }
    CCFreeTypeFont::Font face = CCFreeTypeFont::find(request.fontName);
    // Advances come from the measurer so drawing and measuring agree.
    std::unique_ptr<CCTextMeasurer::Font> measured =
        CCTextMeasurer::shared()->font(request.fontName, fontSize);
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const CCTextLine& line = layout.lines[i];
        float x = static_cast<float>(marginX);
        if (request.hAlignment == kCCTextAlignmentCenter) {
            x += (boxWidth - line.width) / 2;
        } else if (request.hAlignment == kCCTextAlignmentRight) {
            x += boxWidth - line.width;
        }
        float baseline = top + layout.lineHeight * static_cast<float>(i) + layout.ascent;
        size_t pos = 0;
        while (pos < line.text.size()) {
            uint32_t cp = text_utf8::next(line.text, pos);
            CCGlyphBitmap glyph;
            if (!CCFreeTypeFont::renderGlyph(face, fontSize, cp, 0, glyph)) {
                return false;
            }
            int penX = static_cast<int>(std::lround(x));
            int penY = static_cast<int>(std::lround(baseline));
            blit(fill, glyph, penX + glyph.left, penY - glyph.top);
            if (withStroke) {
                CCGlyphBitmap outline;
                CCFreeTypeFont::renderGlyph(face, fontSize, cp, request.strokeSize, outline);
                blit(stroke, outline, penX + outline.left, penY - outline.top);
            }
            x += measured->advance(cp);
        }
    }

    ccComposeText(request, fill, withStroke ? &stroke : nullptr, out);
    return true;
}

NS_CC_END
