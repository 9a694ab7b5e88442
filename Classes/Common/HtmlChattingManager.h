// The chat markup: plain text with elements the scripts define (a link, a coloured span …) and
// line breaks. The manager parses a message with those definitions into styled runs, measures
// the runs and breaks them into lines no wider than a given width; the scripts build the
// visible labels from the result.
#ifndef __HTML_CHATTING_MANAGER_H__
#define __HTML_CHATTING_MANAGER_H__

#include <string>
#include <vector>

// One styled run of text. The attribute names are a definition's name, "_" and one of its
// keys ("font_size"); the values are parallel to them.
class RichText {
public:
    std::vector<std::string> attrNames;
    std::vector<std::string> attrValues;
    std::string text;
    // A fixed width from a "width" attribute; 0 means the text is measured.
    float m_textWidth = 0;
    bool isBreak = false;

    int getAttrCount() const { return static_cast<int>(attrNames.size()); }
    // An index outside the attributes gives the empty text (with a log line).
    std::string getAttrName(int index) const;
    std::string getAttrValue(int index) const;
    std::string getText() const { return text; }
};

// The layout: lines of runs in reading order.
class HtmlRichText {
public:
    int lineCount = 0;
    std::vector<std::vector<RichText>> lines;

    int getLines() const { return lineCount; }
    // 0 for a line index outside the layout.
    int getLineTextsCount(int line) const;
    // A copy of the run; an empty run for indexes outside the layout (with a log line).
    RichText getLineText(int line, int index) const;
};

class HtmlChattingManager {
public:
    // One element kind: its attribute keys and, parallel to them, the flags ("true" = nested
    // elements inherit the key).
    struct Definition {
        std::string name;
        std::vector<std::string> keys;
        std::vector<std::string> flags;
    };

    HtmlChattingManager();
    ~HtmlChattingManager();

    static HtmlChattingManager* sharedChattingManager();

    // "name,key:flag,key:flag;name,…": entries of an existing name update the flags of keys it
    // has and append the new keys; other entries append a definition.
    void addHtmlDefinition(const char* definitions);
    void setRichTextFont(const char* fontName);
    void setRichTextSize(float size);
    HtmlRichText getHtmlRichTexts(const char* markup, float width = 2048);

    const std::vector<Definition>& definitions() const { return m_definitions; }
    const std::string& fontName() const { return m_fontName; }
    float fontSize() const { return m_fontSize; }

    // The runs of a message before layout (parsing only).
    std::vector<RichText> parse(const std::string& markup) const;
    // The chat's measure of a text: its single-line width in the font at the size truncated to
    // an integer, plus 6 points.
    float measure(const std::string& text, const std::string& fontName, int fontSize);

    // Open elements deeper than this are not kept; their texts belong to the innermost kept one.
    static const int kMaxOpenElements = 15;

private:
    float m_fontSize;
    std::string m_fontName;
    std::vector<Definition> m_definitions;
};

#endif
