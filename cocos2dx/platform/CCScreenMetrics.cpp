/*
 * Keeps the content scale and window size in file-level variables shared by the static accessors,
 * and converts points by flipping y against the stored height.
 */
#include "CCScreenMetrics.h"

NS_CC_BEGIN

namespace {
float s_contentScale = 1.0f;
CCSize s_winSizeInPoints;
}  // namespace

float CCScreenMetrics::contentScaleFactor() {
    return s_contentScale;
}

void CCScreenMetrics::setContentScaleFactor(float factor) {
    // Also false for NaN, which leaves the old scale in place.
    if (factor > 0)
        s_contentScale = factor;
}

const CCSize& CCScreenMetrics::winSizeInPoints() {
    return s_winSizeInPoints;
}

void CCScreenMetrics::setWinSizeInPoints(const CCSize& size) {
    s_winSizeInPoints = size;
}

CCPoint CCScreenMetrics::convertToGL(const CCPoint& uiPoint) {
    // With a height of 320, y 100 becomes 220, and convertToUI turns 220 back into 100.
    return CCPoint(uiPoint.x, s_winSizeInPoints.height - uiPoint.y);
}

CCPoint CCScreenMetrics::convertToUI(const CCPoint& glPoint) {
    return CCPoint(glPoint.x, s_winSizeInPoints.height - glPoint.y);
}

NS_CC_END
