/*
 * Decodes UTF-8 and supplies character advances, either as fixed multiples of the font size or
 * from FreeType. Code that walks a text asks a measurer for a Font once, then calls its advance()
 * for each decoded character. The base version calls back into the measurer by name, while the
 * FreeType one holds a font already found. The process-wide measurer is an installed one or,
 * failing that, a static FreeType one.
 */
#include "CCTextMeasurer.h"

#include "CCFreeTypeFont.h"

NS_CC_BEGIN

namespace text_utf8 {

// Needs pos < s.size(), as the lead byte is read unchecked. pos stays on that byte until the
// sequence is accepted, so each failure path skips exactly one byte.
uint32_t next(const std::string& s, size_t& pos) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size();
    unsigned char c = p[pos];
    size_t length = c < 0x80           ? 1
                    : (c >> 5) == 0x6  ? 2
                    : (c >> 4) == 0xE  ? 3
                    : (c >> 3) == 0x1E ? 4
                                       : 0;
    if (length == 0 || pos + length > n) {
        ++pos;
        return 0xFFFD;
    }
    // Keeps the payload bits of the lead byte; each continuation byte then adds six. E4 B8 AD goes
    // 0x4, 0x138, 0x4E2D.
    uint32_t cp = length == 1   ? c
                  : length == 2 ? (c & 0x1F)
                  : length == 3 ? (c & 0x0F)
                                : (c & 0x07);
    for (size_t i = 1; i < length; ++i) {
        // The offending byte is not consumed, as it may start a valid character: E4 41 gives
        // U+FFFD, then 'A'.
        if ((p[pos + i] & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (p[pos + i] & 0x3F);
    }
    // Indexed by sequence length, this rejects overlong forms: C0 80 decodes to 0, below the 0x80
    // that two bytes require.
    static const uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += length;
    return cp;
}

bool isWide(uint32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
           (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

}  // namespace text_utf8

float CCTextMeasurer::measure(const std::string& fontName, float fontSize,
                              const std::string& utf8) {
    std::unique_ptr<Font> f = font(fontName, fontSize);
    float width = 0;
    size_t pos = 0;
    while (pos < utf8.size()) {
        width += f->advance(text_utf8::next(utf8, pos));
    }
    return width;
}

namespace {

class NamedFont : public CCTextMeasurer::Font {
public:
    NamedFont(CCTextMeasurer* measurer, const std::string& name, float size)
        : m_measurer(measurer), m_name(name), m_size(size) {}
    float advance(uint32_t codepoint) override {
        return m_measurer->advance(m_name, m_size, codepoint);
    }

private:
    // Not owned: the measurer must outlive this font, so setShared must not replace it while the
    // font is in use.
    CCTextMeasurer* m_measurer;
    std::string m_name;
    float m_size;
};

class FreeTypeFont : public CCTextMeasurer::Font {
public:
    FreeTypeFont(CCFreeTypeFont::Font font, float size) : m_font(font), m_size(size) {}
    float advance(uint32_t codepoint) override {
        return CCFreeTypeFont::advance(m_font, m_size, codepoint);
    }

private:
    CCFreeTypeFont::Font m_font;
    float m_size;
};

}  // namespace

std::unique_ptr<CCTextMeasurer::Font> CCTextMeasurer::font(const std::string& fontName,
                                                           float fontSize) {
    return std::make_unique<NamedFont>(this, fontName, fontSize);
}

std::unique_ptr<CCTextMeasurer::Font> CCFreeTypeTextMeasurer::font(const std::string& fontName,
                                                                   float fontSize) {
    return std::make_unique<FreeTypeFont>(CCFreeTypeFont::find(fontName), fontSize);
}

namespace {
// Null means that s_freeType is in use; that object is static and must never be put in here, since
// this pointer deletes what it holds.
std::unique_ptr<CCTextMeasurer> s_installed;
CCFreeTypeTextMeasurer s_freeType;
}  // namespace

CCTextMeasurer* CCTextMeasurer::shared() {
    return s_installed ? s_installed.get() : static_cast<CCTextMeasurer*>(&s_freeType);
}

void CCTextMeasurer::setShared(CCTextMeasurer* measurer) {
    // Deletes the measurer installed before, so pointers to it from shared() become invalid. The
    // new one must come from new.
    s_installed.reset(measurer);
}

float CCFixedTextMeasurer::lineHeight(const std::string&, float fontSize) {
    return fontSize * m_line;
}

float CCFixedTextMeasurer::ascent(const std::string&, float fontSize) {
    return fontSize * 0.8f;
}

float CCFixedTextMeasurer::advance(const std::string&, float fontSize, uint32_t codepoint) {
    // measure() passes line feeds through like other characters, so they must add no width here.
    if (codepoint == '\n') {
        return 0;
    }
    return fontSize * (text_utf8::isWide(codepoint) ? m_wide : m_narrow);
}

float CCFreeTypeTextMeasurer::lineHeight(const std::string& fontName, float fontSize) {
    return CCFreeTypeFont::lineHeight(fontName, fontSize);
}

float CCFreeTypeTextMeasurer::ascent(const std::string& fontName, float fontSize) {
    return CCFreeTypeFont::ascent(fontName, fontSize);
}

float CCFreeTypeTextMeasurer::advance(const std::string& fontName, float fontSize,
                                      uint32_t codepoint) {
    return CCFreeTypeFont::advance(fontName, fontSize, codepoint);
}

NS_CC_END
