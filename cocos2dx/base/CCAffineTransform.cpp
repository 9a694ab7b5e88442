/*
 * Builds, combines, inverts and applies 2-D affine transforms, returning results by value and
 * leaving the arguments unchanged. A point maps to x' = a*x + c*y + tx and y' = b*x + d*y + ty,
 * and the other formulas follow from that layout. Translate, scale and rotate put the new step
 * before the given transform, so it acts in that transform's local coordinates, while concat takes
 * both steps in order.
 */
#include "CCAffineTransform.h"

#include <algorithm>

NS_CC_BEGIN

CCAffineTransform __CCAffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    CCAffineTransform t;
    t.a = a;
    t.b = b;
    t.c = c;
    t.d = d;
    t.tx = tx;
    t.ty = ty;
    return t;
}

CCPoint __CCPointApplyAffineTransform(const CCPoint& point, const CCAffineTransform& t) {
    CCPoint p;
    // The products and sums are done in double and rounded to float once, which keeps precision
    // when large terms nearly cancel.
    p.x = (float)((double)t.a * point.x + (double)t.c * point.y + t.tx);
    p.y = (float)((double)t.b * point.x + (double)t.d * point.y + t.ty);
    return p;
}

// A size has no position, so tx and ty are left out. The result can be negative: a horizontal
// scale of -1 turns width 10 into -10.
CCSize __CCSizeApplyAffineTransform(const CCSize& size, const CCAffineTransform& t) {
    CCSize s;
    s.width = (float)((double)t.a * size.width + (double)t.c * size.height);
    s.height = (float)((double)t.b * size.width + (double)t.d * size.height);
    return s;
}

CCAffineTransform CCAffineTransformMakeIdentity() {
    return __CCAffineTransformMake(1.0, 0.0, 0.0, 1.0, 0.0, 0.0);
}

// Filled by a function call, and initialisation order between source files is not fixed; start-up
// code elsewhere should call CCAffineTransformMakeIdentity instead.
extern const CCAffineTransform CCAffineTransformIdentity = CCAffineTransformMakeIdentity();

// Gives the upright box around the transformed corners. A quarter turn of the rect at (0, 0) sized
// 2 by 1 yields origin (-1, 0) and size 1 by 2.
CCRect CCRectApplyAffineTransform(const CCRect& rect, const CCAffineTransform& t) {
    float top = rect.getMinY();
    float left = rect.getMinX();
    float right = rect.getMaxX();
    float bottom = rect.getMaxY();

    CCPoint topLeft = CCPointApplyAffineTransform(CCPoint(left, top), t);
    CCPoint topRight = CCPointApplyAffineTransform(CCPoint(right, top), t);
    CCPoint bottomLeft = CCPointApplyAffineTransform(CCPoint(left, bottom), t);
    CCPoint bottomRight = CCPointApplyAffineTransform(CCPoint(right, bottom), t);

    // Rotation or a negative scale can make a different corner the extreme one, so all four are
    // compared.
    float minX = std::min({topLeft.x, topRight.x, bottomLeft.x, bottomRight.x});
    float maxX = std::max({topLeft.x, topRight.x, bottomLeft.x, bottomRight.x});
    float minY = std::min({topLeft.y, topRight.y, bottomLeft.y, bottomRight.y});
    float maxY = std::max({topLeft.y, topRight.y, bottomLeft.y, bottomRight.y});
    return CCRect(minX, minY, maxX - minX, maxY - minY);
}

// The offset goes through t's a, b, c and d first: with a scale of 2, translating by 5 adds 10 to
// tx.
CCAffineTransform CCAffineTransformTranslate(const CCAffineTransform& t, float tx, float ty) {
    return __CCAffineTransformMake(t.a, t.b, t.c, t.d, t.tx + t.a * tx + t.c * ty,
                                   t.ty + t.b * tx + t.d * ty);
}

CCAffineTransform CCAffineTransformScale(const CCAffineTransform& t, float sx, float sy) {
    return __CCAffineTransformMake(t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty);
}

// The angle is in radians. Rotating the identity by a quarter turn gives about a = 0, b = 1, c =
// -1, d = 0, which sends (1, 0) to (0, 1).
CCAffineTransform CCAffineTransformRotate(const CCAffineTransform& t, float anAngle) {
    float fSin = sinf(anAngle);
    float fCos = cosf(anAngle);
    return __CCAffineTransformMake(t.a * fCos + t.c * fSin, t.b * fCos + t.d * fSin,
                                   t.c * fCos - t.a * fSin, t.d * fCos - t.b * fSin, t.tx, t.ty);
}

// Order matters: a move by 10 followed by a scale of 2 gives tx = 20, the reverse gives tx = 10.
CCAffineTransform CCAffineTransformConcat(const CCAffineTransform& t1,
                                          const CCAffineTransform& t2) {
    return __CCAffineTransformMake(t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,
                                   t1.c * t2.a + t1.d * t2.c, t1.c * t2.b + t1.d * t2.d,
                                   t1.tx * t2.a + t1.ty * t2.c + t2.tx,
                                   t1.tx * t2.b + t1.ty * t2.d + t2.ty);
}

// Exact comparison without tolerance, so transforms reached by different sums may differ by
// rounding, and a NaN field makes the result false.
bool CCAffineTransformEqualToTransform(const CCAffineTransform& t1, const CCAffineTransform& t2) {
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx &&
           t1.ty == t2.ty;
}

CCAffineTransform CCAffineTransformInvert(const CCAffineTransform& t) {
    float determinant = t.a * t.d - t.b * t.c;
    // A degenerate transform (a zero scale) has no inverse; keep the numbers finite.
    if (determinant == 0.f)
        return CCAffineTransformMakeIdentity();
    determinant = 1 / determinant;
    // For a scale of 2 with tx = 10 the determinant is 4, giving a = 0.25 * 2 = 0.5 and tx = 0.25
    // * (0 - 2 * 10) = -5, so 12 maps back to 1.
    return __CCAffineTransformMake(determinant * t.d, -determinant * t.b, -determinant * t.c,
                                   determinant * t.a, determinant * (t.c * t.ty - t.d * t.tx),
                                   determinant * (t.b * t.tx - t.a * t.ty));
}

NS_CC_END
