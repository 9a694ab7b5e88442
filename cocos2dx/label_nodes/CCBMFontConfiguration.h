// A bitmap font description in the text format of the BMFont tool (".fnt"): the line height,
// the texture page and, per character, its cell in the page, its offsets and advance, plus the
// kerning pairs. parse() takes the text as it comes from a file and refuses what it cannot
// use: a line it does not know is skipped, a character with a cell outside the page, a second
// page or a page name that leaves the font's folder is an error.
#ifndef __CC_BMFONT_CONFIGURATION_H__
#define __CC_BMFONT_CONFIGURATION_H__

#include <map>
#include <string>

#include "CCObject.h"

NS_CC_BEGIN

struct ccBMFontDef {
    unsigned int charID = 0;
    float x = 0, y = 0, width = 0, height = 0;  // the cell in the page, pixels
    short xOffset = 0;
    short yOffset = 0;
    short xAdvance = 0;
};

class CCBMFontConfiguration : public CCObject {
public:
    // The cached configuration of a font file (read once); null when it cannot be used.
    static CCBMFontConfiguration* create(const char* fntFile);
    static void purgeCachedData();

    // Parses fnt text; pages are named relative to folder. False with a log line on a fault.
    bool parse(const std::string& text, const std::string& folder);

    const std::string& getAtlasName() const { return m_sAtlasName; }
    int getCommonHeight() const { return m_nCommonHeight; }
    // Null for a character the font lacks.
    const ccBMFontDef* charDef(unsigned int charID) const;
    int kerning(unsigned int first, unsigned int second) const;
    size_t charCount() const { return m_chars.size(); }

private:
    std::map<unsigned int, ccBMFontDef> m_chars;
    std::map<unsigned long long, int> m_kerning;
    std::string m_sAtlasName;
    int m_nCommonHeight = 0;
    float m_fPageWidth = 0;
    float m_fPageHeight = 0;
};

NS_CC_END

#endif
