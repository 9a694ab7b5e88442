// Source texts of the engine's standard shader programs (the built-in uniform declarations
// are put in front of each by CCGLProgram when it compiles them).
#ifndef __CC_SHADERS_H__
#define __CC_SHADERS_H__

#include "CCGL.h"
#include "CCPlatformMacros.h"

NS_CC_BEGIN

extern const GLchar* ccPosition_uColor_frag;
extern const GLchar* ccPosition_uColor_vert;
extern const GLchar* ccPositionColor_frag;
extern const GLchar* ccPositionColor_vert;
extern const GLchar* ccPositionTexture_frag;
extern const GLchar* ccPositionTexture_vert;
extern const GLchar* ccPositionTextureA8Color_frag;
extern const GLchar* ccPositionTextureA8Color_vert;
extern const GLchar* ccPositionTextureColor_frag;
extern const GLchar* ccPositionTextureColor_vert;
extern const GLchar* ccPositionTextureColorAlphaTest_frag;
extern const GLchar* ccPositionTexture_uColor_frag;
extern const GLchar* ccPositionTexture_uColor_vert;
extern const GLchar* ccPositionColorLengthTexture_frag;
extern const GLchar* ccPositionColorLengthTexture_vert;
// Grey rendering: NTSC luma of the texture colour, the texture's alpha; vertex colour unused.
extern const GLchar* ccPositionTextureGray_frag;
extern const GLchar* ccExSwitchMask_frag;

NS_CC_END

#endif
