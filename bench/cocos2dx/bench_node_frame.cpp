// One director frame (scheduler update with the action manager, visit with no renderer) of a
// scene of 10,000 nodes, each running an action, measured against its anchor: a flat loop
// that computes the same transforms over 10,000 plain structs. The two run alternately in the
// same process, so both see the same machine load; "ratio" is frame time over anchor time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "cocos2d.h"
#include "kazmath/GL/matrix.h"

USING_NS_CC;

namespace {

const int kGroups = 100;
const int kPerGroup = 100;
const float kDt = 1.0f / 60;

// What the anchor keeps per node: the move's progress and the transform inputs.
struct FlatNode {
    float x, y;           // position
    float startX, moveX;  // the move: from startX by moveX over one second, then back
    float elapsed;
    bool back;
    float anchorX, anchorY;  // in points
    float scaleX, scaleY, rotation;
    float world[16];
};

// column-major 4x4 times the 2D affine (a b c d tx ty), as the matrix stack multiplies
void multiplyAffine(const float* m, float a, float b, float c, float d, float tx, float ty,
                    float* out) {
    for (int row = 0; row < 4; ++row) {
        float c0 = m[row], c1 = m[4 + row], c2 = m[8 + row], c3 = m[12 + row];
        out[row] = a * c0 + b * c1;
        out[4 + row] = c * c0 + d * c1;
        out[8 + row] = c2;
        out[12 + row] = tx * c0 + ty * c1 + c3;
    }
}

void localTransform(const FlatNode& n, float* a, float* b, float* c, float* d, float* tx,
                    float* ty) {
    float sn = 0, cs = 1;
    if (n.rotation != 0) {
        float r = -n.rotation * 0.01745329252f;
        sn = sinf(r);
        cs = cosf(r);
    }
    *a = cs * n.scaleX;
    *b = sn * n.scaleX;
    *c = -sn * n.scaleY;
    *d = cs * n.scaleY;
    *tx = n.x + cs * -n.anchorX * n.scaleX + -sn * -n.anchorY * n.scaleY;
    *ty = n.y + sn * -n.anchorX * n.scaleX + cs * -n.anchorY * n.scaleY;
}

class FlatScene {
public:
    FlatScene() : groups(kGroups), nodes(kGroups * kPerGroup) {
        for (int g = 0; g < kGroups; ++g) {
            groups[g] = FlatNode{(float)g, (float)g, 0, 0, 0, false, 0, 0, 1, 1, 0, {}};
            for (int i = 0; i < kPerGroup; ++i) {
                nodes[g * kPerGroup + i] = FlatNode{(float)(i * 3),
                                                    (float)(g * 2),
                                                    (float)(i * 3),
                                                    10,
                                                    0,
                                                    false,
                                                    8,
                                                    8,
                                                    1,
                                                    1,
                                                    0,
                                                    {}};
            }
        }
        for (int i = 0; i < 16; ++i)
            root[i] = i % 5 == 0 ? 1.0f : 0.0f;
    }

    void frame() {
        for (int g = 0; g < kGroups; ++g) {
            FlatNode& group = groups[g];
            float a, b, c, d, tx, ty;
            localTransform(group, &a, &b, &c, &d, &tx, &ty);
            multiplyAffine(root, a, b, c, d, tx, ty, group.world);
            for (int i = 0; i < kPerGroup; ++i) {
                FlatNode& n = nodes[g * kPerGroup + i];
                n.elapsed += kDt;
                if (n.elapsed >= 1.0f) {
                    n.elapsed -= 1.0f;
                    n.back = !n.back;
                }
                float progress = n.back ? 1.0f - n.elapsed : n.elapsed;
                n.x = n.startX + n.moveX * progress;
                localTransform(n, &a, &b, &c, &d, &tx, &ty);
                multiplyAffine(group.world, a, b, c, d, tx, ty, n.world);
            }
        }
        benchmark::DoNotOptimize(nodes.data());
        benchmark::ClobberMemory();
    }

    float firstX() const { return nodes[0].x; }

private:
    std::vector<FlatNode> groups;
    std::vector<FlatNode> nodes;
    float root[16];
};

CCScene* buildScene() {
    CCScene* scene = CCScene::create();
    // A shallow tree: 100 groups of 100 nodes, as a game scene looks.
    for (int g = 0; g < kGroups; ++g) {
        CCNode* group = CCNode::create();
        group->setPosition(ccp(g, g));
        scene->addChild(group, g % 3);
        for (int i = 0; i < kPerGroup; ++i) {
            CCNode* n = CCNode::create();
            n->setContentSize(CCSizeMake(16, 16));
            n->setAnchorPoint(ccp(0.5f, 0.5f));
            n->setPosition(ccp(i * 3, g * 2));
            group->addChild(n, i % 5 - 2);
            CCActionInterval* move = CCMoveBy::create(1.0f, ccp(10, 0));
            n->runAction(CCRepeatForever::create(
                (CCActionInterval*)CCSequence::create(move, move->reverse(), NULL)));
        }
    }
    return scene;
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

static void BM_NodeFrame(benchmark::State& state) {
    const int kNodes = kGroups * kPerGroup;
    CCDirector* director = CCDirector::sharedDirector();
    director->setFixedDeltaTime(kDt);
    CCScene* scene = buildScene();
    director->runWithScene(scene);
    director->mainLoop();
    FlatScene flat;
    flat.frame();

    double frameTime = 0, anchorTime = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        director->mainLoop();
        auto t1 = std::chrono::steady_clock::now();
        flat.frame();
        auto t2 = std::chrono::steady_clock::now();
        frameTime += seconds(t1 - t0);
        anchorTime += seconds(t2 - t1);
        state.SetIterationTime(seconds(t1 - t0));
    }

    // The frames really ran: the scene is on stage and its nodes keep moving, as the
    // anchor's do.
    CCNode* probe =
        static_cast<CCNode*>(static_cast<CCNode*>(scene->getChildren()->objectAtIndex(0))
                                 ->getChildren()
                                 ->objectAtIndex(0));
    float x1 = probe->getPositionX();
    director->mainLoop();
    if (director->getRunningScene() != scene || probe->getPositionX() == x1)
        state.SkipWithError("the scene did not run");
    float a1 = flat.firstX();
    flat.frame();
    if (flat.firstX() == a1)
        state.SkipWithError("the anchor did not run");

    double iterations = (double)state.iterations();
    state.counters["per_node"] = benchmark::Counter(frameTime / iterations / kNodes * 1e9);
    state.counters["anchor_per_node"] = benchmark::Counter(anchorTime / iterations / kNodes * 1e9);
    state.counters["ratio"] = benchmark::Counter(frameTime / anchorTime);
    director->end();
    director->mainLoop();
}
BENCHMARK(BM_NodeFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(5);

BENCHMARK_MAIN();
