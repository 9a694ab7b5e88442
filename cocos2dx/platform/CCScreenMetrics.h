// The screen as sprites, textures, labels and touches see it: the content scale (pixels per
// point) and the window size in points (the design size once a view is set). The director and
// the view set them; code below the director reads them here rather than including it.
// Main thread only.
#ifndef __CC_SCREEN_METRICS_H__
#define __CC_SCREEN_METRICS_H__

#include "CCGeometry.h"

NS_CC_BEGIN

class CCScreenMetrics {
public:
    // Always > 0; 1 until set.
    static float contentScaleFactor();
    // Ignores a factor that is not a positive number.
    static void setContentScaleFactor(float factor);

    static const CCSize& winSizeInPoints();
    static void setWinSizeInPoints(const CCSize& size);

    // Between view coordinates (origin top left) and GL coordinates (origin bottom left).
    static CCPoint convertToGL(const CCPoint& uiPoint);
    static CCPoint convertToUI(const CCPoint& glPoint);
};

NS_CC_END

#endif
