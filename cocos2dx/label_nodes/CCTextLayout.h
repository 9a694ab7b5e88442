// Breaking a text into lines for a label: line feeds always break; with a width limit the
// text also wraps after spaces and before or after CJK characters, and a word wider than the
// limit breaks between characters. Spaces where a line wraps are dropped.
#ifndef __CC_TEXT_LAYOUT_H__
#define __CC_TEXT_LAYOUT_H__

#include <string>
#include <vector>

#include "CCTextMeasurer.h"

NS_CC_BEGIN

struct CCTextLine {
    std::string text;
    float width = 0;
};

struct CCTextLayout {
    std::vector<CCTextLine> lines;
    float width = 0;   // widest line
    float height = 0;  // lines × line height
    float lineHeight = 0;
    float ascent = 0;
};

// maxWidth <= 0 means no limit (only line feeds break).
CCTextLayout ccLayoutText(CCTextMeasurer* measurer, const std::string& text,
                          const std::string& fontName, float fontSize, float maxWidth);

NS_CC_END

#endif
