// The engine's matrix stacks (kmGL names), kept on the CPU. Nothing here talks to GL: the
// renderer reads the current modelview and projection matrices with kmGLGetMatrix.
#ifndef __KAZMATH_GL_MATRIX_H__
#define __KAZMATH_GL_MATRIX_H__

#include "kazmath.h"

#define KM_GL_MODELVIEW 0x1700
#define KM_GL_PROJECTION 0x1701
#define KM_GL_TEXTURE 0x1702

typedef unsigned int kmGLEnum;

void kmGLFreeAll(void);
void kmGLPushMatrix(void);
// Popping the last matrix of a stack is refused (the stack keeps its bottom matrix).
void kmGLPopMatrix(void);
void kmGLMatrixMode(kmGLEnum mode);
void kmGLLoadIdentity(void);
void kmGLLoadMatrix(const kmMat4* pIn);
void kmGLMultMatrix(const kmMat4* pIn);
void kmGLTranslatef(float x, float y, float z);
void kmGLRotatef(float angle, float x, float y, float z);
void kmGLScalef(float x, float y, float z);
void kmGLGetMatrix(kmGLEnum mode, kmMat4* pOut);
// Multiplies the current matrix by a 2-D affine transform (a b c d tx ty) with a z offset: the
// same as kmGLMultMatrix of its 4x4 form, with half the arithmetic (every node does this).
void kmGLMultAffine(float a, float b, float c, float d, float tx, float ty, float z);
// Depth of a stack (1 = only the bottom matrix); for tests of push/pop balance.
unsigned int kmGLStackDepth(kmGLEnum mode);

#endif
