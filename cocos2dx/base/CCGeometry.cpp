/*
 * Holds the geometry code that is not inline: the zero constants, the longer point and rectangle
 * methods, and the ccp functions, most of which just forward to a CCPoint method. Angles are in
 * radians.
 */
#include "CCGeometry.h"

#include <algorithm>
#include <cfloat>

NS_CC_BEGIN

const CCPoint CCPointZero = CCPoint(0, 0);
const CCSize CCSizeZero = CCSize(0, 0);
const CCRect CCRectZero = CCRect(0, 0, 0, 0);

CCPoint::CCPoint(const CCSize& size) : x(size.width), y(size.height) {}

CCPoint& CCPoint::operator=(const CCSize& size) {
    x = size.width;
    y = size.height;
    return *this;
}

bool CCPoint::fuzzyEquals(const CCPoint& b, float var) const {
    // Tests each axis by itself, so the tolerance is a square around the point, not a circle.
    return x - var <= b.x && b.x <= x + var && y - var <= b.y && b.y <= y + var;
}

// Signed angle that turns this vector onto the other: from (1, 0) to (0, 1) cross is 1 and dot is
// 0, giving pi/2; swapped, it gives -pi/2.
float CCPoint::getAngle(const CCPoint& other) const {
    CCPoint a2 = normalize();
    CCPoint b2 = other.normalize();
    float angle = atan2f(a2.cross(b2), a2.dot(b2));
    if (fabsf(angle) < FLT_EPSILON)
        return 0.f;
    return angle;
}

CCPoint CCPoint::normalize() const {
    float length = getLength();
    // Avoids dividing by zero.
    if (length == 0.f)
        return CCPoint(1.f, 0);
    return *this / length;
}

// Moves the pivot to the origin, rotates, then moves back.
CCPoint CCPoint::rotateByAngle(const CCPoint& pivot, float angle) const {
    return pivot + (*this - pivot).rotate(CCPoint::forAngle(angle));
}

bool CCRect::containsPoint(const CCPoint& point) const {
    return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() &&
           point.y <= getMaxY();
}

bool CCRect::intersectsRect(const CCRect& rect) const {
    // Overlap is the absence of a gap on both axes. Touching edges count: spans 0 to 10 and 10 to
    // 20 intersect.
    return !(getMaxX() < rect.getMinX() || rect.getMaxX() < getMinX() ||
             getMaxY() < rect.getMinY() || rect.getMaxY() < getMinY());
}

float ccpLength(const CCPoint& v) {
    return v.getLength();
}
float ccpDistance(const CCPoint& v1, const CCPoint& v2) {
    return v1.getDistance(v2);
}
CCPoint ccpNormalize(const CCPoint& v) {
    return v.normalize();
}
CCPoint ccpForAngle(const float a) {
    return CCPoint::forAngle(a);
}
float ccpToAngle(const CCPoint& v) {
    return v.getAngle();
}
CCPoint ccpLerp(const CCPoint& a, const CCPoint& b, float alpha) {
    return a.lerp(b, alpha);
}
bool ccpFuzzyEqual(const CCPoint& a, const CCPoint& b, float var) {
    return a.fuzzyEquals(b, var);
}
CCPoint ccpCompMult(const CCPoint& a, const CCPoint& b) {
    return CCPoint(a.x * b.x, a.y * b.y);
}
float ccpAngleSigned(const CCPoint& a, const CCPoint& b) {
    return a.getAngle(b);
}

// Unsigned, from 0 to pi, so the order of the vectors does not matter; ccpAngleSigned keeps the
// direction.
float ccpAngle(const CCPoint& a, const CCPoint& b) {
    float angle = acosf(ccpDot(ccpNormalize(a), ccpNormalize(b)));
    if (fabsf(angle) < FLT_EPSILON)
        return 0.f;
    return angle;
}

CCPoint ccpRotateByAngle(const CCPoint& v, const CCPoint& pivot, float angle) {
    return v.rotateByAngle(pivot, angle);
}

float clampf(float value, float min_inclusive, float max_inclusive) {
    // Bounds may come in either order: clampf(12, 10, 0) gives 10.
    if (min_inclusive > max_inclusive)
        std::swap(min_inclusive, max_inclusive);
    return value < min_inclusive ? min_inclusive : value < max_inclusive ? value : max_inclusive;
}

CCPoint ccpClamp(const CCPoint& p, const CCPoint& from, const CCPoint& to) {
    return CCPoint(clampf(p.x, from.x, to.x), clampf(p.y, from.y, to.y));
}

CCPoint ccpFromSize(const CCSize& s) {
    return CCPoint(s);
}

NS_CC_END
