#include "CCTextRasterizer.h"

#include <algorithm>
#include <cmath>

#include "CCCommon.h"
#include "CCFreeTypeFont.h"
#include "CCTextLayout.h"

NS_CC_BEGIN

namespace {

// Limits of one drawn text: a side as long as GL textures commonly allow, and an area of 64 MB
// of RGBA, so that a hostile text cannot make the client allocate without bound.
const int kMaxBitmapSide = 8192;
const long kMaxBitmapPixels = 4096L * 4096L;

// Coverage planes (one byte per pixel) for the fill and the stroke; composed at the end.
struct Plane {
    int width;
    int height;
    std::vector<uint8_t> data;
    Plane(int w, int h) : width(w), height(h), data(static_cast<size_t>(w) * h, 0) {}
    void blit(const CCGlyphBitmap& glyph, int x0, int y0) {
        for (int y = 0; y < glyph.rows; ++y) {
            int ty = y0 + y;
            if (ty < 0 || ty >= height) {
                continue;
            }
            for (int x = 0; x < glyph.width; ++x) {
                int tx = x0 + x;
                if (tx < 0 || tx >= width) {
                    continue;
                }
                uint8_t& dst = data[static_cast<size_t>(ty) * width + tx];
                uint8_t src = glyph.coverage[static_cast<size_t>(y) * glyph.width + x];
                dst = static_cast<uint8_t>(std::min(255, dst + src));
            }
        }
    }
};

// Box blur of a coverage plane, radius in pixels (two passes approximate a soft shadow). Each
// pass keeps a running sum of its window and walks the plane row by row, so the cost does not
// grow with the radius and the vertical pass reads memory in order. Window averages use a
// reciprocal instead of a division per pixel: floor(sum / n) == (sum * ceil(2^32 / n)) >> 32
// holds for the sums of n coverage bytes while n < 4096; wider windows divide.
void blur(Plane& plane, int radius) {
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

    Plane fill(width, height);
    Plane stroke(width, height);
    float top = static_cast<float>(marginY);
    if (request.vAlignment == kCCVerticalTextAlignmentCenter) {
        top += (boxHeight - layout.height) / 2;
    } else if (request.vAlignment == kCCVerticalTextAlignmentBottom) {
        top += boxHeight - layout.height;
    }
    bool withStroke = request.strokeEnabled && request.strokeSize > 0;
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
            fill.blit(glyph, penX + glyph.left, penY - glyph.top);
            if (withStroke) {
                CCGlyphBitmap outline;
                CCFreeTypeFont::renderGlyph(face, fontSize, cp, request.strokeSize, outline);
                stroke.blit(outline, penX + outline.left, penY - outline.top);
            }
            x += measured->advance(cp);
        }
    }

    out.width = width;
    out.height = height;
    out.rgba.assign(static_cast<size_t>(width) * height * 4, 0);

    if (request.shadowEnabled && request.shadowOpacity > 0) {
        Plane shadow(width, height);
        for (size_t i = 0; i < fill.data.size(); ++i) {
            shadow.data[i] = std::max(fill.data[i], withStroke ? stroke.data[i] : uint8_t(0));
        }
        blur(shadow, static_cast<int>(std::lround(request.shadowBlur)));
        int dx = static_cast<int>(std::lround(request.shadowOffset.width));
        int dy = -static_cast<int>(std::lround(request.shadowOffset.height));  // y up → rows down
        unsigned opacity =
            static_cast<unsigned>(std::lround(std::clamp(request.shadowOpacity, 0.0f, 1.0f) * 255));
        uint8_t alphaOf[256];
        for (unsigned c = 0; c < 256; ++c) {
            alphaOf[c] = static_cast<uint8_t>(div255(c * opacity));
        }
        int x0 = std::max(0, dx), x1 = std::min(width, width + dx);
        for (int y = std::max(0, dy); y < std::min(height, height + dy); ++y) {
            const uint8_t* src = &shadow.data[static_cast<size_t>(y - dy) * width];
            uint8_t* dst = &out.rgba[static_cast<size_t>(y) * width * 4];
            for (int x = x0; x < x1; ++x) {
                uint8_t coverage = src[x - dx];
                if (coverage != 0) {
                    over(dst + x * 4, request.shadowColor, alphaOf[coverage]);
                }
            }
        }
    }
    for (size_t i = 0; i < fill.data.size(); ++i) {
        uint8_t* px = &out.rgba[i * 4];
        if (withStroke && stroke.data[i]) {
            over(px, request.strokeColor, stroke.data[i]);
        }
        if (fill.data[i]) {
            over(px, request.fillColor, fill.data[i]);
        }
    }
    return true;
}

NS_CC_END
