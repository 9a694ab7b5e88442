// The game's widgets on their hot paths:
// - BM_MenuTouch/<kind>: one touch moved across a scene of 20 menus of one kind, each with 10
//   buttons (200 buttons): began on a button that every menu has under the finger, 10 moves of
//   5 points (the last ones past the tap-cancel distance), ended. Dispatch, item hit tests and
//   view-rectangle checks are all counted. Counters: per_event (one began, moved or ended
//   through the dispatcher) and per_menu (that divided by the 20 menus), in seconds.
// - BM_LabelTexture/<n>: making the texture of a 32-character label from the game's text
//   definition on headless EGL (Mesa): plain (0), stroked (1), stroked with a shadow (3), and
//   stroked with a blurred shadow (7).
// - BM_LabelTextureVsPlain: the stroked and shadowed label (3) and the blurred one (7) against
//   the plain label (0) in the same run, rounds alternated; counters: microseconds of each
//   (median of the rounds) and the ratios to the plain label.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "CCDirector.h"
#include "CCEGLViewGL.h"
#include "CCGLFrameRenderer.h"
#include "CCLabelTTFShader.h"
#include "CCMenuPass.h"
#include "CCScene.h"
#include "CCSet.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"
#include "MyMenu.h"
#include "SimpleAudioEngine.h"

using namespace cocos2d;

namespace {

const int kMenus = 20;
const int kButtonsPerMenu = 10;
const int kMoves = 10;
const int kEventsPerTouch = kMoves + 2;

bool initView() {
    static bool ready = false;
    if (ready) {
        return true;
    }
    CCEGLViewGL* view = CCEGLViewGL::createHeadless(960, 640);
    if (!view) {
        return false;
    }
    CCEGLView::setSharedOpenGLView(view);
    CCDirector* director = CCDirector::sharedDirector();
    director->setFrameRenderer(new CCGLFrameRenderer(view));
    director->setOpenGLView(view);
    view->setDesignResolutionSize(960, 640, kResolutionShowAll);
    CocosDenshion::SimpleAudioEngine::selectBackend(CocosDenshion::AudioBackendKind::Null);
    ready = true;
    return true;
}

// Sends standard output to /dev/null while alive: one of the menus logs every touch-began.
class QuietStdout {
public:
    QuietStdout() {
        fflush(stdout);
        m_saved = dup(1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~QuietStdout() {
        fflush(stdout);
        dup2(m_saved, 1);
        close(m_saved);
    }

private:
    int m_saved;
};

CCMenu* makeMenu(int kind) {
    CCMenu* menu = nullptr;
    switch (kind) {
        case 0:
            menu = MyMenu::create();
            break;
        case 1:
            menu = CCMenuPass::create();
            static_cast<CCMenuPass*>(menu)->setViewRect(CCRectMake(0, 0, 960, 640));
            break;
        case 2:
            menu = CCMenuRadioPass::create();
            static_cast<CCMenuRadioPass*>(menu)->setViewRect(CCRectMake(0, 0, 960, 640));
            break;
        case 3:
            menu = CCMenuRadio::create();
            static_cast<CCMenuRadio*>(menu)->setViewRect(CCRectMake(0, 0, 960, 640));
            break;
        case 4: {
            MyMenuWithContent* m = MyMenuWithContent::create();
            m->setViewPosition(CCPointZero);
            m->setViewContent(CCSizeMake(960, 640));
            menu = m;
            break;
        }
        case 5:
            menu = MyMenuNotPass::create();
            static_cast<MyMenuNotPass*>(menu)->setViewRect(CCRectMake(0, 0, 960, 640));
            break;
        default:
            menu = MyRadioMenu::create();
            static_cast<MyRadioMenu*>(menu)->setViewRect(CCRectMake(0, 0, 960, 640));
            break;
    }
    menu->setPosition(CCPointZero);
    for (int b = 0; b < kButtonsPerMenu; ++b) {
        CCMenuItem* item = CCMenuItem::create();
        item->setContentSize(CCSizeMake(80, 60));
        item->setPosition(ccp(60 + 90 * b, 320));
        item->setEffect("");
        menu->addChild(item);
    }
    return menu;
}

const char* const kKindNames[] = {"MyMenu",      "CCMenuPass",        "CCMenuRadioPass",
                                  "CCMenuRadio", "MyMenuWithContent", "MyMenuNotPass",
                                  "MyRadioMenu"};

void BM_MenuTouch(benchmark::State& state) {
    if (!initView()) {
        state.SkipWithError("no headless GL");
        return;
    }
    int kind = static_cast<int>(state.range(0));
    state.SetLabel(kKindNames[kind]);
    CCScene* scene = CCScene::create();
    scene->retain();
    for (int m = 0; m < kMenus; ++m) {
        scene->addChild(makeMenu(kind));
    }
    scene->onEnter();
    CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
    CCTouch* touch = new CCTouch();
    CCSet* set = new CCSet();
    set->addObject(touch);
    CCEvent event;
    {
        QuietStdout quiet;
        for (auto _ : state) {
            touch->setTouchInfo(1, 510, 320);  // view coordinates: the sixth button
            dispatcher->touchesBegan(set, &event);
            for (int i = 1; i <= kMoves; ++i) {
                touch->setTouchInfo(1, 510 + 5 * i, 320);
                dispatcher->touchesMoved(set, &event);
            }
            dispatcher->touchesEnded(set, &event);
        }
    }
    double events = static_cast<double>(state.iterations()) * kEventsPerTouch;
    // Seconds per event and per menu asked (printed with their unit prefix, "u" = µs).
    state.counters["per_event"] =
        benchmark::Counter(events, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["per_menu"] = benchmark::Counter(
        events * kMenus, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    scene->onExit();
    scene->release();
    set->release();
    touch->release();
}
BENCHMARK(BM_MenuTouch)->DenseRange(0, 6);

FontDefinition labelDefinition(int effects) {
    FontDefinition definition;
    definition.m_fontName = "DejaVu Sans";
    definition.m_fontSize = 24;
    if (effects & 1) {
        definition.m_stroke.m_strokeEnabled = true;
        definition.m_stroke.m_strokeSize = 2;
    }
    if (effects & 2) {
        definition.m_shadow.m_shadowEnabled = true;
        definition.m_shadow.m_shadowOffset = CCSizeMake(2, -2);
        definition.m_shadow.m_shadowOpacity = 0.8f;
    }
    if (effects & 4) {
        definition.m_shadow.m_shadowBlur = 1;
    }
    return definition;
}

const char* const kLabelText = "The caravan leaves Brightmoor at";  // 32 characters

void makeLabel(const FontDefinition& definition) {
    CCLabelTTFShader* label = new CCLabelTTFShader();
    label->initWithStringAndFontDefinition(kLabelText, definition);
    benchmark::DoNotOptimize(label->getTexture());
    label->release();
}

void BM_LabelTexture(benchmark::State& state) {
    if (!initView()) {
        state.SkipWithError("no headless GL");
        return;
    }
    FontDefinition definition = labelDefinition(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        makeLabel(definition);
    }
}
BENCHMARK(BM_LabelTexture)->Arg(0)->Arg(1)->Arg(3)->Arg(7)->Unit(benchmark::kMicrosecond);

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_LabelTextureVsPlain(benchmark::State& state) {
    if (!initView()) {
        state.SkipWithError("no headless GL");
        return;
    }
    const int kinds[] = {0, 3, 7};
    const int labels = 500;
    std::vector<double> micros[3];
    for (auto _ : state) {
        for (int round = 0; round < 7; ++round) {
            for (int k = 0; k < 3; ++k) {
                FontDefinition definition = labelDefinition(kinds[k]);
                auto begin = std::chrono::steady_clock::now();
                for (int i = 0; i < labels; ++i) {
                    makeLabel(definition);
                }
                micros[k].push_back(std::chrono::duration<double, std::micro>(
                                        std::chrono::steady_clock::now() - begin)
                                        .count() /
                                    labels);
            }
        }
    }
    double plain = medianOf(micros[0]);
    state.counters["plain_us"] = plain;
    state.counters["shadowed_us"] = medianOf(micros[1]);
    state.counters["blurred_us"] = medianOf(micros[2]);
    state.counters["shadowed_ratio"] = medianOf(micros[1]) / plain;
    state.counters["blurred_ratio"] = medianOf(micros[2]) / plain;
}
BENCHMARK(BM_LabelTextureVsPlain)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
