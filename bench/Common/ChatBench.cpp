// Laying out a chat message: a 200-character mixed CJK and Latin message on the real FreeType
// measurer at widths 300 and 0, against the anchor of one measuring pass over the same glyphs
// (the font looked up once, every character's advance summed). Counters: us_per_message and
// ratio_to_one_pass.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "CCTextMeasurer.h"
#include "HtmlChattingManager.h"

using namespace cocos2d;

namespace {

// Ten rounds of 9 CJK and 11 Latin characters: 200 characters.
std::string message() {
    std::string text;
    for (int i = 0; i < 10; ++i) {
        text += "聊天频道的消息很长";
        text += "Brightmoor ";
    }
    return text;
}

void BM_ChatLayoutVsOnePass(benchmark::State& state) {
    const float width = static_cast<float>(state.range(0));
    const std::string text = message();
    const std::string markup =
        "<color value='ff0000'>" + text.substr(0, 60) + "</color>" + text.substr(60);
    HtmlChattingManager chat;
    chat.addHtmlDefinition("color,value:true");
    chat.setRichTextFont("DejaVu Sans");
    double layoutSeconds = 0, passSeconds = 0;
    int lines = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        HtmlRichText layout = chat.getHtmlRichTexts(markup.c_str(), width);
        auto t1 = std::chrono::steady_clock::now();
        float sum = CCTextMeasurer::shared()->measure("DejaVu Sans", 16, text);
        auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sum);
        lines = layout.getLines();
        layoutSeconds += std::chrono::duration<double>(t1 - t0).count();
        passSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["us_per_message"] = layoutSeconds / n * 1e6;
    state.counters["us_one_pass"] = passSeconds / n * 1e6;
    state.counters["ratio_to_one_pass"] = layoutSeconds / passSeconds;
    state.counters["lines"] = lines;
}
BENCHMARK(BM_ChatLayoutVsOnePass)->Arg(300)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
