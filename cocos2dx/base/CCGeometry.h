// Points, sizes and rectangles in engine points, and the point helpers (ccp…).
#ifndef __CC_GEOMETRY_H__
#define __CC_GEOMETRY_H__

#include <cmath>

#include "CCObject.h"

NS_CC_BEGIN

class CCSize;

// A pair of floats that serves both as a position and as a vector from the origin. Methods that
// return a point build a new one and leave this one unchanged.
class CCPoint {
public:
    float x;
    float y;

    CCPoint() : x(0), y(0) {}
    CCPoint(float xx, float yy) : x(xx), y(yy) {}
    CCPoint(const CCPoint& other) = default;
    // Explicit, so a size does not turn into a point unnoticed. The body is in the .cpp file
    // because CCSize is only declared at this stage.
    explicit CCPoint(const CCSize& size);
    CCPoint& operator=(const CCPoint& other) = default;
    CCPoint& operator=(const CCSize& size);
    CCPoint operator+(const CCPoint& right) const { return CCPoint(x + right.x, y + right.y); }
    CCPoint operator-(const CCPoint& right) const { return CCPoint(x - right.x, y - right.y); }
    CCPoint operator-() const { return CCPoint(-x, -y); }
    CCPoint operator*(float a) const { return CCPoint(x * a, y * a); }
    CCPoint operator/(float a) const { return CCPoint(x / a, y / a); }

    void setPoint(float xx, float yy) {
        x = xx;
        y = yy;
    }
    // Exact float comparison; use fuzzyEquals for values that come from calculations.
    bool equals(const CCPoint& target) const { return x == target.x && y == target.y; }
    bool fuzzyEquals(const CCPoint& target, float variance) const;

    float getLength() const { return sqrtf(x * x + y * y); }
    // Skips the square root, which is enough for comparing lengths; a limit must then be squared
    // too, such as 25 for a length of 5.
    float getLengthSq() const { return x * x + y * y; }
    float getDistanceSq(const CCPoint& other) const { return (*this - other).getLengthSq(); }
    float getDistance(const CCPoint& other) const { return (*this - other).getLength(); }
    // Radians from the positive x axis, in -pi to pi; (0, 1) gives pi/2.
    float getAngle() const { return atan2f(y, x); }
    float getAngle(const CCPoint& other) const;
    float dot(const CCPoint& other) const { return x * other.x + y * other.y; }
    // Positive when the other vector lies counterclockwise from this one with y pointing up,
    // negative when clockwise, and zero when the two are parallel.
    float cross(const CCPoint& other) const { return x * other.y - y * other.x; }
    // Quarter turn counterclockwise with y up: (1, 0) becomes (0, 1). getRPerp turns the other
    // way, to (0, -1).
    CCPoint getPerp() const { return CCPoint(-y, x); }
    CCPoint getRPerp() const { return CCPoint(y, -x); }
    // The part of this vector that lies along the other: (3, 4) onto (2, 0) has a dot of 6 over 4,
    // a factor of 1.5, so (3, 0). The other vector must not be zero, as its squared length is the
    // divisor.
    CCPoint project(const CCPoint& other) const { return other * (dot(other) / other.dot(other)); }
    // Complex multiplication: the angles add and the lengths multiply. Pass a unit vector, such as
    // one from forAngle, to turn without scaling.
    CCPoint rotate(const CCPoint& other) const {
        return CCPoint(x * other.x - y * other.y, x * other.y + y * other.x);
    }
    // Multiplies by the conjugate, which subtracts the angle: (0, 1) unrotated by (0, 1) gives (1,
    // 0). It undoes rotate only for a unit vector; otherwise the squared length remains as a
    // factor.
    CCPoint unrotate(const CCPoint& other) const {
        return CCPoint(x * other.x + y * other.y, y * other.x - x * other.y);
    }
    // The unit vector of this point; a zero point gives (1, 0), as the engine does.
    CCPoint normalize() const;
    // Alpha 0 gives this point and 1 the other; from (0, 0) to (8, 4), 0.25 gives (2, 1). Alpha is
    // not clamped, so values outside 0 to 1 run past the ends.
    CCPoint lerp(const CCPoint& other, float alpha) const {
        return *this * (1.f - alpha) + other * alpha;
    }
    CCPoint rotateByAngle(const CCPoint& pivot, float angle) const;

    // Unit vector for an angle in radians, the form that rotate and unrotate expect.
    static CCPoint forAngle(const float a) { return CCPoint(cosf(a), sinf(a)); }
};

// Width and height are stored as given, and negative values are not rejected.
class CCSize {
public:
    float width;
    float height;

    CCSize() : width(0), height(0) {}
    CCSize(float w, float h) : width(w), height(h) {}
    CCSize(const CCSize& other) = default;
    explicit CCSize(const CCPoint& point) : width(point.x), height(point.y) {}
    CCSize& operator=(const CCSize& other) = default;
    CCSize& operator=(const CCPoint& point) {
        width = point.x;
        height = point.y;
        return *this;
    }
    CCSize operator+(const CCSize& right) const {
        return CCSize(width + right.width, height + right.height);
    }
    CCSize operator-(const CCSize& right) const {
        return CCSize(width - right.width, height - right.height);
    }
    CCSize operator*(float a) const { return CCSize(width * a, height * a); }
    CCSize operator/(float a) const { return CCSize(width / a, height / a); }
    void setSize(float w, float h) {
        width = w;
        height = h;
    }
    bool equals(const CCSize& target) const {
        return width == target.width && height == target.height;
    }
};

// Stored as the minimum corner plus a size; the middle and maximum edges are worked out on each
// call. With origin (10, 20) and size 30 by 40, getMaxX is 40 and getMidY is 40. The tests on
// edges rely on a size that is not negative, since otherwise the maximum falls below the minimum.
class CCRect {
public:
    CCPoint origin;
    CCSize size;

    CCRect() {}
    CCRect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
    CCRect(const CCRect& other) = default;
    CCRect& operator=(const CCRect& other) = default;
    void setRect(float x, float y, float width, float height) {
        origin.setPoint(x, y);
        size.setSize(width, height);
    }
    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width / 2.0f; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height / 2.0f; }
    float getMaxY() const { return origin.y + size.height; }
    bool equals(const CCRect& rect) const {
        return origin.equals(rect.origin) && size.equals(rect.size);
    }
    // Edges count as inside: a point on the border is contained.
    bool containsPoint(const CCPoint& point) const;
    bool intersectsRect(const CCRect& rect) const;
};

// The casts let callers pass int or double expressions without narrowing warnings.
#define CCPointMake(x, y) cocos2d::CCPoint((float)(x), (float)(y))
#define CCSizeMake(width, height) cocos2d::CCSize((float)(width), (float)(height))
#define CCRectMake(x, y, width, height) \
    cocos2d::CCRect((float)(x), (float)(y), (float)(width), (float)(height))

extern const CCPoint CCPointZero;
extern const CCSize CCSizeZero;
extern const CCRect CCRectZero;

// Point helpers of the engine's point extension.
#define ccp(__X__, __Y__) cocos2d::CCPoint((float)(__X__), (float)(__Y__))

static inline CCPoint ccpNeg(const CCPoint& v) {
    return -v;
}
static inline CCPoint ccpAdd(const CCPoint& v1, const CCPoint& v2) {
    return v1 + v2;
}
static inline CCPoint ccpSub(const CCPoint& v1, const CCPoint& v2) {
    return v1 - v2;
}
static inline CCPoint ccpMult(const CCPoint& v, const float s) {
    return v * s;
}
// Adds first and halves after: (0, 0) and (4, 2) give (2, 1).
static inline CCPoint ccpMidpoint(const CCPoint& v1, const CCPoint& v2) {
    return (v1 + v2) * 0.5f;
}
static inline float ccpDot(const CCPoint& v1, const CCPoint& v2) {
    return v1.dot(v2);
}
static inline float ccpCross(const CCPoint& v1, const CCPoint& v2) {
    return v1.cross(v2);
}
static inline CCPoint ccpPerp(const CCPoint& v) {
    return v.getPerp();
}
static inline CCPoint ccpRPerp(const CCPoint& v) {
    return v.getRPerp();
}
static inline CCPoint ccpProject(const CCPoint& v1, const CCPoint& v2) {
    return v1.project(v2);
}
static inline CCPoint ccpRotate(const CCPoint& v1, const CCPoint& v2) {
    return v1.rotate(v2);
}
static inline CCPoint ccpUnrotate(const CCPoint& v1, const CCPoint& v2) {
    return v1.unrotate(v2);
}
static inline float ccpLengthSQ(const CCPoint& v) {
    return v.getLengthSq();
}
static inline float ccpDistanceSQ(const CCPoint p1, const CCPoint p2) {
    return p1.getDistanceSq(p2);
}
// From here on the functions are defined in the .cpp file, unlike the inline ones above.
float ccpLength(const CCPoint& v);
float ccpDistance(const CCPoint& v1, const CCPoint& v2);
CCPoint ccpNormalize(const CCPoint& v);
CCPoint ccpForAngle(const float a);
float ccpToAngle(const CCPoint& v);
CCPoint ccpLerp(const CCPoint& a, const CCPoint& b, float alpha);
bool ccpFuzzyEqual(const CCPoint& a, const CCPoint& b, float variance);
CCPoint ccpCompMult(const CCPoint& a, const CCPoint& b);
float ccpAngle(const CCPoint& a, const CCPoint& b);
float ccpAngleSigned(const CCPoint& a, const CCPoint& b);
CCPoint ccpRotateByAngle(const CCPoint& v, const CCPoint& pivot, float angle);
float clampf(float value, float min_inclusive, float max_inclusive);
// Clamps each axis separately, so from and to can be any two opposite corners of the allowed area.
CCPoint ccpClamp(const CCPoint& p, const CCPoint& from, const CCPoint& to);
CCPoint ccpFromSize(const CCSize& s);

NS_CC_END

#endif
