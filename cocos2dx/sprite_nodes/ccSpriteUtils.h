// Conversions between points and pixels by the screen's content scale factor, used by the
// sprite classes (rectangles of frames are stored in both units).
#ifndef __CC_SPRITE_UTILS_H__
#define __CC_SPRITE_UTILS_H__

#include "CCGeometry.h"
#include "CCScreenMetrics.h"

NS_CC_BEGIN

inline float ccContentScale() {
    return CCScreenMetrics::contentScaleFactor();
}
inline CCRect ccRectPointsToPixels(const CCRect& r) {
    float s = ccContentScale();
    return CCRectMake(r.origin.x * s, r.origin.y * s, r.size.width * s, r.size.height * s);
}
inline CCRect ccRectPixelsToPoints(const CCRect& r) {
    float s = ccContentScale();
    return CCRectMake(r.origin.x / s, r.origin.y / s, r.size.width / s, r.size.height / s);
}
inline CCPoint ccPointPixelsToPoints(const CCPoint& p) {
    float s = ccContentScale();
    return CCPoint(p.x / s, p.y / s);
}
inline CCPoint ccPointPointsToPixels(const CCPoint& p) {
    float s = ccContentScale();
    return CCPoint(p.x * s, p.y * s);
}
inline CCSize ccSizePixelsToPoints(const CCSize& z) {
    float s = ccContentScale();
    return CCSizeMake(z.width / s, z.height / s);
}
inline CCSize ccSizePointsToPixels(const CCSize& z) {
    float s = ccContentScale();
    return CCSizeMake(z.width * s, z.height * s);
}

NS_CC_END

#endif
