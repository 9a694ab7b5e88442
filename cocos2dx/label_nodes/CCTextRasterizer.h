// Draws a text into an RGBA bitmap (8 bits per component, premultiplied alpha, rows top to
// bottom) with FreeType glyphs: fill colour, optional outline (stroke) and optional shadow.
// Lines come from ccLayoutText with the shared measurer, so what is drawn matches what labels
// measured.
#ifndef __CC_TEXT_RASTERIZER_H__
#define __CC_TEXT_RASTERIZER_H__

#include <cstdint>
#include <string>
#include <vector>

#include "ccTypes.h"

NS_CC_BEGIN

struct CCTextRenderRequest {
    std::string text;
    std::string fontName;
    float fontSize = 12;
    CCSize dimensions;  // 0 = unconstrained on that axis (width 0: no wrapping)
    CCTextAlignment hAlignment = kCCTextAlignmentLeft;
    CCVerticalTextAlignment vAlignment = kCCVerticalTextAlignmentTop;
    ccColor3B fillColor = ccWHITE;
    bool shadowEnabled = false;
    CCSize shadowOffset;  // x right, y up
    float shadowBlur = 0;
    float shadowOpacity = 0;  // 0..1
    ccColor3B shadowColor = ccBLACK;
    bool strokeEnabled = false;
    ccColor3B strokeColor = ccBLACK;
    float strokeSize = 0;
};

struct CCTextBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width × height × 4
};

// Bitmap size: the text block (widest line, lines × line height) or the dimensions where they
// are larger, plus margins for the stroke (its size rounded up) and the shadow offset. Returns
// false for an empty result (no text and no dimensions), a side beyond 8192 pixels or an area
// beyond 4096 × 4096 pixels, and (with a log line) for a text longer than kMaxTextBytes.
bool ccRenderText(const CCTextRenderRequest& request, CCTextBitmap& out);

// One coverage layer of a drawn text: a byte per pixel (0..255), width × height, rows top to
// bottom. Every non-zero byte lies in the box [x0, x1) × [y0, y1); a box with x0 >= x1 or
// y0 >= y1 is empty.
struct CCTextCoverage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> data;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The last step of ccRenderText: the layers composed into `out` (the fill's size), bottom up:
// the shadow (the larger of fill and stroke, blurred, moved by the offset, with the request's
// shadow fields), the stroke (null: none; the fill's size) in the stroke colour, the fill in
// the fill colour. A fill that is not width × height bytes gives an empty bitmap; a stroke of
// another size is left out (with a log line).
void ccComposeText(const CCTextRenderRequest& request, const CCTextCoverage& fill,
                   const CCTextCoverage* stroke, CCTextBitmap& out);

// Longest text drawn: far more than a 4096 × 4096 bitmap can show at any readable size.
const size_t kMaxTextBytes = 1024 * 1024;

NS_CC_END

#endif
