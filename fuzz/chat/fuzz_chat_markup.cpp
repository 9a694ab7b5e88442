// A chat message from another player through the markup parser and the line layout.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CCTextMeasurer.h"
#include "FuzzSupport.h"
#include "HtmlChattingManager.h"

using namespace cocos2d;

namespace {

// Checks the shape only: a lead byte sets the length and each following byte must be 10xxxxxx. C3
// A9 passes as one character of 2 bytes.
bool validUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80           ? 1
                   : (c >> 5) == 0x6  ? 2
                   : (c >> 4) == 0xE  ? 3
                   : (c >> 3) == 0x1E ? 4
                                      : 0;
        // n is 0 for a stray continuation byte; the second test catches a character cut off at the
        // end.
        if (n == 0 || i + n > s.size())
            return false;
        for (size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += n;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so the measurer is installed once, on the first input, before any layout needs it.
    static bool measurer = (CCTextMeasurer::setShared(new CCFixedTextMeasurer()), true);
    (void)measurer;
    if (size < 1 || size > 16384)
        return 0;
    float width = static_cast<float>(data[0]) * 2;  // 0 = the message's own width
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t nul = rest.find('\0');
    // Text before the first NUL is definitions, text after it markup; without a NUL all of it is
    // markup.
    std::string definitions = nul == std::string::npos ? "" : rest.substr(0, nul);
    std::string markup = nul == std::string::npos ? rest : rest.substr(nul + 1);
    // The layout takes the message as a C string: both calls see it up to its first NUL.
    markup = markup.substr(0, markup.find('\0'));

    HtmlChattingManager chat;
    chat.addHtmlDefinition(definitions.c_str());
    std::vector<RichText> runs = chat.parse(markup);
    HtmlRichText layout = chat.getHtmlRichTexts(markup.c_str(), width);

    std::string parsed, laid;
    for (const RichText& run : runs)
        parsed += run.text;
    for (int l = 0; l < layout.getLines(); ++l) {
        for (int r = 0; r < layout.getLineTextsCount(l); ++r) {
            RichText run = layout.getLineText(l, r);
            // Tested run by run, since a line break inside a character would vanish once the
            // pieces are joined.
            if (!validUtf8(run.text))
                abort();
            laid += run.text;
        }
    }
    // Layout may split runs over lines but must not lose, add or reorder text.
    if (laid != parsed)
        abort();
    return 0;
}
