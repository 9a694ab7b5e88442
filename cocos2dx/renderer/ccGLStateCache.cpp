/*
 * Remembers the last GL values set through it and calls the driver only when a request differs.
 * The file-level variables are one cache shared by all callers, so it describes a single current
 * context. Sentinels of -1 and the validity flags mark a value as unknown, which forces the next
 * request through. GL calls made elsewhere can leave the cache stale until
 * ccGLInvalidateStateCache() runs.
 */
#include "ccGLStateCache.h"

#include "CCGLProgram.h"

NS_CC_BEGIN

unsigned int g_uNumberOfDraws = 0;

namespace {

const int kMaxActiveTexture = 16;

GLuint s_currentProgram = (GLuint)-1;
GLuint s_boundTextures[kMaxActiveTexture] = {};
// Kept apart from the ids because 0 is itself a bindable id: a zeroed slot must not pass for a
// known binding.
bool s_boundValid[kMaxActiveTexture] = {};
GLenum s_blendSrc = (GLenum)-1;
GLenum s_blendDst = (GLenum)-1;
unsigned int s_enabledAttribs = 0;
bool s_attribsKnown = false;
GLuint s_activeUnit = (GLuint)-1;

void setBlending(GLenum sfactor, GLenum dfactor) {
    // One times source plus zero times destination is just the source, so blending can be off.
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
    }
}

void activeUnit(GLuint unit) {
    if (s_activeUnit != unit) {
        s_activeUnit = unit;
        glActiveTexture(GL_TEXTURE0 + unit);
    }
}

}  // namespace

void ccGLInvalidateStateCache(void) {
    s_currentProgram = (GLuint)-1;
    for (int i = 0; i < kMaxActiveTexture; ++i)
        s_boundValid[i] = false;
    s_blendSrc = (GLenum)-1;
    s_blendDst = (GLenum)-1;
    s_enabledAttribs = 0;
    s_attribsKnown = false;
    s_activeUnit = (GLuint)-1;
}

void ccGLUseProgram(GLuint program) {
    if (program != s_currentProgram) {
        s_currentProgram = program;
        glUseProgram(program);
    }
}

void ccGLDeleteProgram(GLuint program) {
    // GL may hand the same id to a new program, which ccGLUseProgram() would then skip as already
    // current.
    if (program == s_currentProgram)
        s_currentProgram = (GLuint)-1;
    glDeleteProgram(program);
}

void ccGLBlendFunc(GLenum sfactor, GLenum dfactor) {
    if (sfactor != s_blendSrc || dfactor != s_blendDst) {
        s_blendSrc = sfactor;
        s_blendDst = dfactor;
        setBlending(sfactor, dfactor);
    }
}

void ccGLBlendResetToCache(void) {
    glBlendEquation(GL_FUNC_ADD);
    if (s_blendSrc == (GLenum)-1)
        return;
    setBlending(s_blendSrc, s_blendDst);
}

void ccSetProjectionMatrixDirty(void) {}

void ccGLEnableVertexAttribs(unsigned int flags) {
    static const unsigned int bits[] = {kCCVertexAttribFlag_Position, kCCVertexAttribFlag_Color,
                                        kCCVertexAttribFlag_TexCoords};
    static const GLuint slots[] = {kCCVertexAttrib_Position, kCCVertexAttrib_Color,
                                   kCCVertexAttrib_TexCoords};
    for (int i = 0; i < 3; ++i) {
        bool want = (flags & bits[i]) != 0;
        bool have = (s_enabledAttribs & bits[i]) != 0;
        // In the first call after a reset each slot is set whatever the cache says. Later, going
        // from flags 7 to 5 only disables the colour slot.
        if (!s_attribsKnown || want != have) {
            if (want)
                glEnableVertexAttribArray(slots[i]);
            else
                glDisableVertexAttribArray(slots[i]);
        }
    }
    s_enabledAttribs = flags;
    s_attribsKnown = true;
}

void ccGLBindTexture2D(GLuint textureId) {
    ccGLBindTexture2DN(0, textureId);
}

void ccGLBindTexture2DN(GLuint textureUnit, GLuint textureId) {
    if (textureUnit >= (GLuint)kMaxActiveTexture)
        return;
    if (!s_boundValid[textureUnit] || s_boundTextures[textureUnit] != textureId) {
        s_boundTextures[textureUnit] = textureId;
        s_boundValid[textureUnit] = true;
        activeUnit(textureUnit);
        glBindTexture(GL_TEXTURE_2D, textureId);
    }
}

void ccGLDeleteTexture(GLuint textureId) {
    ccGLDeleteTextureN(0, textureId);
}

void ccGLDeleteTextureN(GLuint textureUnit, GLuint textureId) {
    // Deleting unbinds the texture and its id can be reused, so each unit that remembers it is
    // forgotten, not only textureUnit.
    for (int i = 0; i < kMaxActiveTexture; ++i) {
        if (s_boundValid[i] && s_boundTextures[i] == textureId)
            s_boundValid[i] = false;
    }
    (void)textureUnit;
    glDeleteTextures(1, &textureId);
}

void ccGLBindVAO(GLuint vaoId) {
    (void)vaoId;
}

void ccGLEnable(int flags) {
    (void)flags;
}

NS_CC_END
