/*
 * Splits a text at line feeds, decodes each paragraph into glyphs that keep their byte range and
 * advance, then fills lines greedily up to the width limit. Breaking works on glyph indices; the
 * byte ranges turn a run of glyphs back into a substring. All paragraphs append to one
 * CCTextLayout, whose height is set once the line count is final.
 */
#include "CCTextLayout.h"

NS_CC_BEGIN

namespace {

struct Glyph {
    size_t begin;  // byte range in the paragraph
    size_t end;
    uint32_t codepoint;
    float advance;
};

bool isSpace(uint32_t cp) {
    return cp == ' ' || cp == '\t' || cp == 0x3000;
}

void addLine(CCTextLayout& layout, const std::string& paragraph, const std::vector<Glyph>& glyphs,
             size_t from, size_t to) {
    // Trailing spaces neither show nor count.
    while (to > from && isSpace(glyphs[to - 1].codepoint)) {
        --to;
    }
    CCTextLine line;
    if (to > from) {
        line.text = paragraph.substr(glyphs[from].begin, glyphs[to - 1].end - glyphs[from].begin);
        for (size_t i = from; i < to; ++i) {
            line.width += glyphs[i].advance;
        }
    }
    layout.width = std::max(layout.width, line.width);
    layout.lines.push_back(line);
}

void layoutParagraph(CCTextLayout& layout, CCTextMeasurer::Font& font, const std::string& paragraph,
                     float maxWidth) {
    std::vector<Glyph> glyphs;
    size_t pos = 0;
    while (pos < paragraph.size()) {
        size_t begin = pos;
        uint32_t cp = text_utf8::next(paragraph, pos);
        glyphs.push_back({begin, pos, cp, font.advance(cp)});
    }
    // An empty paragraph must still give one line, so that a blank line takes up height; the loop
    // below would add none.
    if (maxWidth <= 0 || glyphs.empty()) {
        addLine(layout, paragraph, glyphs, 0, glyphs.size());
        return;
    }

    size_t lineStart = 0;
    while (lineStart < glyphs.size()) {
        float width = 0;
        size_t breakAt = 0;  // 0: no break opportunity yet (an index > lineStart otherwise)
        size_t i = lineStart;
        for (; i < glyphs.size(); ++i) {
            const Glyph& g = glyphs[i];
            // A break is allowed before a wide character and after a space or wide character.
            if (i > lineStart &&
                (text_utf8::isWide(g.codepoint) || isSpace(glyphs[i - 1].codepoint) ||
                 text_utf8::isWide(glyphs[i - 1].codepoint))) {
                breakAt = i;
            }
            // A space never overflows, since addLine trims it when the line ends there. Requiring
            // i > lineStart puts at least one glyph on a line, so a glyph wider than the limit
            // cannot stall the loop. With limit 30 and advances of 10, "ab cde" stops at c with
            // breakAt 3, giving "ab" of width 20, then "cde".
            if (!isSpace(g.codepoint) && width + g.advance > maxWidth && i > lineStart) {
                break;
            }
            width += g.advance;
        }
        if (i >= glyphs.size()) {
            addLine(layout, paragraph, glyphs, lineStart, glyphs.size());
            return;
        }
        // With no break opportunity the word is cut before the glyph that did not fit: "abcd" at
        // limit 30 gives "abc" and "d".
        size_t end = breakAt > lineStart ? breakAt : i;
        addLine(layout, paragraph, glyphs, lineStart, end);
        lineStart = end;
        while (lineStart < glyphs.size() && isSpace(glyphs[lineStart].codepoint)) {
            ++lineStart;
        }
    }
}

}  // namespace

CCTextLayout ccLayoutText(CCTextMeasurer* measurer, const std::string& text,
                          const std::string& fontName, float fontSize, float maxWidth) {
    CCTextLayout layout;
    if (!measurer) {
        measurer = CCTextMeasurer::shared();
    }
    layout.lineHeight = measurer->lineHeight(fontName, fontSize);
    layout.ascent = measurer->ascent(fontName, fontSize);
    std::unique_ptr<CCTextMeasurer::Font> font = measurer->font(fontName, fontSize);
    size_t start = 0;
    // Runs once more than there are line feeds: an empty text gives one line, "a\n" two. There
    // start ends up equal to the size, which substr accepts.
    while (true) {
        size_t feed = text.find('\n', start);
        std::string paragraph =
            text.substr(start, feed == std::string::npos ? std::string::npos : feed - start);
        if (!paragraph.empty() && paragraph.back() == '\r') {
            paragraph.pop_back();
        }
        layoutParagraph(layout, *font, paragraph, maxWidth);
        if (feed == std::string::npos) {
            break;
        }
        start = feed + 1;
    }
    layout.height = layout.lineHeight * static_cast<float>(layout.lines.size());
    return layout;
}

NS_CC_END
