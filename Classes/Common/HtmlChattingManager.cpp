/*
 * Turns chat markup into lines of styled text runs that fit a given width. parse wraps the markup
 * as XML and lets ChatHandler flatten it into runs, whose attributes are chosen by the definitions
 * added beforehand. getHtmlRichTexts then has PieceSplitter cut each run to the room left on the
 * line and gathers the pieces into lines. The definitions and the default font live in the shared
 * manager and must be set before a layout; glyph widths are cached for one layout only. Text is
 * cut by code point, so a character is never split.
 */
#include "HtmlChattingManager.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <unordered_map>

#include "CCCommon.h"
#include "CCTextMeasurer.h"

using namespace cocos2d;

namespace {

// Added once to each measured text, so an empty one measures 6 and a run cut into three pieces
// carries it three times.
const float kMeasureMargin = 6;

// Picks the length by range and puts six bits in each continuation byte: U+20AC takes the third
// branch and becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::vector<uint32_t> decode(const std::string& text) {
    std::vector<uint32_t> cps;
    // The byte count is an upper bound for the number of characters.
    cps.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        cps.push_back(text_utf8::next(text, pos));
    }
    return cps;
}

// Encodes the half-open range [from, to); from must not exceed to, because the subtraction below
// is unsigned.
std::string encode(const std::vector<uint32_t>& cps, size_t from, size_t to) {
    std::string out;
    out.reserve(to - from);
    for (size_t i = from; i < to; ++i) {
        appendUtf8(out, cps[i]);
    }
    return out;
}

// Malformed bytes become U+FFFD, so every text handed to the scripts is valid UTF-8.
std::string sanitize(const std::string& text) {
    std::vector<uint32_t> cps = decode(text);
    return encode(cps, 0, cps.size());
}

// Characters above U+FFFF take a surrogate pair in UTF-16. cutBefore counts in these units.
int utf16Units(uint32_t cp) {
    return cp >= 0x10000 ? 2 : 1;
}

// The advances of one font at one size, each glyph asked once per layout.
class FontAdvances {
public:
    FontAdvances(const std::string& name, int size)
        : m_font(CCTextMeasurer::shared()->font(name, static_cast<float>(size))) {}

    float advance(uint32_t cp) {
        auto it = m_cache.find(cp);
        if (it != m_cache.end()) {
            return it->second;
        }
        float a = m_font->advance(cp);
        m_cache.emplace(cp, a);
        return a;
    }

    // Summed in reading order from zero, as the measurer sums a string.
    float measure(const std::vector<uint32_t>& cps, size_t from, size_t to) {
        float width = 0;
        for (size_t i = from; i < to; ++i) {
            width += advance(cps[i]);
        }
        // The margin is added per call, so measuring two halves of a text gives 6 more than
        // measuring it whole.
        return width + kMeasureMargin;
    }

    float measure(const std::string& text) {
        std::vector<uint32_t> cps = decode(text);
        return measure(cps, 0, cps.size());
    }

private:
    std::unique_ptr<CCTextMeasurer::Font> m_font;
    std::unordered_map<uint32_t, float> m_cache;
};

class LayoutFonts {
public:
    FontAdvances& get(const std::string& name, int size) {
        // The first lookup inserts an empty slot, which is filled through the reference. The font
        // object sits on the heap, so references handed out earlier stay valid as the map grows.
        std::unique_ptr<FontAdvances>& slot = m_fonts[std::make_pair(name, size)];
        if (!slot) {
            slot = std::make_unique<FontAdvances>(name, size);
        }
        return *slot;
    }

private:
    std::map<std::pair<std::string, int>, std::unique_ptr<FontAdvances>> m_fonts;
};

// Splits on every separator after appending one, so empty tokens stay.
std::vector<std::string> splitTokens(const std::string& text, char separator) {
    std::vector<std::string> tokens;
    std::string current;
    // The added separator flushes the last token: "a;b" gives a and b, "a;" gives a and an empty
    // token. An empty text still gives one token, so callers may read the first without a check.
    for (char c : text + separator) {
        if (c == separator) {
            tokens.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    return tokens;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Continues after the inserted text, so a replacement that contains the search text is not
        // replaced again. The search text must not be empty, since that would match without end.
        pos += to.size();
    }
}

bool hasAttrName(const RichText& run, const std::string& name) {
    for (const std::string& n : run.attrNames) {
        if (n == name) {
            return true;
        }
    }
    return false;
}

RichText emptyRun() {
    return RichText();
}

struct OpenElement {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;

    // A missing attribute reads as empty, just like one set to nothing; Visit skips both.
    std::string attribute(const std::string& key) const {
        auto it = attributes.find(key);
        return it == attributes.end() ? std::string() : it->second;
    }
};

// Visits the parsed message in document order and turns its texts and breaks into runs.
class ChatHandler : public tinyxml2::XMLVisitor {
public:
    // The definitions are copied, but the runs are written through a reference, so that vector
    // must outlive the handler.
    ChatHandler(const std::vector<HtmlChattingManager::Definition>& definitions,
                std::vector<RichText>& runs)
        : m_definitions(definitions), m_runs(runs) {}

    bool VisitEnter(const tinyxml2::XMLElement& element,
                    const tinyxml2::XMLAttribute* attribute) override {
        if (static_cast<int>(m_open.size()) >= HtmlChattingManager::kMaxOpenElements) {
            // Too deep: the element is not kept, but its content is still visited.
            ++m_skipped;
            m_skippedNames.push_back(element.Name());
            return true;
        }
        OpenElement open;
        open.name = element.Name();
        // Names and values are copied into the map, so looking them up later does not go back to
        // the XML nodes.
        for (const tinyxml2::XMLAttribute* a = attribute; a; a = a->Next()) {
            open.attributes[a->Name()] = a->Value();
        }
        m_open.push_back(std::move(open));
        return true;
    }

    // The break is added when br closes, so text inside such an element comes before its break.
    bool VisitExit(const tinyxml2::XMLElement& element) override {
        if (std::string(element.Name()) == "br") {
            RichText run;
            run.isBreak = true;
            m_runs.push_back(run);
        }
        // Elements close in reverse order and skipped ones are the deepest, so they must be used
        // up before anything is popped from m_open. Testing m_open first would drop an ancestor
        // that is still open.
        if (m_skipped > 0) {
            --m_skipped;
            m_skippedNames.pop_back();
        } else if (!m_open.empty()) {
            m_open.pop_back();
        }
        return true;
    }

    bool Visit(const tinyxml2::XMLText& node) override {
        if (m_open.empty()) {
            return true;
        }
        std::string text;
        for (const char* p = node.Value(); *p; ++p) {
            // parse has already turned literal newlines into breaks; a character reference can
            // still bring one in here.
            if (*p != '\n' && *p != '\r' && *p != '\t') {
                text += *p;
            }
        }
        text = sanitize(text);
        m_open.back().text = text;

        RichText run;
        run.text = text;
        // Collects the attributes that apply to this text. For each definition the open elements
        // are searched from the innermost outwards, and the first non-empty value found for a key
        // wins. Names are joined as definition, underscore, key: key size of definition font
        // becomes font_size, the name the layout looks for.
        for (const HtmlChattingManager::Definition& def : m_definitions) {
            for (size_t depth = m_open.size(); depth-- > 0;) {
                const OpenElement& element = m_open[depth];
                if (element.name != def.name) {
                    continue;
                }
                bool innermost = depth + 1 == m_open.size();
                for (size_t k = 0; k < def.keys.size(); ++k) {
                    const std::string& key = def.keys[k];
                    std::string name = def.name + "_" + key;
                    if (hasAttrName(run, name)) {
                        continue;
                    }
                    // The flag "true" lets a value reach text in deeper elements; with another
                    // flag it counts only for text directly inside the element. With size:true and
                    // color:false on font, text in a b element inside font gets the size but not
                    // the colour.
                    if (!innermost && def.flags[k] != "true") {
                        continue;
                    }
                    std::string value = element.attribute(key);
                    if (value.empty()) {
                        continue;
                    }
                    run.attrNames.push_back(name);
                    run.attrValues.push_back(value);
                    // A fixed width is taken only from the element directly around the text. Text
                    // that atof cannot read gives 0, which the splitter treats as no fixed width.
                    if (innermost && key == "width") {
                        run.m_textWidth = static_cast<float>(std::atof(value.c_str()));
                    }
                }
            }
        }
        m_runs.push_back(run);
        return true;
    }

private:
    std::vector<HtmlChattingManager::Definition> m_definitions;
    std::vector<RichText>& m_runs;
    std::vector<OpenElement> m_open;
    int m_skipped = 0;
    std::vector<std::string> m_skippedNames;
};

}  // namespace

std::string RichText::getAttrName(int index) const {
    if (index < 0 || index >= getAttrCount()) {
        CCLog("RichText: no attribute %d (it has %d)", index, getAttrCount());
        return std::string();
    }
    return attrNames[index];
}

std::string RichText::getAttrValue(int index) const {
    if (index < 0 || index >= getAttrCount()) {
        CCLog("RichText: no attribute %d (it has %d)", index, getAttrCount());
        return std::string();
    }
    return attrValues[index];
}

// An unknown line counts as having no runs, so the single check in getLineText rejects a bad line
// as well as a bad index before it touches the vectors.
int HtmlRichText::getLineTextsCount(int line) const {
    if (line < 0 || line >= static_cast<int>(lines.size())) {
        return 0;
    }
    return static_cast<int>(lines[line].size());
}

RichText HtmlRichText::getLineText(int line, int index) const {
    if (index < 0 || index >= getLineTextsCount(line)) {
        CCLog("HtmlRichText: no run %d on line %d", index, line);
        return RichText();
    }
    return lines[line][index];
}

HtmlChattingManager::HtmlChattingManager()
    : m_fontSize(16), m_fontName("HelveticaNeue-CondensedBold") {}

HtmlChattingManager::~HtmlChattingManager() {}

// Created on the first call and never deleted, so its definitions and font settings last as long
// as the program.
HtmlChattingManager* HtmlChattingManager::sharedChattingManager() {
    static HtmlChattingManager* shared = new HtmlChattingManager();
    return shared;
}

// Reads entries split by semicolons, each a name followed by key:flag items split by commas, such
// as "font,size:true,color:false;a,href:false". Repeated calls add to what is already known.
void HtmlChattingManager::addHtmlDefinition(const char* definitions) {
    if (!definitions) {
        return;
    }
    for (const std::string& entry : splitTokens(definitions, ';')) {
        std::vector<std::string> items = splitTokens(entry, ',');
        const std::string& name = items[0];
        // A trailing semicolon leaves an empty entry, which ends here.
        if (name.empty()) {
            continue;
        }
        std::vector<std::string> keys;
        std::vector<std::string> flags;
        for (size_t i = 1; i < items.size(); ++i) {
            size_t colon = items[i].find(':');
            if (colon == std::string::npos) {
                CCLog(
                    "HtmlChattingManager: definition item '%s' of '%s' has no ':' and is left out",
                    items[i].c_str(), name.c_str());
                continue;
            }
            // Only the first colon divides, so further ones become part of the flag. Keys and
            // flags are pushed together because they are paired by index.
            keys.push_back(items[i].substr(0, colon));
            flags.push_back(items[i].substr(colon + 1));
        }
        Definition* existing = nullptr;
        for (Definition& def : m_definitions) {
            if (def.name == name) {
                existing = &def;
                break;
            }
        }
        if (!existing) {
            m_definitions.push_back(Definition{name, keys, flags});
            continue;
        }
        // A known name is merged in place: a repeated key takes the new flag and a new key goes to
        // the end. Existing keys keep their order, which is also the order of the attributes in a
        // run.
        for (size_t i = 0; i < keys.size(); ++i) {
            bool found = false;
            for (size_t j = 0; j < existing->keys.size(); ++j) {
                if (existing->keys[j] == keys[i]) {
                    existing->flags[j] = flags[i];
                    found = true;
                }
            }
            if (!found) {
                existing->keys.push_back(keys[i]);
                existing->flags.push_back(flags[i]);
            }
        }
    }
}

void HtmlChattingManager::setRichTextFont(const char* fontName) {
    m_fontName = fontName ? fontName : "";
}

void HtmlChattingManager::setRichTextSize(float size) {
    // NaN or infinity leaves the former size in force. Zero and negative sizes are stored, and
    // truncatedSize turns them into 0 at layout.
    if (!std::isfinite(size)) {
        CCLog("HtmlChattingManager: font size %f is no number; keeping %f", size, m_fontSize);
        return;
    }
    m_fontSize = size;
}

float HtmlChattingManager::measure(const std::string& text, const std::string& fontName,
                                   int fontSize) {
    // Builds a font for this call alone; the result includes the margin of 6.
    FontAdvances font(fontName, fontSize);
    return font.measure(text);
}

std::vector<RichText> HtmlChattingManager::parse(const std::string& markup) const {
    // XML needs a single root, and loose text in the markup needs an element around it for Visit
    // to accept it.
    std::string xml = "<?xml version='1.0' encoding='UTF-8'?><ChatCont>" + markup + "</ChatCont>";
    // The three spellings of a break become one empty element, since an unclosed br would not be
    // well-formed. An opening br followed by a closing one therefore gives two breaks.
    replaceAll(xml, "\n", "<br/>");
    replaceAll(xml, "<br>", "<br/>");
    replaceAll(xml, "</br>", "<br/>");

    std::vector<RichText> runs;
    // Entities are decoded, and spaces inside text are kept instead of being collapsed.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    doc.Parse(xml.c_str(), xml.size());
    ChatHandler handler(m_definitions, runs);
    doc.Accept(&handler);
    return runs;
}

namespace {

// The size truncated to an integer, clamped so that a script's absurd number stays an int.
int truncatedSize(float size) {
    // The negated test also catches NaN. 15.9 gives 15, -3 gives 0 and 5000 gives 4096.
    if (!(size > 0)) {
        return 0;
    }
    return size > 4096 ? 4096 : static_cast<int>(size);
}

// Breaks one run into the pieces that go onto lines. The first piece fits what is left of the
// current line; each further piece starts a line of its own. `widths` gets each piece's
// measure in the run's font.
class PieceSplitter {
public:
    PieceSplitter(FontAdvances& font, float fullWidth) : m_font(font), m_full(fullWidth) {}

    // Appends to out and widths in step, at least one entry each, so the caller can pair them by
    // index and read the last width without a check.
    void split(const RichText& run, float remaining, std::vector<RichText>& out,
               std::vector<float>& widths) {
        if (remaining == 0) {
            remaining = m_full;
        }
        // A run with a fixed width is never cut. If it wants 50 and only 30 is left, an empty
        // piece with the same attributes stays on the current line and the whole run opens the
        // next one.
        if (run.m_textWidth > 0) {
            if (remaining < run.m_textWidth) {
                RichText lead = run;
                lead.text.clear();
                lead.m_textWidth = 0;
                out.push_back(lead);
                widths.push_back(kMeasureMargin);
            }
            out.push_back(run);
            widths.push_back(m_font.measure(run.text));
            return;
        }
        std::vector<uint32_t> cps = decode(run.text);
        std::vector<float> advances(cps.size());
        for (size_t i = 0; i < cps.size(); ++i) {
            advances[i] = m_font.advance(cps[i]);
        }
        size_t from = 0;
        bool wholeLine = false;
        for (;;) {
            // Sum the rest's advances from its first character, as the measurer sums a string,
            // until a prefix no longer fits: widths grow with the prefix, so that is the
            // longest prefix that fits.
            float width = 0;
            size_t fitting = from;  // characters [from, fitting) fit
            while (fitting < cps.size()) {
                float next = width + advances[fitting];
                // The negated test ends the loop on NaN as well as on a prefix that is too wide.
                // The room left may be negative, and then nothing fits.
                if (!(next + kMeasureMargin <= remaining)) {
                    break;
                }
                width = next;
                ++fitting;
            }
            RichText piece = run;
            piece.m_textWidth = 0;
            // The rest goes out whole when it fits, and also when a NaN makes the comparison
            // false, which ends the loop instead of cutting on. Past this point at least one
            // character did not fit, as cutBefore requires when it reads cps[fitting].
            if (fitting == cps.size() || !(remaining < measureFrom(advances, from))) {
                piece.text = encode(cps, from, cps.size());
                out.push_back(piece);
                widths.push_back(measureFrom(advances, from));
                return;
            }
            // With advances of 10 and 56 left, five of eight characters fit (50 + 6). The cut
            // comes after four, giving a piece of 46, and the other four go on to the next line.
            size_t cut = cutBefore(cps, from, fitting, remaining, wholeLine);
            piece.text = encode(cps, from, cut);
            out.push_back(piece);
            widths.push_back(measureRange(advances, from, cut));
            // The first piece may be empty, leaving from where it was. wholeLine then makes the
            // next round take at least one character, so the loop ends.
            from = cut;
            remaining = m_full;
            wholeLine = true;
        }
    }

private:
    static float measureRange(const std::vector<float>& advances, size_t from, size_t to) {
        float width = 0;
        for (size_t i = from; i < to; ++i) {
            width += advances[i];
        }
        return width + kMeasureMargin;
    }
    static float measureFrom(const std::vector<float>& advances, size_t from) {
        return measureRange(advances, from, advances.size());
    }

    // The first piece holds one character (UTF-16 unit) fewer than the longest prefix that
    // fits, prefixes tried from n - 1 units down; a cut never falls inside a surrogate pair.
    // `fitting` ends the longest run of whole characters that fits. Returns the cut as a
    // character index.
    size_t cutBefore(const std::vector<uint32_t>& cps, size_t from, size_t fitting, float remaining,
                     bool wholeLine) {
        // Units of the rest, and the longest unit prefix that fits: every prefix that ends
        // before the first character that does not fit (a prefix ending inside a pair is
        // measured without the pair).
        size_t restUnits = 0;
        for (size_t i = from; i < cps.size(); ++i) {
            restUnits += utf16Units(cps[i]);
        }
        size_t unitsBefore = 0;
        for (size_t i = from; i < fitting; ++i) {
            unitsBefore += utf16Units(cps[i]);
        }
        // One unit short of the prefix that first fails. If five plain letters fit and the next is
        // plain too, this is 5 + 1 - 1 = 5; if the next is a pair, it is 5 + 2 - 1 = 6.
        long fit = static_cast<long>(unitsBefore + utf16Units(cps[fitting])) - 1;
        fit = std::min(fit, static_cast<long>(restUnits) - 1);
        long k;
        // Not even one unit fits, yet k becomes 1, so a plain character is placed although it is
        // too wide. A pair needs two units and is left for the next line.
        if (fit < 1) {
            CCLog("warning. tempWidth = %f is too low", remaining);
            k = 1;
        } else {
            k = fit - 1;
        }
        // Back to whole characters.
        size_t cut = from;
        size_t units = 0;
        // Takes whole characters while they stay within k units. With k = 3, two letters followed
        // by a pair stop after the letters, since 2 + 2 exceeds 3.
        while (cut < cps.size() && units + utf16Units(cps[cut]) <= static_cast<size_t>(k)) {
            units += utf16Units(cps[cut]);
            ++cut;
        }
        // A piece that starts a line is never empty: the same text would come back whole, for
        // ever.
        if (wholeLine && cut == from) {
            // Takes one whole character, even a pair or one wider than the line.
            cut = from + 1;
        }
        return cut;
    }

    FontAdvances& m_font;
    float m_full;
};

}  // namespace

HtmlRichText HtmlChattingManager::getHtmlRichTexts(const char* markup, float width) {
    HtmlRichText result;
    std::vector<RichText> runs = parse(markup ? markup : "");
    LayoutFonts fonts;
    const int defaultSize = truncatedSize(m_fontSize);

    // Width 0 asks for a line as wide as the text. Each run is measured in the default font:
    // advances of 40 and 30 give 46 + 36 + 10 = 92.
    if (width == 0) {
        FontAdvances& font = fonts.get(m_fontName, defaultSize);
        float sum = 0;
        for (const RichText& run : runs) {
            sum += font.measure(run.text);
        }
        width = sum + 10;
    }

    // The width taken on the current line, carried from run to run so that the next one starts in
    // the room left.
    float used = 0;
    for (const RichText& run : runs) {
        int size = defaultSize;
        std::string name = m_fontName;
        if (!run.isBreak) {
            for (size_t i = 0; i < run.attrNames.size(); ++i) {
                if (run.attrNames[i] == "font_size") {
                    // Text that is not a number gives 0, and the result is held to 0..4096 like
                    // the default size.
                    size = std::atoi(run.attrValues[i].c_str());
                    size = size < 0 ? 0 : (size > 4096 ? 4096 : size);
                } else if (run.attrNames[i] == "font_name") {
                    name = run.attrValues[i];
                    break;
                }
            }
        }
        FontAdvances& font = fonts.get(name, size);

        std::vector<RichText> pieces;
        std::vector<float> widths;
        // A break gives two pieces: the break itself ends the current line and an empty run opens
        // the next. Text that follows joins that empty run, with its margin of 6 already counted
        // as used.
        if (run.isBreak) {
            pieces.push_back(run);
            pieces.push_back(emptyRun());
            widths.push_back(kMeasureMargin);
            widths.push_back(kMeasureMargin);
        } else {
            PieceSplitter(font, width).split(run, width - used, pieces, widths);
        }

        for (size_t i = 0; i < pieces.size(); ++i) {
            // The first piece joins the current line and each further one opens a line, so three
            // pieces added to two lines make four. The very first piece finds no line and opens
            // one.
            if (i > 0 || result.lines.empty()) {
                result.lines.emplace_back();
            }
            result.lines.back().push_back(pieces[i]);
        }
        // A single piece adds to what the line holds. After several, the last piece stands alone
        // on a new line, so its width replaces the sum.
        if (pieces.size() == 1) {
            used += widths[0];
        } else {
            used = widths.back();
        }
    }
    // Markup that yields no runs gives no lines and a count of 0.
    result.lineCount = static_cast<int>(result.lines.size());
    return result;
}
