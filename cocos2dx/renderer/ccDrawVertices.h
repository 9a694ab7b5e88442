// Draws client-side vertices of position, colour and texture coordinates (ccV2F_C4B_T2F) with
// the program and blend function already set: the vertex layout every such node shares.
#ifndef __CC_DRAW_VERTICES_H__
#define __CC_DRAW_VERTICES_H__

#include "CCGL.h"
#include "ccTypes.h"

NS_CC_BEGIN

// mode is a GL primitive (GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN); counts one draw.
void ccDrawV2F_C4B_T2F(GLenum mode, const ccV2F_C4B_T2F* vertices, GLsizei count);

NS_CC_END

#endif
