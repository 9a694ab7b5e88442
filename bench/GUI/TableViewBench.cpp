// The table view under a fling, at 100 rows and at 10,000 rows of label cells:
// - BM_TableViewFling/<rows>: one drawn frame on headless EGL (Mesa) per iteration, with a
//   300 x 400 table of 40-point rows in the running scene; every 120 frames a fling (touch
//   began, five moves of 60 points, ended) alternately up and down starts a new glide, so the
//   frames include cells scrolled out, recycled and given new text. Counters: per_frame
//   (seconds per frame) and cells_alive (visible cells plus the reuse queue, at most).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include "CCAutoreleasePool.h"
#include "CCDirector.h"
#include "CCEGLViewGL.h"
#include "CCGLFrameRenderer.h"
#include "CCLabelTTF.h"
#include "CCScene.h"
#include "CCSet.h"
#include "CCTableView.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"

using namespace cocos2d;

namespace {

const int kFramesPerFling = 120;
const int kLabelTag = 1;

bool initView() {
    static bool ready = false;
    if (ready)
        return true;
    CCEGLViewGL* view = CCEGLViewGL::createHeadless(960, 640);
    if (!view)
        return false;
    CCEGLView::setSharedOpenGLView(view);
    CCDirector* director = CCDirector::sharedDirector();
    director->setFrameRenderer(new CCGLFrameRenderer(view));
    director->setOpenGLView(view);
    view->setDesignResolutionSize(960, 640, kResolutionShowAll);
    director->setProjection(kCCDirectorProjection2D);
    director->setFixedDeltaTime(1 / 60.0f);
    ready = true;
    return true;
}

// Rows of one label each, "row N".
class LabelRows : public CCTableViewDataSource {
public:
    explicit LabelRows(unsigned int rows) : m_rows(rows) {}
    CCSize cellSizeForTable(CCTableView*) override { return CCSizeMake(300, 40); }
    unsigned int numberOfCellsInTableView(CCTableView*) override { return m_rows; }
    CCTableViewCell* tableCellAtIndex(CCTableView* table, unsigned int idx) override {
        char text[32];
        snprintf(text, sizeof text, "row %u", idx);
        CCTableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = CCTableViewCell::create();
            CCLabelTTF* label = CCLabelTTF::create(text, "Arial", 20);
            label->setAnchorPoint(CCPointZero);
            label->setTag(kLabelTag);
            cell->addChild(label);
        } else {
            static_cast<CCLabelTTF*>(cell->getChildByTag(kLabelTag))->setString(text);
        }
        return cell;
    }

private:
    unsigned int m_rows;
};

void fling(CCTouchDispatcher* dispatcher, CCTouch* touch, CCSet* set, float dy) {
    CCEvent event;
    float y = 340;  // view coordinates: the middle of the table
    touch->setTouchInfo(1, 480, y);
    dispatcher->touchesBegan(set, &event);
    for (int i = 0; i < 5; ++i) {
        y -= dy;
        touch->setTouchInfo(1, 480, y);
        dispatcher->touchesMoved(set, &event);
    }
    dispatcher->touchesEnded(set, &event);
}

void BM_TableViewFling(benchmark::State& state) {
    if (!initView()) {
        state.SkipWithError("no headless GL");
        return;
    }
    LabelRows rows(static_cast<unsigned int>(state.range(0)));
    CCDirector* director = CCDirector::sharedDirector();
    CCScene* scene = CCScene::create();
    CCTableView* table = CCTableView::create(&rows, CCSizeMake(300, 400));
    table->setVerticalFillOrder(kCCTableViewFillTopDown);
    table->setPosition(ccp(330, 120));
    scene->addChild(table);
    table->reloadData();
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    director->drawScene();
    CCPoolManager::sharedPoolManager()->pop();

    CCTouchDispatcher* dispatcher = director->getTouchDispatcher();
    CCTouch* touch = new CCTouch();
    CCSet* set = new CCSet();
    set->addObject(touch);
    int frame = 0;
    unsigned int alive = 0;
    for (auto _ : state) {
        if (frame % kFramesPerFling == 0)
            fling(dispatcher, touch, set, (frame / kFramesPerFling) % 2 ? -60.0f : 60.0f);
        director->drawScene();
        CCPoolManager::sharedPoolManager()->pop();
        alive = std::max(alive, table->usedCellCount() + table->freedCellCount());
        ++frame;
    }
    state.counters["per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cells_alive"] = alive;
    set->release();
    touch->release();
}
BENCHMARK(BM_TableViewFling)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
