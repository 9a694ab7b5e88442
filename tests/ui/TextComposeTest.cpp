// The composition of a text's layers (shadow, stroke, fill) against a plain reference written
// pixel by pixel: random coverage planes, offsets, blurs, opacities and colours must give the
// same bytes, so the composer's shortcuts (boxes, tables, skipped layers) change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "CCTextRasterizer.h"

using namespace cocos2d;

namespace {

// Builds the expected picture the slow way and checks that ccComposeText gives the same bytes.
// reference() lays the shadow over the whole plane, then the stroke and the fill on each pixel,
// and sends every blend through sourceOver and its rounding. The random helpers draw planes and
// colours from one seeded generator for the first test; the second feeds planes whose sizes or
// boxes do not fit. Because the comparison is exact, a change of rounding or layer order on either
// side makes it fail.
unsigned divide255(unsigned x) {
    // Adding half the divisor before the integer division does the rounding: 127 gives 509 / 510 =
    // 0 and 128 gives 511 / 510 = 1.
    return (x * 2 + 255) / 510;  // x / 255 rounded to the nearest, halves up
}

// Source-over of a premultiplied colour with coverage c onto a premultiplied pixel.
void sourceOver(uint8_t* px, const ccColor3B& color, unsigned c) {
    // Only a shortcut: with c = 0 the formula below gives back each byte unchanged.
    if (c == 0) {
        return;
    }
    unsigned keep = 255 - c;
    // The weights c and keep add up to 255, so the sum is at most 255 × 255 and the result fits a
    // byte. Colour 200 at coverage 128 over an empty pixel gives 25600 / 255, rounded to 100.
    px[0] = static_cast<uint8_t>(divide255(color.r * c + px[0] * keep));
    px[1] = static_cast<uint8_t>(divide255(color.g * c + px[1] * keep));
    px[2] = static_cast<uint8_t>(divide255(color.b * c + px[2] * keep));
    // Alpha is blended as a channel whose colour is 255, so an opaque pixel stays opaque.
    px[3] = static_cast<uint8_t>(divide255(255 * c + px[3] * keep));
}

// The mean of each window of 2r + 1 (cut at the edges), rounded down: along the rows, then
// along the columns.
std::vector<uint8_t> boxBlur(const std::vector<uint8_t>& in, int w, int h, int r) {
    std::vector<uint8_t> across(in.size()), out(in.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned sum = 0, n = 0;
            // n counts the cells really inside the plane, so edges are not darkened by missing
            // neighbours. The cell itself is in its window, so n is at least 1. With r = 1 the row
            // 255, 0, 0 becomes 127, 85, 0.
            for (int k = std::max(0, x - r); k <= std::min(w - 1, x + r); ++k, ++n) {
                sum += in[y * w + k];
            }
            across[y * w + x] = static_cast<uint8_t>(sum / n);
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned sum = 0, n = 0;
            for (int k = std::max(0, y - r); k <= std::min(h - 1, y + r); ++k, ++n) {
                // This pass reads the already rounded bytes of the first one. Doing columns before
                // rows, or rounding once at the end, could give other bytes.
                sum += across[k * w + x];
            }
            out[y * w + x] = static_cast<uint8_t>(sum / n);
        }
    }
    return out;
}

// Ignores the planes' boxes and visits each pixel. The fill must hold width × height bytes, and a
// stroke, if given, must have the same size, since both are read with the same index.
std::vector<uint8_t> reference(const CCTextRenderRequest& request, const CCTextCoverage& fill,
                               const CCTextCoverage* stroke) {
    int w = fill.width, h = fill.height;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0);
    if (request.shadowEnabled && request.shadowOpacity > 0) {
        std::vector<uint8_t> shadow(fill.data);
        // The shadow is cast by fill and stroke together, taking the larger coverage at each
        // pixel. Testing the pointer in the loop condition skips the merge when there is no
        // stroke.
        for (size_t i = 0; stroke && i < shadow.size(); ++i) {
            shadow[i] = std::max(shadow[i], stroke->data[i]);
        }
        // Rounded to whole pixels, so a blur of 0.4 becomes 0 and leaves the shadow sharp.
        int radius = static_cast<int>(std::lround(request.shadowBlur));
        if (radius > 0) {
            shadow = boxBlur(shadow, w, h, radius);
        }
        int dx = static_cast<int>(std::lround(request.shadowOffset.width));
        // The sign is flipped because a positive offset height moves the shadow towards smaller
        // row numbers: with height 3, row 2 takes its shadow from row 5.
        int dy = -static_cast<int>(std::lround(request.shadowOffset.height));
        // Clamped before scaling, so 1.5 counts as 255 and 0.8 becomes 204.
        unsigned opacity = static_cast<unsigned>(
            std::lround(std::min(1.0f, std::max(0.0f, request.shadowOpacity)) * 255));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int sx = x - dx, sy = y - dy;
                // Pixels whose source lies outside the plane get no shadow; without the test, a
                // shifted column would read from a neighbouring row or past the data.
                if (sx >= 0 && sx < w && sy >= 0 && sy < h) {
                    sourceOver(&rgba[(y * w + x) * 4], request.shadowColor,
                               divide255(shadow[sy * w + sx] * opacity));
                }
            }
        }
    }
    // Runs after the shadow is complete, with the stroke before the fill, so that the fill ends up
    // on top.
    for (int i = 0; i < w * h; ++i) {
        if (stroke) {
            sourceOver(&rgba[i * 4], request.strokeColor, stroke->data[i]);
        }
        sourceOver(&rgba[i * 4], request.fillColor, fill.data[i]);
    }
    return rgba;
}

// A plane with random coverage (zeros, full and partial bytes, as glyph edges have) in a random
// box; the box it is given may be looser than its ink.
CCTextCoverage randomPlane(std::mt19937& random, int w, int h) {
    CCTextCoverage plane;
    plane.width = w;
    plane.height = h;
    plane.data.assign(static_cast<size_t>(w) * h, 0);
    // About one plane in six has no ink, with a box that starts at the far corner.
    if (random() % 6 == 0) {
        plane.x0 = w, plane.y0 = h;  // empty
        return plane;
    }
    int x0 = random() % w, y0 = random() % h;
    // The far edges are exclusive and lie at least one past the near ones, so the box is not empty
    // and the modulus is not zero. With w = 10 and x0 = 7, x1 falls in 8 to 10.
    int x1 = x0 + 1 + random() % (w - x0), y1 = y0 + 1 + random() % (h - y0);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            unsigned kind = random() % 4;
            plane.data[y * w + x] = kind == 0 ? 0 : kind == 1 ? 255 : random() % 256;
        }
    }
    // Each side is loosened by 0 to 2 pixels and cut to the plane. The cast comes before the
    // subtraction because the generator's values are unsigned, and 0 - 2 would wrap instead of
    // going negative.
    plane.x0 = std::max(0, x0 - static_cast<int>(random() % 3));
    plane.y0 = std::max(0, y0 - static_cast<int>(random() % 3));
    plane.x1 = std::min(w, x1 + static_cast<int>(random() % 3));
    plane.y1 = std::min(h, y1 + static_cast<int>(random() % 3));
    return plane;
}

ccColor3B randomColor(std::mt19937& random) {
    return ccc3(random() % 256, random() % 256, random() % 256);
}

}  // namespace

TEST(TextCompose, MatchesThePlainReference) {
    // The fixed seed repeats the same rounds on each run, so a reported round number can be
    // reproduced. Adding or removing a draw changes the cases after it.
    std::mt19937 random(4242);
    for (int round = 0; round < 400; ++round) {
        int w = 1 + random() % 70, h = 1 + random() % 30;
        CCTextRenderRequest request;
        request.fillColor = randomColor(random);
        request.strokeColor = randomColor(random);
        request.shadowColor = randomColor(random);
        request.shadowEnabled = random() % 4 != 0;
        // Whole offsets from -6 to 6; on the smallest planes these can push the shadow out
        // entirely.
        request.shadowOffset = CCSizeMake(static_cast<float>(random() % 13) - 6,
                                          static_cast<float>(random() % 13) - 6);
        // The ends matter here: 0 skips the shadow and 1.5 has to be clamped.
        const float opacities[] = {0, 0.3f, 0.8f, 1, 1.5f};
        request.shadowOpacity = opacities[random() % 5];
        // Three of the six entries mean no blur (0 twice, and 0.4 after rounding), while 5 gives a
        // window of 11, wider than some planes.
        const float blurs[] = {0, 0, 0.4f, 1, 2, 5};
        request.shadowBlur = blurs[random() % 6];
        CCTextCoverage fill = randomPlane(random, w, h);
        CCTextCoverage stroke = randomPlane(random, w, h);
        // The stroke plane is drawn from the generator even when it is then left out, in about a
        // third of the rounds.
        const CCTextCoverage* withStroke = random() % 3 != 0 ? &stroke : nullptr;
        CCTextBitmap out;
        ccComposeText(request, fill, withStroke, out);
        ASSERT_EQ(out.width, w);
        ASSERT_EQ(out.height, h);
        ASSERT_EQ(out.rgba, reference(request, fill, withStroke))
            << "round " << round << ": " << w << "x" << h << ", stroke " << (withStroke != nullptr)
            << ", shadow " << request.shadowEnabled << " offset " << request.shadowOffset.width
            << "," << request.shadowOffset.height << " blur " << request.shadowBlur << " opacity "
            << request.shadowOpacity;
    }
}

TEST(TextCompose, MismatchedStrokeIsLeftOutAndNothingIsReadOutsideThePlanes) {
    CCTextRenderRequest request;
    request.fillColor = ccc3(200, 100, 50);
    CCTextCoverage fill;
    fill.width = 4, fill.height = 2;
    fill.data = {0, 255, 128, 0, 0, 0, 0, 7};
    fill.x0 = -5, fill.y0 = -5, fill.x1 = 50,
    fill.y1 = 50;  // a box beyond the plane is cut
    // One column narrower than the fill and fully covered, so using it would visibly change the
    // result.
    CCTextCoverage stroke;
    stroke.width = 3, stroke.height = 2;
    stroke.data.assign(6, 255);
    stroke.x1 = 3, stroke.y1 = 2;
    CCTextBitmap out;
    ccComposeText(request, fill, &stroke, out);
    EXPECT_EQ(out.rgba, reference(request, fill, nullptr));
    fill.data.pop_back();  // not width × height: nothing is drawn
    // out still holds the 4 × 2 picture from the call before, so the checks below also show that a
    // refusal clears it.
    ccComposeText(request, fill, nullptr, out);
    EXPECT_EQ(out.width, 0);
    EXPECT_TRUE(out.rgba.empty());
}
