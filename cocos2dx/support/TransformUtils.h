// Conversions between the engine's 2-D affine transforms and 4x4 GL matrices.
#ifndef __SUPPORT_TRANSFORM_UTILS_H__
#define __SUPPORT_TRANSFORM_UTILS_H__

namespace cocos2d {
struct CCAffineTransform;

void CGAffineToGL(const CCAffineTransform* t, float* m);
void GLToCGAffine(const float* m, CCAffineTransform* t);
}  // namespace cocos2d

#endif
