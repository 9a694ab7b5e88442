// A cache of the GL state the engine changes most (program, blend function, bound textures,
// enabled vertex attributes), so that nodes can ask for a state every draw and only real
// changes reach the driver. All calls run on the thread that owns the GL context.
#ifndef __CC_GL_STATE_CACHE_H__
#define __CC_GL_STATE_CACHE_H__

#include "CCGL.h"
#include "CCPlatformMacros.h"

NS_CC_BEGIN

class CCGLProgram;

enum {
    kCCVertexAttribFlag_None = 0,
    kCCVertexAttribFlag_Position = 1 << 0,
    kCCVertexAttribFlag_Color = 1 << 1,
    kCCVertexAttribFlag_TexCoords = 1 << 2,
    kCCVertexAttribFlag_PosColorTex =
        (kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color | kCCVertexAttribFlag_TexCoords),
};

// Forgets every cached value (after a context is created or another library touched GL).
void ccGLInvalidateStateCache(void);
void ccGLUseProgram(GLuint program);
void ccGLDeleteProgram(GLuint program);
void ccGLBlendFunc(GLenum sfactor, GLenum dfactor);
// Re-applies the cached blend function (after code outside the cache changed it).
void ccGLBlendResetToCache(void);
void ccSetProjectionMatrixDirty(void);
// Enables exactly the attributes in flags (position, colour, texture coordinates).
void ccGLEnableVertexAttribs(unsigned int flags);
void ccGLBindTexture2D(GLuint textureId);
void ccGLBindTexture2DN(GLuint textureUnit, GLuint textureId);
void ccGLDeleteTexture(GLuint textureId);
void ccGLDeleteTextureN(GLuint textureUnit, GLuint textureId);
void ccGLBindVAO(GLuint vaoId);
// Server-side states a node asks for (ccGLServerState of CCNode.h); nothing to switch today.
void ccGLEnable(int flags);

// Draw calls of the current frame, shown by the statistics and read by benchmarks.
extern unsigned int g_uNumberOfDraws;
#define CC_INCREMENT_GL_DRAWS(n) (cocos2d::g_uNumberOfDraws += (n))

NS_CC_END

#endif
