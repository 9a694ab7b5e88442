// Drawing one label's text with the real FreeType fonts: a short line, and the outsized case of
// a 64 KiB font name with 64 KiB of text (256 lines), which must stay as fast as its size says
// (the font is looked up once per text, not once per character).
#include <benchmark/benchmark.h>

#include <string>

#include "CCCommon.h"
#include "CCTextRasterizer.h"

using namespace cocos2d;

namespace {

void drawText(benchmark::State& state, const CCTextRenderRequest& request) {
    CCLogSetQuiet(true);  // the long name is logged
    CCTextBitmap bitmap;
    for (auto _ : state) {
        if (!ccRenderText(request, bitmap)) {
            state.SkipWithError("the text was not drawn");
            break;
        }
        benchmark::DoNotOptimize(bitmap.rgba.data());
    }
    CCLogSetQuiet(false);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)request.text.size());
}

void BM_ShortLabel(benchmark::State& state) {
    CCTextRenderRequest request;
    request.fontName = "Arial";
    request.fontSize = 24;
    request.text = "Welcome to Brightmoor";
    drawText(state, request);
}
BENCHMARK(BM_ShortLabel)->Unit(benchmark::kMicrosecond);

void BM_LongFontNameAndText(benchmark::State& state) {
    CCTextRenderRequest request;
    request.fontName = std::string(64 * 1024, 'F');
    request.fontSize = 8;
    for (int i = 0; i < 256; ++i)
        request.text += std::string(255, 'x') + "\n";
    drawText(state, request);
}
BENCHMARK(BM_LongFontNameAndText)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
