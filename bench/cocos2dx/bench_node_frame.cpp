// One director frame (scheduler update with the action manager, visit with no renderer) of a
// scene of 10,000 nodes, each running an action. The figure to watch is time per node.
#include <benchmark/benchmark.h>

#include "cocos2d.h"

USING_NS_CC;

static void BM_NodeFrame(benchmark::State& state) {
    const int kNodes = (int)state.range(0);
    CCDirector* director = CCDirector::sharedDirector();
    director->setFixedDeltaTime(1.0f / 60);
    CCScene* scene = CCScene::create();
    // A shallow tree: 100 groups of 100 nodes, as a game scene looks.
    for (int g = 0; g < kNodes / 100; ++g) {
        CCNode* group = CCNode::create();
        group->setPosition(ccp(g, g));
        scene->addChild(group, g % 3);
        for (int i = 0; i < 100; ++i) {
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
    director->runWithScene(scene);
    director->mainLoop();

    for (auto _ : state)
        director->mainLoop();

    // The frames really ran: the scene is on stage and its nodes keep moving.
    CCNode* probe =
        static_cast<CCNode*>(static_cast<CCNode*>(scene->getChildren()->objectAtIndex(0))
                                 ->getChildren()
                                 ->objectAtIndex(0));
    float x1 = probe->getPositionX();
    director->mainLoop();
    if (director->getRunningScene() != scene || probe->getPositionX() == x1)
        state.SkipWithError("the scene did not run");

    // Seconds per node per frame (shown as e.g. "950n").
    state.counters["per_node"] =
        benchmark::Counter((double)kNodes, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
    director->end();
    director->mainLoop();
}
BENCHMARK(BM_NodeFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
