// The director's statistics labels (setDisplayStats(true)): frames per second, seconds per
// frame and the draw calls of the scene, drawn over everything else at the bottom left of the
// visible area. The draw calls are those of the frame being drawn, before the labels' own.
#include <cstdio>

#include "CCDirector.h"
#include "CCLabelTTF.h"
#include "ccGLStateCache.h"

NS_CC_BEGIN

namespace {

const char* const kStatsFont = "DejaVu Sans Mono";
const float kStatsFontSize = 16;
// The texts change at most this often (seconds), so the labels are not redrawn every frame.
const float kStatsInterval = 0.1f;

struct StatsLabels {
    CCLabelTTF* labels[3] = {nullptr, nullptr, nullptr};  // draws, seconds per frame, fps
    float sinceUpdate = kStatsInterval;
};

StatsLabels s_stats;

}  // namespace

void CCDirector::releaseStatsLabels() {
    for (CCLabelTTF*& label : s_stats.labels)
        CC_SAFE_RELEASE_NULL(label);
    s_stats.sinceUpdate = kStatsInterval;
}

void CCDirector::showStats() {
    if (!m_pFrameRenderer)
        return;  // nothing is drawn without a renderer
    unsigned int draws = g_uNumberOfDraws;
    if (!s_stats.labels[0]) {
        for (CCLabelTTF*& label : s_stats.labels) {
            label = CCLabelTTF::create("0", kStatsFont, kStatsFontSize);
            if (!label) {
                releaseStatsLabels();
                return;
            }
            label->retain();
            label->setAnchorPoint(ccp(0, 0));
        }
    }
    s_stats.sinceUpdate += m_fDeltaTime;
    if (s_stats.sinceUpdate >= kStatsInterval) {
        s_stats.sinceUpdate = 0;
        char text[3][32];
        snprintf(text[0], sizeof text[0], "%u", draws);
        snprintf(text[1], sizeof text[1], "%.3f", m_fSecondsPerFrame);
        snprintf(text[2], sizeof text[2], "%.1f", m_fFrameRate);
        for (int i = 0; i < 3; ++i)
            s_stats.labels[i]->setString(text[i]);
    }
    CCPoint origin = getVisibleOrigin();
    float y = origin.y;
    for (int i = 2; i >= 0; --i) {
        CCLabelTTF* label = s_stats.labels[i];
        label->setPosition(ccp(origin.x + 2, y));
        label->visit();
        y += label->getContentSize().height;
    }
}

NS_CC_END
