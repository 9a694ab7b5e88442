// Measuring text for layout: the height of a line and the advance (width) of a UTF-8 string in
// a font given by name and size (points). Labels and the chat layout measure through the
// shared measurer: the FreeType one by default, a fixed-advance one in tests that must not
// depend on the machine's fonts.
#ifndef __CC_TEXT_MEASURER_H__
#define __CC_TEXT_MEASURER_H__

#include <cstdint>
#include <memory>
#include <string>

#include "CCPlatformMacros.h"

NS_CC_BEGIN

class CCTextMeasurer {
public:
    virtual ~CCTextMeasurer() {}

    // Distance between the baselines of two lines.
    virtual float lineHeight(const std::string& fontName, float fontSize) = 0;
    // Height above the baseline (the first baseline sits this far below the top of a line).
    virtual float ascent(const std::string& fontName, float fontSize) = 0;
    // Width of one character.
    virtual float advance(const std::string& fontName, float fontSize, uint32_t codepoint) = 0;
    // Width of a UTF-8 string (the sum of its characters; invalid bytes count as U+FFFD).
    virtual float measure(const std::string& fontName, float fontSize, const std::string& utf8);

    // The advances of one font at one size, looked up once for a whole text.
    class Font {
    public:
        virtual ~Font() {}
        virtual float advance(uint32_t codepoint) = 0;
    };
    // By default a font that asks advance() by name for each character; a measurer whose
    // lookup by name costs more than a comparison gives its own.
    virtual std::unique_ptr<Font> font(const std::string& fontName, float fontSize);

    // The measurer labels use. Never null: the FreeType measurer unless one was installed.
    static CCTextMeasurer* shared();
    // Installs a measurer (taking ownership); null restores the FreeType measurer.
    static void setShared(CCTextMeasurer* measurer);
};

// Every narrow character advances fontSize × narrow, every wide (CJK, full-width) character
// fontSize × wide; a line is fontSize × line high with the baseline at fontSize × 0.8.
class CCFixedTextMeasurer : public CCTextMeasurer {
public:
    explicit CCFixedTextMeasurer(float narrow = 0.5f, float wide = 1.0f, float line = 1.0f)
        : m_narrow(narrow), m_wide(wide), m_line(line) {}

    float lineHeight(const std::string& fontName, float fontSize) override;
    float ascent(const std::string& fontName, float fontSize) override;
    float advance(const std::string& fontName, float fontSize, uint32_t codepoint) override;

private:
    float m_narrow;
    float m_wide;
    float m_line;
};

// Measures with the glyphs of the font fontconfig picks for the name (see CCFreeTypeFont).
class CCFreeTypeTextMeasurer : public CCTextMeasurer {
public:
    float lineHeight(const std::string& fontName, float fontSize) override;
    float ascent(const std::string& fontName, float fontSize) override;
    float advance(const std::string& fontName, float fontSize, uint32_t codepoint) override;
    std::unique_ptr<Font> font(const std::string& fontName, float fontSize) override;
};

// UTF-8 helpers shared by measuring, layout and drawing.
namespace text_utf8 {
// Decodes the character at `pos` and moves `pos` past it. Malformed input yields U+FFFD and
// moves one byte, so every byte string decodes.
uint32_t next(const std::string& s, size_t& pos);
// Characters that a line may break before and after (CJK ideographs, kana, Hangul, full-width
// forms and CJK punctuation).
bool isWide(uint32_t codepoint);
}  // namespace text_utf8

NS_CC_END

#endif
