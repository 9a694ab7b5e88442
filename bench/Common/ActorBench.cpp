// One frame of the map's actors: 500 wanderers chasing a target and 500 moving sprites walking
// paths (their per-frame steps and running animations through the scheduler; nothing drawn),
// against a flat loop doing the same vector arithmetic (distances, a normalised step, the
// eight-way quantisation) over 1,000 plain structs in the same run.
// Counters: us_per_actor, us_flat_per_struct, ratio_to_flat, and the chasing and walking
// actors after the last frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "CCActionInterval.h"
#include "CCAnimate.h"
#include "CCAnimation.h"
#include "CCDirector.h"
#include "CCEGLViewGL.h"
#include "CCScene.h"
#include "CCScheduler.h"
#include "CCSpriteFrame.h"
#include "CCTexture2D.h"
#include "RandomSprite.h"

using namespace cocos2d;
using namespace Quill;

namespace {

const int kActorsPerKind = 500;
// The fixed step in seconds handed to the scheduler, so simulated movement does not depend on how
// fast the benchmark runs.
const float kFrame = 1.0f / 60;

// Sets up the shared view and the director once. Only success is remembered, so a failed attempt
// is repeated on the next call.
bool initView() {
    static bool ready = false;
    if (ready)
        return true;
    CCEGLViewGL* view = CCEGLViewGL::createHeadless(960, 640);
    if (!view)
        return false;
    CCEGLView::setSharedOpenGLView(view);
    CCDirector::sharedDirector()->setOpenGLView(view);
    ready = true;
    return true;
}

// Cuts the 16x4 texture into four 4x4 frames at x = 0, 4, 8 and 12. At 0.1 s each the cycle lasts
// 0.4 s and repeats forever.
CCAction* walkAnimation(CCTexture2D* texture) {
    CCArray* frames = CCArray::create();
    for (int i = 0; i < 4; ++i)
        frames->addObject(CCSpriteFrame::createWithTexture(texture, CCRectMake(i * 4, 0, 4, 4)));
    return CCRepeatForever::create(
        CCAnimate::create(CCAnimation::createWithSpriteFrames(frames, 0.1f)));
}

// A wanderer without a figure to load: its slots are filled directly.
class BenchWanderer : public RandomSprite {
public:
    static BenchWanderer* create(CCTexture2D* texture) {
        BenchWanderer* w = new BenchWanderer();
        w->initMonster(enumStopStateDownAndRight);
        // The creation reference goes to the autorelease pool; the actor lives on because the
        // caller adds it to the scene, which retains it.
        w->autorelease();
        w->setSpeed(50);
        w->fill(texture);
        return w;
    }
    // Each slot gets an action of its own, because a running action holds its target and elapsed
    // time and cannot be shared.
    void fill(CCTexture2D* texture) {
        setWalkUpAction(walkAnimation(texture));
        setWalkDownAction(walkAnimation(texture));
        setWalkLeftAction(walkAnimation(texture));
        setWalkUpAndLeftAction(walkAnimation(texture));
        setWalkDownAndLeftAction(walkAnimation(texture));
    }
};

class BenchWalker : public MovingSprite {
public:
    static BenchWalker* create(CCTexture2D* texture) {
        BenchWalker* w = new BenchWalker();
        w->initMovingSprite();
        w->autorelease();
        w->setWalkLeftAction(walkAnimation(texture));
        w->setWalkUpAction(walkAnimation(texture));
        w->setWalkDownAction(walkAnimation(texture));
        return w;
    }
};

// The plain counterpart of an actor: position, target position and home position, plus the last
// quantised direction as one number.
struct Flat {
    float x, y, tx, ty, hx, hy;
    int state;
};

void BM_ActorsFrameVsFlatLoop(benchmark::State& state) {
    if (!initView()) {
        state.SkipWithError("no headless GL view");
        return;
    }
    // One byte per channel: 16 x 4 pixels of 4 bytes make 256 bytes.
    std::vector<unsigned char> pixels(16 * 4 * 4, 200);
    CCTexture2D* texture = new CCTexture2D();
    texture->initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 16, 4,
                          CCSizeMake(16, 4));
    CCScene* scene = CCScene::create();
    // The scene is not handed to the director, so this reference keeps it, and through it all
    // actors, alive until the release at the end.
    scene->retain();
    std::vector<BenchWanderer*> wanderers;
    std::vector<CCSprite*> targets;
    std::vector<BenchWalker*> walkers;
    for (int i = 0; i < kActorsPerKind; ++i) {
        CCSprite* target = CCSprite::create();
        scene->addChild(target);
        targets.push_back(target);
        BenchWanderer* w = BenchWanderer::create(texture);
        // Wanderer i chases target i, so the reset below can place each pair by index.
        w->setSprite(target);
        scene->addChild(w);
        wanderers.push_back(w);
        BenchWalker* m = BenchWalker::create(texture);
        scene->addChild(m);
        walkers.push_back(m);
    }
    // Entering by hand stands in for the director running the scene. Nodes keep their scheduled
    // steps and actions paused until onEnter(), so without it the scheduler update would have no
    // actors to move.
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
    // One struct per actor, 1,000 in all, so both sides process the same number of items.
    std::vector<Flat> flat(2 * kActorsPerKind);
    CCScheduler* scheduler = CCDirector::sharedDirector()->getScheduler();

    double actorSeconds = 0, flatSeconds = 0;
    long round = 0;
    for (auto _ : state) {
        // Every 60 frames the actors are put back: the wanderers near home chasing a target
        // 100 points away, the walkers at the start of a four-point path.
        if (round++ % 60 == 0) {
            for (int i = 0; i < kActorsPerKind; ++i) {
                // Homes form a grid of 40 per row, 24 points apart with 48 between rows: i = 45
                // lands at (120, 48).
                const CCPoint home((float)(i % 40) * 24, (float)(i / 40) * 48);
                wanderers[i]->setHome(home);
                wanderers[i]->setPosition(home);
                wanderers[i]->setRandomSpriteState(enumStateNormal);
                // The offset (60, 80) has length 100, the same distance the flat structs start
                // from their targets.
                targets[i]->setPosition(home + CCPoint(60, 80));
                walkers[i]->setPosition(home);
                CCPointArray* path = CCPointArray::create(4);
                path->addControlPoint(home + CCPoint(100, 0));
                path->addControlPoint(home + CCPoint(100, 100));
                path->addControlPoint(home + CCPoint(0, 100));
                path->addControlPoint(home);
                walkers[i]->walkWithMulPoint(path);
            }
            for (size_t i = 0; i < flat.size(); ++i)
                flat[i] = {(float)i, (float)i, (float)i + 60, (float)i + 80, (float)i, (float)i, 0};
        }
        // The reset above lies outside these clock readings, so the counters leave it out,
        // although the benchmark's own time per iteration includes it.
        auto t0 = std::chrono::steady_clock::now();
        scheduler->update(kFrame);
        auto t1 = std::chrono::steady_clock::now();
        for (Flat& f : flat) {
            const float dx = f.tx - f.x, dy = f.ty - f.y;
            const float dHome =
                std::sqrt((f.x - f.hx) * (f.x - f.hx) + (f.y - f.hy) * (f.y - f.hy));
            const float d = std::sqrt(dx * dx + dy * dy);
            // Requiring d > 0 avoids dividing by zero when a struct sits exactly on its target.
            if (dHome < 200 && d > 0) {
                const CCPoint v = quantiseDirection(CCPoint(dx, dy));
                f.state = (int)(v.x + 3 * v.y);
                // Moves at 160 points per second along the normalised direction. From the start,
                // dx = 60 and dy = 80 give d = 100, so x grows by 1.6 and y by about 2.13 in one
                // frame.
                f.x += dx / d * 160 * kFrame;
                f.y += dy / d * 160 * kFrame;
            }
        }
        auto t2 = std::chrono::steady_clock::now();
        // Makes the results count as used, so the compiler cannot discard the flat loop's work.
        benchmark::DoNotOptimize(flat.data());
        actorSeconds += std::chrono::duration<double>(t1 - t0).count();
        flatSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    const double actors = 2.0 * kActorsPerKind;
    // Total seconds divided by frames and then by actors, scaled to microseconds.
    state.counters["us_per_actor"] = actorSeconds / n / actors * 1e6;
    state.counters["us_flat_per_struct"] = flatSeconds / n / flat.size() * 1e6;
    // Both totals cover the same frames and 1,000 items each, so their quotient is also the ratio
    // per item.
    state.counters["ratio_to_flat"] = flatSeconds > 0 ? actorSeconds / flatSeconds : 0;
    // What the last frame did: wanderers chasing, walkers on their way.
    int chasing = 0, walking = 0;
    for (int i = 0; i < kActorsPerKind; ++i) {
        // The comparison adds 1 when true. A count far below 500 would mean the timed frames did
        // less chasing than intended.
        chasing += wanderers[i]->getRandomSpriteState() == enumStateCatch;
        walking += walkers[i]->getActionState() != 0;
    }
    state.counters["chasing"] = chasing;
    state.counters["walking"] = walking;
    // Leaving and cleaning up stop the actors' steps and actions before the scene is released, so
    // the shared scheduler does not keep them for a later run.
    scene->onExit();
    scene->cleanup();
    scene->release();
    texture->release();
}

}  // namespace

BENCHMARK(BM_ActorsFrameVsFlatLoop)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
