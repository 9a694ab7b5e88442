// A frame of 2,000 sprites of one sheet, batched (one CCSpriteBatchNode) and unbatched, on this
// machine's software GL (Mesa llvmpipe, headless EGL). Each has two figures:
//   *_CPU:   what the engine does on the CPU for the frame: moving every sprite (update), the
//            visit's transforms and, batched, filling the atlas quads; no GL call.
//   *_Frame: the whole frame through the director (update, visit, GL draw calls), ended with
//            glFinish so that the driver's work is counted.
// The counter sprites_per_s is sprites per second of frame time (wall time for *_Frame);
// 1e6 / sprites_per_s is microseconds per sprite.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "CCAutoreleasePool.h"
#include "CCDirector.h"
#include "CCEGLViewGL.h"
#include "CCGLFrameRenderer.h"
#include "CCScene.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCTexture2D.h"
#include "kazmath/GL/matrix.h"

using namespace cocos2d;

namespace {

const int kSprites = 2000;

struct World {
    CCEGLViewGL* view = nullptr;
    CCGLFrameRenderer* renderer = nullptr;
    CCTexture2D* sheet = nullptr;

    bool init() {
        if (view)
            return true;
        view = CCEGLViewGL::createHeadless(960, 640);
        if (!view)
            return false;
        CCEGLView::setSharedOpenGLView(view);
        renderer = new CCGLFrameRenderer(view);
        CCDirector* d = CCDirector::sharedDirector();
        d->setFrameRenderer(renderer);
        d->setOpenGLView(view);
        view->setDesignResolutionSize(960, 640, kResolutionShowAll);
        d->setProjection(kCCDirectorProjection2D);
        d->setFixedDeltaTime(1 / 60.0f);
        // A 256 x 256 sheet of 16 frames of 64 x 64, each its own colour.
        std::vector<unsigned char> px(256 * 256 * 4);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                unsigned char* p = &px[(y * 256 + x) * 4];
                int f = (y / 64) * 4 + x / 64;
                p[0] = (unsigned char)(f * 16), p[1] = (unsigned char)(255 - f * 16), p[2] = 128,
                p[3] = 255;
            }
        sheet = new CCTexture2D();
        return sheet->initWithData(px.data(), kCCTexture2DPixelFormat_RGBA8888, 256, 256,
                                   CCSizeMake(256, 256));
    }
};

World& world() {
    static World w;
    return w;
}

// The scene: kSprites sprites of the sheet, in a batch node or directly under one node.
struct Scene {
    CCScene* scene = nullptr;
    CCNode* parent = nullptr;
    std::vector<CCSprite*> sprites;
    int frame = 0;

    explicit Scene(bool batched) {
        World& w = world();
        scene = CCScene::create();
        parent = batched ? (CCNode*)CCSpriteBatchNode::createWithTexture(w.sheet, kSprites)
                         : CCNode::create();
        scene->addChild(parent);
        for (int i = 0; i < kSprites; ++i) {
            int f = i % 16;
            CCSprite* s = CCSprite::createWithTexture(
                w.sheet, CCRectMake((f % 4) * 64, (f / 4) * 64, 64, 64));
            s->setPosition(CCPoint((float)(i * 37 % 960), (float)(i * 53 % 640)));
            parent->addChild(s);
            sprites.push_back(s);
        }
        CCDirector* d = CCDirector::sharedDirector();
        if (d->getRunningScene())
            d->replaceScene(scene);
        else
            d->runWithScene(scene);
        d->drawScene();
        CCPoolManager::sharedPoolManager()->pop();
    }

    // The game's share of a frame: every sprite moves and turns a little.
    void update() {
        ++frame;
        float dx = std::sin(frame * 0.1f);
        for (CCSprite* s : sprites) {
            const CCPoint& p = s->getPosition();
            s->setPosition(CCPoint(p.x + dx, p.y));
            s->setRotation(s->getRotation() + 1.0f);
        }
    }
};

// Sprites handled per second; 1e6 / sprites_per_s is the time per sprite in microseconds.
void report(benchmark::State& state) {
    state.counters["sprites_per_s"] =
        benchmark::Counter(kSprites, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Batched_CPU(benchmark::State& state) {
    if (!world().init())
        return state.SkipWithError("no headless GL context");
    Scene s(true);
    CCSpriteBatchNode* batch = static_cast<CCSpriteBatchNode*>(s.parent);
    for (auto _ : state) {
        s.update();
        kmGLPushMatrix();
        batch->transform();
        batch->rebuildAtlasIfNeeded();
        for (CCSprite* sp : s.sprites)
            sp->updateTransform();  // vertex fill into the atlas
        kmGLPopMatrix();
        benchmark::ClobberMemory();
    }
    report(state);
}

void BM_Batched_Frame(benchmark::State& state) {
    if (!world().init())
        return state.SkipWithError("no headless GL context");
    Scene s(true);
    for (auto _ : state) {
        s.update();
        CCDirector::sharedDirector()->drawScene();
        glFinish();
    }
    report(state);
}

void BM_Unbatched_CPU(benchmark::State& state) {
    if (!world().init())
        return state.SkipWithError("no headless GL context");
    Scene s(false);
    for (auto _ : state) {
        s.update();
        // The visit's CPU work per sprite: its matrix pushed, its transform applied.
        kmGLPushMatrix();
        s.parent->transform();
        for (CCSprite* sp : s.sprites) {
            kmGLPushMatrix();
            sp->transform();
            kmGLPopMatrix();
        }
        kmGLPopMatrix();
        benchmark::ClobberMemory();
    }
    report(state);
}

void BM_Unbatched_Frame(benchmark::State& state) {
    if (!world().init())
        return state.SkipWithError("no headless GL context");
    Scene s(false);
    for (auto _ : state) {
        s.update();
        CCDirector::sharedDirector()->drawScene();
        glFinish();
    }
    report(state);
}

}  // namespace

BENCHMARK(BM_Batched_CPU)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Batched_Frame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Unbatched_CPU)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Unbatched_Frame)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
