/*
 * Draws interleaved vertices straight from the caller's memory, in one call that adds one to the
 * frame's draw count.
 */
#include "ccDrawVertices.h"

#include <cstddef>

#include "CCGLProgram.h"
#include "ccGLStateCache.h"

NS_CC_BEGIN

void ccDrawV2F_C4B_T2F(GLenum mode, const ccV2F_C4B_T2F* vertices, GLsizei count) {
    if (!vertices || count <= 0)
        return;
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    // With no buffer bound, GL reads the pointers below as memory addresses rather than buffer
    // offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const GLsizei stride = sizeof(ccV2F_C4B_T2F);
    const char* base = reinterpret_cast<const char*>(vertices);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV2F_C4B_T2F, vertices));
    // Normalised: byte 255 reaches the shader as 1.0.
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(ccV2F_C4B_T2F, colors));
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV2F_C4B_T2F, texCoords));
    glDrawArrays(mode, 0, count);
    CC_INCREMENT_GL_DRAWS(1);
}

NS_CC_END
