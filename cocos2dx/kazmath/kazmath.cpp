/*
 * Stateless functions over vectors and matrices that the caller owns. The entry at row r and
 * column c is mat[c * 4 + r], and a point is a column vector on the right of the matrix. Vector
 * and matrix results are written through pOut, which is also returned so that calls can be
 * chained; the inverse and the perspective projection return null instead when they cannot be
 * computed. Products, transforms, the transpose and the inverse are built in a local first, so
 * pOut may be one of the inputs.
 */
#include "kazmath.h"

#include <cmath>
#include <cstring>

kmScalar kmDegreesToRadians(kmScalar degrees) {
    return degrees * kmPIOver180;
}
kmScalar kmRadiansToDegrees(kmScalar radians) {
    return radians * kmPIUnder180;
}

// The components arrive by value, so a caller may compute them from pOut itself; normalising,
// adding and subtracting in place rely on this.
kmVec3* kmVec3Fill(kmVec3* pOut, kmScalar x, kmScalar y, kmScalar z) {
    pOut->x = x;
    pOut->y = y;
    pOut->z = z;
    return pOut;
}

kmScalar kmVec3Length(const kmVec3* pIn) {
    return sqrtf(pIn->x * pIn->x + pIn->y * pIn->y + pIn->z * pIn->z);
}

kmVec3* kmVec3Normalize(kmVec3* pOut, const kmVec3* pIn) {
    kmScalar l = kmVec3Length(pIn);
    // A zero vector has no direction and stays zero instead of dividing by zero. Otherwise (3, 0,
    // 4), of length 5, becomes (0.6, 0, 0.8).
    if (l == 0.f)
        return kmVec3Fill(pOut, 0, 0, 0);
    return kmVec3Fill(pOut, pIn->x / l, pIn->y / l, pIn->z / l);
}

// Right-handed: x cross y gives z, so swapping a and b flips the sign. The local keeps both inputs
// intact until the last component is done.
kmVec3* kmVec3Cross(kmVec3* pOut, const kmVec3* a, const kmVec3* b) {
    kmVec3 v;
    v.x = a->y * b->z - a->z * b->y;
    v.y = a->z * b->x - a->x * b->z;
    v.z = a->x * b->y - a->y * b->x;
    *pOut = v;
    return pOut;
}

kmScalar kmVec3Dot(const kmVec3* a, const kmVec3* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

kmVec3* kmVec3Add(kmVec3* pOut, const kmVec3* a, const kmVec3* b) {
    return kmVec3Fill(pOut, a->x + b->x, a->y + b->y, a->z + b->z);
}

kmVec3* kmVec3Subtract(kmVec3* pOut, const kmVec3* a, const kmVec3* b) {
    return kmVec3Fill(pOut, a->x - b->x, a->y - b->y, a->z - b->z);
}

kmVec3* kmVec3Transform(kmVec3* pOut, const kmVec3* v, const kmMat4* pM) {
    const kmScalar* m = pM->mat;
    kmVec3 r;
    // With w taken as 1 the translation column is added in full: a translation by (10, 0, 0) moves
    // (1, 2, 3) to (11, 2, 3). The bottom row of the matrix is not read.
    r.x = v->x * m[0] + v->y * m[4] + v->z * m[8] + m[12];
    r.y = v->x * m[1] + v->y * m[5] + v->z * m[9] + m[13];
    r.z = v->x * m[2] + v->y * m[6] + v->z * m[10] + m[14];
    *pOut = r;
    return pOut;
}

kmVec4* kmVec4Transform(kmVec4* pOut, const kmVec4* v, const kmMat4* pM) {
    const kmScalar* m = pM->mat;
    kmVec4 r;
    // w scales the translation column, so a vector with w = 0 is turned and scaled but not moved.
    r.x = v->x * m[0] + v->y * m[4] + v->z * m[8] + v->w * m[12];
    r.y = v->x * m[1] + v->y * m[5] + v->z * m[9] + v->w * m[13];
    r.z = v->x * m[2] + v->y * m[6] + v->z * m[10] + v->w * m[14];
    r.w = v->x * m[3] + v->y * m[7] + v->z * m[11] + v->w * m[15];
    *pOut = r;
    return pOut;
}

kmVec3* kmVec3TransformCoord(kmVec3* pOut, const kmVec3* v, const kmMat4* pM) {
    kmVec4 in = {v->x, v->y, v->z, 1.f};
    kmVec4 out;
    kmVec4Transform(&out, &in, pM);
    // A point with w = 0 has no finite position, so it comes back undivided. Under
    // kmMat4PerspectiveProjection w is -z: a point at z = -4 has its x and y divided by 4.
    if (out.w == 0.f)
        return kmVec3Fill(pOut, out.x, out.y, out.z);
    return kmVec3Fill(pOut, out.x / out.w, out.y / out.w, out.z / out.w);
}

kmMat4* kmMat4Fill(kmMat4* pOut, const kmScalar* pMat) {
    // pMat must hold 16 scalars in column order and must not overlap pOut.
    memcpy(pOut->mat, pMat, sizeof(kmScalar) * 16);
    return pOut;
}

kmMat4* kmMat4Identity(kmMat4* pOut) {
    memset(pOut->mat, 0, sizeof(pOut->mat));
    pOut->mat[0] = pOut->mat[5] = pOut->mat[10] = pOut->mat[15] = 1.0f;
    return pOut;
}

int kmMat4IsIdentity(const kmMat4* pIn) {
    static const kmScalar identity[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Compares bytes, with no tolerance, so even -0.0 differs from 0. kmMat4RotationX with angle 0
    // stores -0.0 in mat[9] and thus does not count as the identity here.
    return memcmp(identity, pIn->mat, sizeof(identity)) == 0;
}

// Inverts a general 4x4 matrix by cofactors: inv receives the transposed cofactor matrix, which is
// then divided by the determinant. No affine form is assumed, so projections can be inverted too.
kmMat4* kmMat4Inverse(kmMat4* pOut, const kmMat4* pM) {
    const kmScalar* m = pM->mat;
    kmScalar inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // Expands the determinant along the first column, reusing cofactors already computed. For a
    // uniform scale by 2, inv[0] is 4 and det is 8, which gives 4 / 8 = 0.5.
    kmScalar det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Only an exact zero is refused; a nearly singular matrix passes and yields very large
    // entries. pOut has not been written yet at this point.
    if (det == 0.f)
        return nullptr;
    det = 1.0f / det;
    for (int i = 0; i < 16; ++i)
        pOut->mat[i] = inv[i] * det;
    return pOut;
}

kmMat4* kmMat4Transpose(kmMat4* pOut, const kmMat4* pIn) {
    // Writing straight into pOut would overwrite entries still to be read when it is also the
    // input.
    kmMat4 t;
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x)
            t.mat[(z * 4) + x] = pIn->mat[(x * 4) + z];
    *pOut = t;
    return pOut;
}

kmMat4* kmMat4Multiply(kmMat4* pOut, const kmMat4* pM1, const kmMat4* pM2) {
    const kmScalar* m1 = pM1->mat;
    const kmScalar* m2 = pM2->mat;
    kmScalar mat[16];
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            // Row of pM1 times column of pM2: each result column is pM1 applied to the matching
            // column of pM2. Swapping the inputs generally changes the result.
            mat[col * 4 + row] = m1[row] * m2[col * 4] + m1[4 + row] * m2[col * 4 + 1] +
                                 m1[8 + row] * m2[col * 4 + 2] + m1[12 + row] * m2[col * 4 + 3];
        }
    }
    memcpy(pOut->mat, mat, sizeof(mat));
    return pOut;
}

kmMat4* kmMat4Assign(kmMat4* pOut, const kmMat4* pIn) {
    // memcpy must not be given overlapping memory, so assigning a matrix to itself is skipped.
    if (pOut != pIn)
        memcpy(pOut->mat, pIn->mat, sizeof(pOut->mat));
    return pOut;
}

int kmMat4AreEqual(const kmMat4* pMat1, const kmMat4* pMat2) {
    for (int i = 0; i < 16; ++i) {
        // The tolerance is absolute, not relative: 1.00005 matches 1, while 1.001 does not.
        // Because the test is negated, a NaN entry makes the matrices unequal.
        if (!(pMat1->mat[i] + kmEpsilon > pMat2->mat[i] &&
              pMat1->mat[i] - kmEpsilon < pMat2->mat[i]))
            return 0;
    }
    return 1;
}

// Positive angles turn +y towards +z: at 90 degrees (0, 1, 0) becomes (0, 0, 1).
kmMat4* kmMat4RotationX(kmMat4* pOut, const kmScalar radians) {
    kmMat4Identity(pOut);
    pOut->mat[5] = cosf(radians);
    pOut->mat[6] = sinf(radians);
    pOut->mat[9] = -sinf(radians);
    pOut->mat[10] = cosf(radians);
    return pOut;
}

// Positive angles turn +z towards +x, which is why the minus sign sits on the other sine than in
// the X and Z rotations.
kmMat4* kmMat4RotationY(kmMat4* pOut, const kmScalar radians) {
    kmMat4Identity(pOut);
    pOut->mat[0] = cosf(radians);
    pOut->mat[2] = -sinf(radians);
    pOut->mat[8] = sinf(radians);
    pOut->mat[10] = cosf(radians);
    return pOut;
}

// Positive angles turn +x towards +y, counter-clockwise when y points up: at 90 degrees (1, 0, 0)
// becomes (0, 1, 0).
kmMat4* kmMat4RotationZ(kmMat4* pOut, const kmScalar radians) {
    kmMat4Identity(pOut);
    pOut->mat[0] = cosf(radians);
    pOut->mat[1] = sinf(radians);
    pOut->mat[4] = -sinf(radians);
    pOut->mat[5] = cosf(radians);
    return pOut;
}

// Rodrigues' rotation formula. The axis may have any length but zero: a zero axis stays zero when
// normalised and leaves a scale by the cosine, not a rotation. With the axis (0, 0, 1) the entries
// reduce to those of kmMat4RotationZ.
kmMat4* kmMat4RotationAxisAngle(kmMat4* pOut, const kmVec3* axis, kmScalar radians) {
    kmScalar rcos = cosf(radians);
    kmScalar rsin = sinf(radians);
    kmVec3 n;
    kmVec3Normalize(&n, axis);
    kmMat4Identity(pOut);
    pOut->mat[0] = rcos + n.x * n.x * (1 - rcos);
    pOut->mat[1] = n.z * rsin + n.y * n.x * (1 - rcos);
    pOut->mat[2] = -n.y * rsin + n.z * n.x * (1 - rcos);
    pOut->mat[4] = -n.z * rsin + n.x * n.y * (1 - rcos);
    pOut->mat[5] = rcos + n.y * n.y * (1 - rcos);
    pOut->mat[6] = n.x * rsin + n.z * n.y * (1 - rcos);
    pOut->mat[8] = n.y * rsin + n.x * n.z * (1 - rcos);
    pOut->mat[9] = -n.x * rsin + n.y * n.z * (1 - rcos);
    pOut->mat[10] = rcos + n.z * n.z * (1 - rcos);
    return pOut;
}

// A factor of zero flattens that axis and makes the matrix singular, so kmMat4Inverse returns null
// for it.
kmMat4* kmMat4Scaling(kmMat4* pOut, const kmScalar x, const kmScalar y, const kmScalar z) {
    memset(pOut->mat, 0, sizeof(pOut->mat));
    pOut->mat[0] = x;
    pOut->mat[5] = y;
    pOut->mat[10] = z;
    pOut->mat[15] = 1.0f;
    return pOut;
}

kmMat4* kmMat4Translation(kmMat4* pOut, const kmScalar x, const kmScalar y, const kmScalar z) {
    kmMat4Identity(pOut);
    pOut->mat[12] = x;
    pOut->mat[13] = y;
    pOut->mat[14] = z;
    return pOut;
}

kmMat4* kmMat4PerspectiveProjection(kmMat4* pOut, kmScalar fovY, kmScalar aspect, kmScalar zNear,
                                    kmScalar zFar) {
    // fovY is the full vertical angle in degrees; the cotangent is taken of its half. An angle of
    // 90 gives a vertical scale of about 1.
    kmScalar r = kmDegreesToRadians(fovY / 2);
    kmScalar deltaZ = zFar - zNear;
    kmScalar s = sinf(r);
    // Each of these would end up as a divisor below. pOut is left untouched when null is returned.
    if (deltaZ == 0 || s == 0 || aspect == 0)
        return nullptr;
    kmScalar cotangent = cosf(r) / s;
    kmMat4Identity(pOut);
    pOut->mat[0] = cotangent / aspect;
    pOut->mat[5] = cotangent;
    // Together with mat[14] this maps depth so that the near plane lands on -1 and the far plane
    // on 1 after the divide. With zNear 1 and zFar 3 the entries are -2 and -3: z = -1 gives -1 /
    // 1 = -1, and z = -3 gives 3 / 3 = 1.
    pOut->mat[10] = -(zFar + zNear) / deltaZ;
    // Copies -z into w for the perspective divide; the 1 that the identity left in mat[15] has to
    // go, or it would be added to w.
    pOut->mat[11] = -1;
    pOut->mat[14] = -2 * zNear * zFar / deltaZ;
    pOut->mat[15] = 0;
    return pOut;
}

kmMat4* kmMat4OrthographicProjection(kmMat4* pOut, kmScalar left, kmScalar right, kmScalar bottom,
                                     kmScalar top, kmScalar nearVal, kmScalar farVal) {
    // The three offsets centre the box on the origin, and the scales below bring it to -1..1. With
    // left 0 and right 480, tx is -1 and mat[0] is 2 / 480, so x = 480 lands on 1. Opposite bounds
    // must differ, since their difference is a divisor.
    kmScalar tx = -((right + left) / (right - left));
    kmScalar ty = -((top + bottom) / (top - bottom));
    kmScalar tz = -((farVal + nearVal) / (farVal - nearVal));
    kmMat4Identity(pOut);
    pOut->mat[0] = 2 / (right - left);
    pOut->mat[5] = 2 / (top - bottom);
    // Negative because the view looks along -z: z = -nearVal maps to -1 and z = -farVal to 1.
    pOut->mat[10] = -2 / (farVal - nearVal);
    pOut->mat[12] = tx;
    pOut->mat[13] = ty;
    pOut->mat[14] = tz;
    return pOut;
}

kmMat4* kmMat4LookAt(kmMat4* pOut, const kmVec3* pEye, const kmVec3* pCenter, const kmVec3* pUp) {
    kmVec3 f, up, s, u;
    kmMat4 translate;
    kmVec3Subtract(&f, pCenter, pEye);
    kmVec3Normalize(&f, &f);
    kmVec3Normalize(&up, pUp);
    // s points to the viewer's right. pUp must not be parallel to the view direction, or this
    // product is zero and the matrix collapses.
    kmVec3Cross(&s, &f, &up);
    kmVec3Normalize(&s, &s);
    // Recomputed from s and f, so pUp need only point roughly upwards; the three axes still come
    // out perpendicular.
    kmVec3Cross(&u, &s, &f);
    kmVec3Normalize(&s, &s);
    kmMat4Identity(pOut);
    // The axes fill the rows, turning world directions into view directions. f is negated because
    // the view looks along -z.
    pOut->mat[0] = s.x;
    pOut->mat[4] = s.y;
    pOut->mat[8] = s.z;
    pOut->mat[1] = u.x;
    pOut->mat[5] = u.y;
    pOut->mat[9] = u.z;
    pOut->mat[2] = -f.x;
    pOut->mat[6] = -f.y;
    pOut->mat[10] = -f.z;
    kmMat4Translation(&translate, -pEye->x, -pEye->y, -pEye->z);
    // The translation is on the right, so the eye moves to the origin before the turn. With the
    // eye at (0, 0, 5), the centre at the origin and y up, the rotation is the identity and the
    // centre ends at (0, 0, -5).
    kmMat4Multiply(pOut, pOut, &translate);
    return pOut;
}
