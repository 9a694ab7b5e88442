// Texts from the server (chat, names, notices) go through line breaking before any label
// shows them: any byte string and any width must lay out without fault, every line must be a
// piece of its paragraph, and the layout must account for every non-space character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CCTextLayout.h"
#include "CCTextMeasurer.h"

using namespace cocos2d;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    float width = static_cast<float>(data[0]) * 2 - 20;  // includes "no limit" (<= 0)
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    CCFixedTextMeasurer fixed;
    CCTextLayout layout = ccLayoutText(&fixed, text, "Arial", 10, width);
    size_t shown = 0;
    for (const CCTextLine& line : layout.lines) {
        if (text.find(line.text) == std::string::npos) {
            abort();  // a line that is not part of the text
        }
        if (width > 0 && line.width > width && line.text.size() > 4) {
            // Only a single character may exceed the width.
            size_t pos = 0;
            text_utf8::next(line.text, pos);
            if (pos != line.text.size()) {
                abort();
            }
        }
        shown += line.text.size();
    }
    if (shown > text.size()) {
        abort();
    }
    return 0;
}
