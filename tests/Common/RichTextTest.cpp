// The chat markup: definitions, parsing and inheritance, breaks, and the line layout, on the
// fixed-advance measurer (at size 16 a Latin letter is 8 points, a CJK character 16, and every
// measured string gets 6 more), and one layout on the real FreeType measurer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCCommon.h"
#include "CCTextMeasurer.h"
#include "HtmlChattingManager.h"

using namespace cocos2d;

namespace {

class RichTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        CCTextMeasurer::setShared(new CCFixedTextMeasurer());
        CCLogSetSink([this](const std::string& line) { log.push_back(line); });
    }
    void TearDown() override {
        CCLogSetSink({});
        CCTextMeasurer::setShared(nullptr);
    }

    // "text|attr=value,…" per run, runs of a line joined by " / ", lines by " // ".
    static std::string describe(const HtmlRichText& layout) {
        std::string out;
        for (int l = 0; l < layout.getLines(); ++l) {
            if (l)
                out += " // ";
            for (int r = 0; r < layout.getLineTextsCount(l); ++r) {
                RichText run = layout.getLineText(l, r);
                if (r)
                    out += " / ";
                out += run.isBreak ? std::string("<br>") : "'" + run.text + "'";
                for (int a = 0; a < run.getAttrCount(); ++a) {
                    out += (a ? "," : "|") + run.getAttrName(a) + "=" + run.getAttrValue(a);
                }
            }
        }
        return out;
    }

    HtmlChattingManager chat;
    std::vector<std::string> log;
};

TEST_F(RichTextTest, DefinitionsSplitOnEverySeparatorAndMergeByName) {
    chat.addHtmlDefinition("a,href:true,color:false;;b,x:true;");
    chat.addHtmlDefinition("a,color:true,size:false,broken");
    ASSERT_EQ(chat.definitions().size(), 2u);
    const HtmlChattingManager::Definition& a = chat.definitions()[0];
    EXPECT_EQ(a.name, "a");
    EXPECT_EQ(a.keys, (std::vector<std::string>{"href", "color", "size"}));
    EXPECT_EQ(a.flags, (std::vector<std::string>{"true", "true", "false"}));
    EXPECT_EQ(chat.definitions()[1].name, "b");
    // An item without ':' is left out and said so.
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("'broken'"), std::string::npos);
}

TEST_F(RichTextTest, InnerElementsWinAndOnlyFlaggedKeysAreInherited) {
    chat.addHtmlDefinition("font,size:true,name:true");
    EXPECT_EQ(describe(chat.getHtmlRichTexts("a<font size='20'>b</font>")),
              "'a' / 'b'|font_size=20");

    HtmlChattingManager links;
    links.addHtmlDefinition("a,href:true,color:false;b,x:true");
    EXPECT_EQ(describe(links.getHtmlRichTexts(
                  "<a href='h' color='c'>t<b x='1'>u</b></a><b x='2'><b>v</b></b>")),
              "'t'|a_href=h,a_color=c / 'u'|a_href=h,b_x=1 / 'v'|b_x=2");
    // Empty attribute values are no attributes; entities are decoded; tabs and carriage
    // returns leave the text.
    EXPECT_EQ(describe(links.getHtmlRichTexts("<a href='' color='c'>x&amp;\ty\r</a>")),
              "'x&y'|a_color=c");
}

TEST_F(RichTextTest, EveryBreakFormEndsTheLine) {
    for (const char* markup : {"x\ny", "x<br>y", "x</br>y", "x<br/>y"}) {
        EXPECT_EQ(describe(chat.getHtmlRichTexts(markup)), "'x' / <br> // '' / 'y'") << markup;
    }
}

TEST_F(RichTextTest, LayoutCases) {
    struct Case {
        const char* markup;
        float width;
        const char* lines;
    } cases[] = {
        // Empty markup, and markup that does not parse, give no lines.
        {"", 300, ""},
        {"<a>unclosed", 300, ""},
        // Width 0: everything on one line apart from breaks.
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa<b>bbbbbbbbbbbbbbbbbbbb</b>", 0,
         "'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' / 'bbbbbbbbbbbbbbbbbbbb'"},
        // 10 letters are 86 points; at 50 the longest prefix that fits is 5 letters (46), the
        // piece holds 4; the rest goes on whole lines by the same rule.
        {"abcdefghij", 50, "'abcd' // 'efgh' // 'ij'"},
        // A run that fits after another shares its line; the used width counts the margin.
        {"abc<b>de</b>", 60, "'abc' / 'de'"},
        {"abc<b>defg</b>", 60, "'abc' / 'de' // 'fg'"},
        // One character that cannot fit stays on its line (with the warning) and the empty
        // rest starts the next one.
        {"abcde<b>f</b>", 50, "'abcde' / 'f' // ''"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(chat.getHtmlRichTexts(c.markup, c.width)), c.lines)
            << c.markup << " at " << c.width;
    }
}

TEST_F(RichTextTest, AFixedWidthRunMovesWholeToTheNextLine) {
    chat.addHtmlDefinition("img,width:false");
    // "abcdefghi" is 78 of 98 points: 20 are left, the run needs 30.
    HtmlRichText layout = chat.getHtmlRichTexts("abcdefghi<img width='30'>[pic]</img>", 98);
    EXPECT_EQ(describe(layout), "'abcdefghi' / ''|img_width=30 // '[pic]'|img_width=30");
    EXPECT_EQ(layout.getLineText(1, 0).m_textWidth, 30);
    EXPECT_EQ(layout.getLineText(0, 1).m_textWidth, 0);
}

TEST_F(RichTextTest, TooNarrowLinesWarnAndStillEnd) {
    HtmlRichText layout = chat.getHtmlRichTexts("abc", 10);
    // The empty rest of the last one-character piece still takes a line.
    EXPECT_EQ(describe(layout), "'a' // 'b' // 'c' // ''");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "warning. tempWidth = 10.000000 is too low");
    // Below the margin nothing ever fits, and the layout still ends.
    EXPECT_EQ(chat.getHtmlRichTexts("ab", 3).getLines(), 3);
}

TEST_F(RichTextTest, FontAttributesChooseTheMeasure) {
    chat.addHtmlDefinition("font,size:true,name:true");
    // At size 32 a letter is 16 points: "abcd" is 70 and does not fit 60.
    EXPECT_EQ(describe(chat.getHtmlRichTexts("<font size='32'>abcd</font>", 60)),
              "'ab'|font_size=32 // 'cd'|font_size=32");
    chat.setRichTextSize(16.9f);  // measured at 16
    EXPECT_EQ(chat.getHtmlRichTexts("abcdefg", 62).getLines(), 1);
}

// The one-character-shorter rule, measured one prefix at a time from the longest, as the
// reference the fast layout must agree with at every width.
std::vector<std::string> referencePieces(HtmlChattingManager& chat, const std::u32string& text,
                                         float width) {
    auto utf8 = [](const std::u32string& s) {
        std::string out;
        for (char32_t c : s) {
            if (c < 0x80) {
                out += char(c);
            } else if (c < 0x800) {
                out += char(0xC0 | (c >> 6));
                out += char(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                out += char(0xE0 | (c >> 12));
                out += char(0x80 | ((c >> 6) & 0x3F));
                out += char(0x80 | (c & 0x3F));
            } else {
                out += char(0xF0 | (c >> 18));
                out += char(0x80 | ((c >> 12) & 0x3F));
                out += char(0x80 | ((c >> 6) & 0x3F));
                out += char(0x80 | (c & 0x3F));
            }
        }
        return out;
    };
    auto w = [&](const std::u32string& s) { return chat.measure(utf8(s), chat.fontName(), 16); };
    std::vector<std::string> pieces;
    std::u32string rest = text;
    float remaining = width;
    bool wholeLine = false;
    while (true) {
        if (rest.empty() || !(remaining < w(rest))) {
            pieces.push_back(utf8(rest));
            return pieces;
        }
        long k = long(rest.size()) - 1;
        bool found = false;
        while (k > 0) {
            float measured = w(rest.substr(0, k));
            --k;
            if (measured <= remaining) {
                found = true;
                break;
            }
        }
        if (!found)
            k = 1;
        if (wholeLine && k == 0)
            k = 1;
        pieces.push_back(utf8(rest.substr(0, k)));
        rest = rest.substr(k);
        remaining = width;
        wholeLine = true;
    }
}

TEST_F(RichTextTest, CjkAndLatinSplitAgreesWithTheOneAtATimeRuleAtEveryWidth) {
    const std::u32string text = U"聊天abc频道的消息xyz，很长很长的一句话ok";
    for (int w = 1; w <= 300; ++w) {
        HtmlRichText layout =
            chat.getHtmlRichTexts("聊天abc频道的消息xyz，很长很长的一句话ok", float(w));
        std::vector<std::string> got;
        for (int l = 0; l < layout.getLines(); ++l) {
            ASSERT_EQ(layout.getLineTextsCount(l), 1);
            got.push_back(layout.getLineText(l, 0).text);
        }
        EXPECT_EQ(got, referencePieces(chat, text, float(w))) << "width " << w;
    }
}

TEST_F(RichTextTest, CharactersOutsideTheBasicPlaneAreNeverCut) {
    // Each emoji is two UTF-16 units and 8 points here.
    const std::string emoji = "\xf0\x9f\x98\x80";
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += emoji + "a";
    for (int w = 1; w <= 120; ++w) {
        HtmlRichText layout = chat.getHtmlRichTexts(text.c_str(), float(w));
        std::string joined;
        for (int l = 0; l < layout.getLines(); ++l) {
            for (int r = 0; r < layout.getLineTextsCount(l); ++r) {
                const std::string piece = layout.getLineText(l, r).text;
                // Every piece is whole characters: it starts on a lead byte and ends a sequence.
                if (!piece.empty()) {
                    EXPECT_NE(static_cast<unsigned char>(piece[0]) & 0xC0, 0x80) << w;
                }
                joined += piece;
            }
        }
        EXPECT_EQ(joined, text) << "width " << w;
    }
    // Malformed bytes come back as U+FFFD.
    RichText run = chat.getHtmlRichTexts(
                           "a\xff"
                           "b")
                       .getLineText(0, 0);
    EXPECT_EQ(run.text,
              "a\xef\xbf\xbd"
              "b");
}

TEST_F(RichTextTest, DeepNestingKeepsTheTextOfElementsPastTheLimit) {
    chat.addHtmlDefinition("i,k:true");
    std::string markup;
    for (int i = 0; i < 40; ++i)
        markup += "<i k='" + std::to_string(i) + "'>";
    markup += "deep";
    for (int i = 0; i < 40; ++i)
        markup += "</i>";
    HtmlRichText layout = chat.getHtmlRichTexts(markup.c_str());
    ASSERT_EQ(layout.getLines(), 1);
    RichText run = layout.getLineText(0, 0);
    EXPECT_EQ(run.text, "deep");
    // The innermost kept element (the 14th below the root) gives the attribute.
    EXPECT_EQ(run.getAttrValue(0), "13");
}

TEST_F(RichTextTest, IndexesOutsideTheResultGiveEmptyValues) {
    HtmlRichText layout = chat.getHtmlRichTexts("a");
    EXPECT_EQ(layout.getLineTextsCount(5), 0);
    EXPECT_EQ(layout.getLineText(0, 9).text, "");
    EXPECT_EQ(layout.getLineText(0, 0).getAttrName(3), "");
}

TEST(RichTextFreeTypeTest, LinesOfARealFontFitTheirWidth) {
    CCTextMeasurer::setShared(nullptr);
    HtmlChattingManager chat;
    chat.setRichTextFont("DejaVu Sans");
    const float width = 200;
    HtmlRichText layout = chat.getHtmlRichTexts(
        "The quick brown fox jumps over the lazy dog \xe8\x81\x8a\xe5\xa4\xa9 again and again",
        width);
    ASSERT_GT(layout.getLines(), 1);
    std::string joined;
    for (int l = 0; l < layout.getLines(); ++l) {
        std::string line = layout.getLineText(l, 0).text;
        joined += line;
        EXPECT_LE(chat.measure(line, "DejaVu Sans", 16), width) << line;
        EXPECT_GT(chat.measure(line, "DejaVu Sans", 16), 6) << line;
    }
    EXPECT_EQ(
        joined,
        "The quick brown fox jumps over the lazy dog \xe8\x81\x8a\xe5\xa4\xa9 again and again");
}

}  // namespace
