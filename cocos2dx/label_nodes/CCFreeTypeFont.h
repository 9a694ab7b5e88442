// Fonts by name through fontconfig, glyphs through FreeType.
//
// A font name is what the scripts pass to a label: a family ("Arial", "Helvetica-Bold") or a
// font file ("fonts/Marker Felt.ttf"). A name that is a readable font file is loaded as it is;
// otherwise the last path component without its extension is asked from fontconfig as a family
// (a "Bold" in it asks for the bold weight). Characters the chosen font lacks come from a
// CJK-capable fallback (fontconfig's best match for Chinese). Sizes are in points; one point is
// one pixel at a content scale of 1. Main thread only.
#ifndef __CC_FREETYPE_FONT_H__
#define __CC_FREETYPE_FONT_H__

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CCPlatformMacros.h"

NS_CC_BEGIN

struct CCGlyphBitmap {
    int width = 0;
    int rows = 0;
    int left = 0;  // from the pen position to the bitmap's left edge
    int top = 0;   // from the baseline up to the bitmap's top edge
    float advance = 0;
    std::vector<uint8_t> coverage;  // width × rows, 0..255
};

class CCFreeTypeFont {
public:
    // A font name looked up once (files, fontconfig): the calls that take a Font do no lookup
    // by name, so a text walks its characters without comparing the name again. Null when no
    // font could be loaded at all; valid for the life of the process.
    typedef const struct CCFontFaces* Font;
    static Font find(const std::string& fontName);
    static float lineHeight(Font font, float fontSize);
    static float ascent(Font font, float fontSize);
    static float advance(Font font, float fontSize, uint32_t codepoint);
    static bool renderGlyph(Font font, float fontSize, uint32_t codepoint, float strokeSize,
                            CCGlyphBitmap& out);

    // Longest font name looked up; a longer one is logged and the default font used instead.
    static const size_t kMaxFontNameBytes = 4096;

    static float lineHeight(const std::string& fontName, float fontSize);
    static float ascent(const std::string& fontName, float fontSize);
    static float advance(const std::string& fontName, float fontSize, uint32_t codepoint);
    // Renders one character; with strokeSize > 0 the outline of that width (points) instead of
    // the filled glyph. Returns false when no font could be loaded at all.
    static bool renderGlyph(const std::string& fontName, float fontSize, uint32_t codepoint,
                            float strokeSize, CCGlyphBitmap& out);
    // The file the name resolves to (empty when fontconfig finds nothing).
    static std::string fontFileFor(const std::string& fontName);

    // Turns a font file name into a readable path; by default the file utilities' search
    // paths (CCFileUtils::fullPathForFilename).
    static void setPathResolver(std::function<std::string(const std::string&)> resolver);
};

NS_CC_END

#endif
