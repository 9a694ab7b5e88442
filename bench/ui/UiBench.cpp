// Hot paths of the interface: breaking chat-sized texts into lines, measuring with the real
// fonts, drawing a label's bitmap, and dispatching a touch through many delegates.
#include <benchmark/benchmark.h>

#include <vector>

#include "CCSet.h"
#include "CCTextLayout.h"
#include "CCTextMeasurer.h"
#include "CCTextRasterizer.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"

using namespace cocos2d;

namespace {

// The text mixes ASCII words with three-byte UTF-8 characters, so line breaking meets both spaced
// words and a run without spaces. A hex escape swallows any hex digits after it; the space before
// "bring" ends the last one.
const char* const kChat =
    "The caravan leaves at dawn \xE5\x95\x86\xE9\x98\x9F\xE5\x9C\xA8\xE9\xBB\x8E\xE6\x98\x8E"
    "\xE5\x87\xBA\xE5\x8F\x91 bring your own lantern and a spare pair of boots, the road "
    "past Brightmoor is long and the inns are few.";

void BM_LayoutFixed(benchmark::State& state) {
    // This run measures with CCFixedTextMeasurer on the same text, size and width as the FreeType
    // run, so the gap between the two is the cost of the measurer.
    CCFixedTextMeasurer fixed;
    std::string text = kChat;
    for (auto _ : state) {
        CCTextLayout layout = ccLayoutText(&fixed, text, "Arial", 20, 300);
        benchmark::DoNotOptimize(layout.height);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LayoutFixed);

void BM_LayoutFreeType(benchmark::State& state) {
    CCFreeTypeTextMeasurer real;
    std::string text = kChat;
    ccLayoutText(&real, text, "Arial", 20, 300);  // faces and advances cached
    for (auto _ : state) {
        CCTextLayout layout = ccLayoutText(&real, text, "Arial", 20, 300);
        benchmark::DoNotOptimize(layout.height);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LayoutFreeType);

void BM_RenderLabelBitmap(benchmark::State& state) {
    CCTextRenderRequest request;
    request.text = kChat;
    request.fontName = "Arial";
    request.fontSize = 20;
    request.dimensions = CCSizeMake(300, 0);
    // The benchmark's argument switches the outline: 0 draws the text alone, 1 adds a stroke of
    // size 1.
    request.strokeEnabled = state.range(0) != 0;
    request.strokeSize = 1;
    // One bitmap serves all passes, so its storage can be reused.
    CCTextBitmap bitmap;
    for (auto _ : state) {
        ccRenderText(request, bitmap);
        benchmark::DoNotOptimize(bitmap.rgba.data());
    }
}
BENCHMARK(BM_RenderLabelBitmap)->Arg(0)->Arg(1);

// A delegate that does no work, so the time measured is the dispatcher's own. Its claims flag is
// the answer to a touch's start.
class Sink : public CCObject, public CCTouchDelegate {
public:
    bool ccTouchBegan(CCTouch*, CCEvent*) override { return claims; }
    void ccTouchMoved(CCTouch*, CCEvent*) override {}
    bool claims = false;
};

// One began/moved/ended round through n targeted delegates, the last one claiming.
void BM_DispatchTouch(benchmark::State& state) {
    CCTouchDispatcher* dispatcher = new CCTouchDispatcher();
    dispatcher->init();
    std::vector<Sink*> sinks;
    for (int i = 0; i < state.range(0); ++i) {
        Sink* sink = new Sink();
        // Priorities rise with i and cocos2d asks lower ones first, so the claiming sink is
        // reached last: with 8 sinks, 0 to 6 decline before 7 accepts.
        sink->claims = i == state.range(0) - 1;
        dispatcher->addTargetedDelegate(sink, i, false);
        sinks.push_back(sink);
    }
    CCTouch* touch = new CCTouch();
    touch->setTouchInfo(1, 10, 10);
    CCSet* set = new CCSet();
    set->addObject(touch);
    CCEvent event;
    for (auto _ : state) {
        dispatcher->touchesBegan(set, &event);
        dispatcher->touchesMoved(set, &event);
        // Each round must end the touch it began, so that the next pass starts with no claim left
        // over.
        dispatcher->touchesEnded(set, &event);
    }
    // Each object made with new holds one reference that is given up here. The dispatcher goes
    // before the sinks it was given.
    set->release();
    touch->release();
    dispatcher->release();
    for (Sink* sink : sinks) {
        sink->release();
    }
}
BENCHMARK(BM_DispatchTouch)->Arg(8)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
