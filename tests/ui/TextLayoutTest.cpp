// Line breaking with the fixed-advance measurer (machine independent) and one check of the real
// FreeType measurer and rasteriser with the installed DejaVu and WenQuanYi fonts.
#include <gtest/gtest.h>

#include "CCCommon.h"
#include "CCFreeTypeFont.h"
#include "CCTextLayout.h"
#include "CCTextMeasurer.h"
#include "CCTextRasterizer.h"

using namespace cocos2d;

namespace {

std::vector<std::string> linesOf(const std::string& text, float maxWidth) {
    CCFixedTextMeasurer fixed;  // size 20: narrow 10, wide 20, line 20
    CCTextLayout layout = ccLayoutText(&fixed, text, "Arial", 20, maxWidth);
    std::vector<std::string> lines;
    for (const CCTextLine& line : layout.lines) {
        lines.push_back(line.text);
    }
    return lines;
}

struct WrapCase {
    const char* text;
    float maxWidth;
    std::vector<std::string> expected;
};

}  // namespace

TEST(TextLayout, WrapsOnSpacesCjkAndLineFeeds) {
    const WrapCase cases[] = {
        {"hello world", 0, {"hello world"}},
        {"hello world", 200, {"hello world"}},
        {"hello world", 110, {"hello world"}},      // exactly fits (11 × 10)
        {"hello world", 100, {"hello", "world"}},   // the space at the break is dropped
        {"hello   world", 60, {"hello", "world"}},  // runs of spaces too
        {"a b c d", 30, {"a b", "c d"}},
        {"abcdefghij", 40, {"abcd", "efgh", "ij"}},  // a word wider than the line breaks anywhere
        {"line1\nline2", 0, {"line1", "line2"}},
        {"a\n\nb", 0, {"a", "", "b"}},
        {"trailing\n", 0, {"trailing", ""}},
        {"\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C",
         40,  // 你好世界: 20 each
         {"\xE4\xBD\xA0\xE5\xA5\xBD", "\xE4\xB8\x96\xE7\x95\x8C"}},
        {"ab\xE4\xBD\xA0\xE5\xA5\xBD", 50, {"ab\xE4\xBD\xA0", "\xE5\xA5\xBD"}},  // Latin then CJK
        {"\xE4\xBD\xA0 ok", 35, {"\xE4\xBD\xA0", "ok"}},
        {"x", 5, {"x"}},  // at least one character per line
        {"", 100, {""}},
    };
    for (const WrapCase& c : cases) {
        EXPECT_EQ(linesOf(c.text, c.maxWidth), c.expected)
            << "text: " << c.text << " width: " << c.maxWidth;
    }
}

TEST(TextLayout, MeasuresWidestLineAndHeight) {
    CCFixedTextMeasurer fixed;
    CCTextLayout layout = ccLayoutText(&fixed, "ab\nabcd\n\xE4\xBD\xA0", "Arial", 20, 0);
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_FLOAT_EQ(layout.lines[0].width, 20);
    EXPECT_FLOAT_EQ(layout.lines[1].width, 40);
    EXPECT_FLOAT_EQ(layout.lines[2].width, 20);
    EXPECT_FLOAT_EQ(layout.width, 40);
    EXPECT_FLOAT_EQ(layout.height, 60);
}

TEST(TextLayout, MalformedUtf8StillLaysOut) {
    CCFixedTextMeasurer fixed;
    // A lone continuation byte, a truncated sequence and an overlong encoding.
    std::string bad =
        "a\x80"
        "b\xE4\xBD"
        "c\xC0\xAF";
    CCTextLayout layout = ccLayoutText(&fixed, bad, "Arial", 20, 0);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].text, bad);
    EXPECT_GT(layout.width, 0);
}

TEST(FreeTypeText, RealFontsMeasureAndDraw) {
    // DejaVu for Latin; a CJK character falls back to WenQuanYi.
    std::string file = CCFreeTypeFont::fontFileFor("Arial");
    ASSERT_FALSE(file.empty());
    CCFreeTypeTextMeasurer real;
    float narrow = real.measure("Arial", 20, "i");
    float wide = real.measure("Arial", 20, "W");
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, narrow);  // a proportional font
    float han = real.measure("Arial", 20, "\xE4\xBD\xA0");
    EXPECT_NEAR(han, 20, 2);  // an ideograph is about one em wide
    EXPECT_NEAR(real.lineHeight("Arial", 20), 23.3, 2);
    EXPECT_GT(real.measure("Arial", 40, "Wi"), real.measure("Arial", 20, "Wi") * 1.9);

    CCTextRenderRequest request;
    request.text = "Hi \xE4\xBD\xA0";
    request.fontName = "Arial";
    request.fontSize = 20;
    request.fillColor = ccc3(255, 0, 0);
    CCTextBitmap bitmap;
    ASSERT_TRUE(ccRenderText(request, bitmap));
    EXPECT_EQ(bitmap.width, static_cast<int>(std::ceil(real.measure("Arial", 20, request.text))));
    EXPECT_EQ(bitmap.height, static_cast<int>(std::ceil(real.lineHeight("Arial", 20))));
    int opaque = 0, greenOrBlue = 0;
    for (size_t i = 0; i < bitmap.rgba.size(); i += 4) {
        opaque += bitmap.rgba[i + 3] == 255;
        greenOrBlue += bitmap.rgba[i + 1] + bitmap.rgba[i + 2];
        EXPECT_LE(bitmap.rgba[i], bitmap.rgba[i + 3]);  // premultiplied
    }
    EXPECT_GT(opaque, 20);
    EXPECT_EQ(greenOrBlue, 0);
}

TEST(FreeTypeText, StrokeAndShadowWidenTheBitmap) {
    CCTextRenderRequest request;
    request.text = "Ok";
    request.fontName = "Arial";
    request.fontSize = 24;
    CCTextBitmap plain;
    ASSERT_TRUE(ccRenderText(request, plain));
    request.strokeEnabled = true;
    request.strokeSize = 1.5f;  // margins of 2 on each side
    CCTextBitmap stroked;
    ASSERT_TRUE(ccRenderText(request, stroked));
    EXPECT_EQ(stroked.width, plain.width + 4);
    EXPECT_EQ(stroked.height, plain.height + 4);
    request.shadowEnabled = true;
    request.shadowOffset = CCSizeMake(5, -3);
    request.shadowOpacity = 1;
    CCTextBitmap shadowed;
    ASSERT_TRUE(ccRenderText(request, shadowed));
    EXPECT_EQ(shadowed.width, plain.width + 10);
    EXPECT_EQ(shadowed.height, plain.height + 6);
}

TEST(FreeTypeText, DimensionsAndEmptyText) {
    CCTextRenderRequest request;
    request.fontName = "Arial";
    request.fontSize = 20;
    CCTextBitmap bitmap;
    EXPECT_FALSE(ccRenderText(request, bitmap));  // nothing to draw
    request.dimensions = CCSizeMake(100, 50);
    ASSERT_TRUE(ccRenderText(request, bitmap));
    EXPECT_EQ(bitmap.width, 100);
    EXPECT_EQ(bitmap.height, 50);
    request.dimensions = CCSizeMake(100000, 10);
    EXPECT_FALSE(ccRenderText(request, bitmap));  // refused rather than allocating gigabytes
}

TEST(FreeTypeText, FontNamesPickFilesFamiliesOrAFallback) {
    const std::string serif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
    EXPECT_EQ(CCFreeTypeFont::fontFileFor(serif), serif);  // a readable font file as it is
    // A missing file is asked from fontconfig by its family name; something is always found.
    EXPECT_FALSE(CCFreeTypeFont::fontFileFor("fonts/No Such Font.ttf").empty());
    EXPECT_NE(CCFreeTypeFont::fontFileFor("DejaVu Sans Mono").find("DejaVuSansMono"),
              std::string::npos);
    // Different fonts measure differently: the name reaches the glyphs.
    CCFreeTypeTextMeasurer real;
    EXPECT_NE(real.measure(serif, 20, "Wide text"),
              real.measure("DejaVu Sans Mono", 20, "Wide text"));
}

TEST(FreeTypeText, HugeTextIsRefusedNotAllocated) {
    CCTextMeasurer::setShared(new CCFixedTextMeasurer());  // 10 per letter at size 20
    CCTextRenderRequest request;
    request.fontName = "Arial";
    request.fontSize = 20;
    request.text = std::string(700, 'x');  // 7000 × 20: a long line is fine
    CCTextBitmap bitmap;
    EXPECT_TRUE(ccRenderText(request, bitmap));
    request.dimensions = CCSizeMake(4000, 0);
    std::string lines;
    for (int i = 0; i < 300; ++i) {
        lines += std::string(400, 'y') + "\n";  // 4000 wide, 300 × 20 = 6000 high: 24 M pixels
    }
    request.text = lines;
    EXPECT_FALSE(ccRenderText(request, bitmap));
    EXPECT_TRUE(bitmap.rgba.empty());
    CCTextMeasurer::setShared(nullptr);
}

// The font name is looked up once per text, not once per character, and what no label can
// show is bounded: a 64 KiB name and text draw (in the default font, logged), 16 MiB ones are
// refused with a log line instead of being walked for minutes.
TEST(FreeTypeText, LongFontNamesAndTextsAreBounded) {
    std::vector<std::string> log;
    CCLogSetSink([&log](const std::string& line) { log.push_back(line); });
    auto logged = [&log](const char* part) {
        for (const std::string& line : log)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    };
    CCTextRenderRequest request;
    request.fontSize = 8;
    request.fontName = std::string(64 * 1024, 'F');
    for (int i = 0; i < 256; ++i)
        request.text += std::string(255, 'x') + "\n";
    CCTextBitmap bitmap;
    EXPECT_TRUE(ccRenderText(request, bitmap));
    EXPECT_TRUE(logged("font name of 65536 bytes is too long"));
    size_t inked = 0;
    for (size_t i = 3; i < bitmap.rgba.size(); i += 4)
        inked += bitmap.rgba[i] > 0 ? 1 : 0;
    EXPECT_GT(inked, bitmap.rgba.size() / 4 / 20) << "the text is drawn";

    log.clear();
    request.fontName = std::string(16 << 20, 'F');
    request.text = std::string(16 << 20, 'x');
    EXPECT_FALSE(ccRenderText(request, bitmap));
    EXPECT_TRUE(logged("text of 16777216 bytes is longer than"));
    CCFreeTypeTextMeasurer real;
    EXPECT_GT(real.measure(request.fontName, 8, "xy"), 0.0f) << "the default font measures";
    CCLogSetSink(nullptr);
}
