// The engine's CPU matrix and vector maths (kazmath names). Column-major 4x4 matrices, as GL
// expects them: mat[12..14] hold the translation.
#ifndef __KAZMATH_H__
#define __KAZMATH_H__

#ifndef kmScalar
#define kmScalar float
#endif

#define kmPI 3.141592f
#define kmPIOver180 (kmPI / 180.0f)
#define kmPIUnder180 (180.0f / kmPI)
#define kmEpsilon 0.0001f

struct kmVec2 {
    kmScalar x;
    kmScalar y;
};

struct kmVec3 {
    kmScalar x;
    kmScalar y;
    kmScalar z;
};

struct kmVec4 {
    kmScalar x;
    kmScalar y;
    kmScalar z;
    kmScalar w;
};

struct kmMat4 {
    kmScalar mat[16];
};

kmScalar kmDegreesToRadians(kmScalar degrees);
kmScalar kmRadiansToDegrees(kmScalar radians);

kmVec3* kmVec3Fill(kmVec3* pOut, kmScalar x, kmScalar y, kmScalar z);
kmScalar kmVec3Length(const kmVec3* pIn);
kmVec3* kmVec3Normalize(kmVec3* pOut, const kmVec3* pIn);
kmVec3* kmVec3Cross(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2);
kmScalar kmVec3Dot(const kmVec3* pV1, const kmVec3* pV2);
kmVec3* kmVec3Add(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2);
kmVec3* kmVec3Subtract(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2);
// The point transformed by the matrix, w taken as 1 (no perspective divide).
kmVec3* kmVec3Transform(kmVec3* pOut, const kmVec3* pV1, const kmMat4* pM);
// The point transformed and divided by w.
kmVec3* kmVec3TransformCoord(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM);
kmVec4* kmVec4Transform(kmVec4* pOut, const kmVec4* pV, const kmMat4* pM);

kmMat4* kmMat4Fill(kmMat4* pOut, const kmScalar* pMat);
kmMat4* kmMat4Identity(kmMat4* pOut);
int kmMat4IsIdentity(const kmMat4* pIn);
// Null when the matrix is singular (pOut unchanged).
kmMat4* kmMat4Inverse(kmMat4* pOut, const kmMat4* pM);
kmMat4* kmMat4Transpose(kmMat4* pOut, const kmMat4* pIn);
// pOut = pM1 * pM2 (pM2 applied first to a column vector). pOut may alias either input.
kmMat4* kmMat4Multiply(kmMat4* pOut, const kmMat4* pM1, const kmMat4* pM2);
kmMat4* kmMat4Assign(kmMat4* pOut, const kmMat4* pIn);
int kmMat4AreEqual(const kmMat4* pM1, const kmMat4* pM2);
kmMat4* kmMat4RotationX(kmMat4* pOut, const kmScalar radians);
kmMat4* kmMat4RotationY(kmMat4* pOut, const kmScalar radians);
kmMat4* kmMat4RotationZ(kmMat4* pOut, const kmScalar radians);
kmMat4* kmMat4RotationAxisAngle(kmMat4* pOut, const kmVec3* axis, kmScalar radians);
kmMat4* kmMat4Scaling(kmMat4* pOut, const kmScalar x, const kmScalar y, const kmScalar z);
kmMat4* kmMat4Translation(kmMat4* pOut, const kmScalar x, const kmScalar y, const kmScalar z);
kmMat4* kmMat4PerspectiveProjection(kmMat4* pOut, kmScalar fovY, kmScalar aspect, kmScalar zNear,
                                    kmScalar zFar);
kmMat4* kmMat4OrthographicProjection(kmMat4* pOut, kmScalar left, kmScalar right, kmScalar bottom,
                                     kmScalar top, kmScalar nearVal, kmScalar farVal);
kmMat4* kmMat4LookAt(kmMat4* pOut, const kmVec3* pEye, const kmVec3* pCenter, const kmVec3* pUp);

#endif
