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

// Box blur of a coverage plane, radius in pixels (two passes approximate a soft shadow).
void blur(Plane& plane, int radius) {
    if (radius <= 0) {
        return;
    }
    std::vector<uint8_t> tmp(plane.data.size());
    for (int pass = 0; pass < 2; ++pass) {
        bool horizontal = pass == 0;
        int outer = horizontal ? plane.height : plane.width;
        int inner = horizontal ? plane.width : plane.height;
        for (int o = 0; o < outer; ++o) {
            for (int i = 0; i < inner; ++i) {
                int sum = 0, count = 0;
                for (int k = std::max(0, i - radius); k <= std::min(inner - 1, i + radius); ++k) {
                    size_t index = horizontal ? static_cast<size_t>(o) * plane.width + k
                                              : static_cast<size_t>(k) * plane.width + o;
                    sum += plane.data[index];
                    ++count;
                }
                size_t index = horizontal ? static_cast<size_t>(o) * plane.width + i
                                          : static_cast<size_t>(i) * plane.width + o;
                tmp[index] = static_cast<uint8_t>(sum / count);
            }
        }
        plane.data.swap(tmp);
    }
}

// Source-over of a premultiplied colour with coverage onto a premultiplied pixel.
void over(uint8_t* px, const ccColor3B& color, float alpha) {
    if (alpha <= 0) {
        return;
    }
    float keep = 1.0f - alpha;
    px[0] = static_cast<uint8_t>(std::lround(color.r * alpha + px[0] * keep));
    px[1] = static_cast<uint8_t>(std::lround(color.g * alpha + px[1] * keep));
    px[2] = static_cast<uint8_t>(std::lround(color.b * alpha + px[2] * keep));
    px[3] = static_cast<uint8_t>(std::lround(255 * alpha + px[3] * keep));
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
        float opacity = std::clamp(request.shadowOpacity, 0.0f, 1.0f);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                int sx = x - dx, sy = y - dy;
                if (sx < 0 || sy < 0 || sx >= width || sy >= height) {
                    continue;
                }
                float a = shadow.data[static_cast<size_t>(sy) * width + sx] / 255.0f * opacity;
                over(&out.rgba[(static_cast<size_t>(y) * width + x) * 4], request.shadowColor, a);
            }
        }
    }
    for (size_t i = 0; i < fill.data.size(); ++i) {
        uint8_t* px = &out.rgba[i * 4];
        if (withStroke) {
            over(px, request.strokeColor, stroke.data[i] / 255.0f);
        }
        over(px, request.fillColor, fill.data[i] / 255.0f);
    }
    return true;
}

NS_CC_END
