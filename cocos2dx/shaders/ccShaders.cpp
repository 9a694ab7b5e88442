/*
 * Holds the GLSL text of the standard programs as plain strings, which do nothing until they are
 * compiled and linked in vertex and fragment pairs. The vertex texts place a_position with
 * CC_MVPMatrix, which they use without declaring, so they do not compile without the declarations
 * put in front. Values pass between the stages through varyings, whose names and types must agree
 * in both texts of a pair. The GL_ES branches add the precision qualifiers that OpenGL ES needs.
 */
#include "ccShaders.h"

NS_CC_BEGIN

const GLchar* ccPosition_uColor_vert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// Carries the same text as the ccPositionColor fragment shader; only the vertex stage decides
// whether the colour comes from a uniform or from an attribute.
const GLchar* ccPosition_uColor_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

const GLchar* ccPositionColor_vert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
#else
varying vec4 v_fragmentColor;
#endif
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

const GLchar* ccPositionColor_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

const GLchar* ccPositionTexture_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
#ifdef GL_ES
varying mediump vec2 v_texCoord;
#else
varying vec2 v_texCoord;
#endif
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

const GLchar* ccPositionTexture_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;
void main()
{
    gl_FragColor = texture2D(CC_Texture0, v_texCoord);
}
)";

// Copies the pointer, not the text, so it has to stay below the definition it reads: set earlier,
// it could pick up a null pointer.
const GLchar* ccPositionTexture_uColor_vert = ccPositionTexture_vert;

const GLchar* ccPositionTexture_uColor_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif
uniform vec4 u_color;
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;
void main()
{
    gl_FragColor = texture2D(CC_Texture0, v_texCoord) * u_color;
}
)";

const GLchar* ccPositionTextureColor_vert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
#ifdef GL_ES
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
#else
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
#endif
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Multiplies channel by channel: white vertices leave the texel unchanged, and a vertex alpha of
// 0.5 on a texel alpha of 0.5 gives 0.25.
const GLchar* ccPositionTextureColor_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;
void main()
{
    gl_FragColor = v_fragmentColor * texture2D(CC_Texture0, v_texCoord);
}
)";

// The test reads the texture's alpha before the vertex colour is applied, so fading the vertices
// does not change the cut-out shape. With CC_alpha_value at 0.5, a texel alpha of 0.5 is dropped
// and 0.6 is kept.
const GLchar* ccPositionTextureColorAlphaTest_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;
uniform float CC_alpha_value;
void main()
{
    vec4 texColor = texture2D(CC_Texture0, v_texCoord);
    // Fragments at or below the threshold leave no colour and, more to the point, no stencil.
    if (texColor.a <= CC_alpha_value)
        discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

const GLchar* ccPositionTextureA8Color_vert = ccPositionTextureColor_vert;

// Takes only alpha from the texture, because an alpha-only texture samples as black in RGB and
// would blacken the colour if multiplied in.
const GLchar* ccPositionTextureA8Color_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D CC_Texture0;
void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(CC_Texture0, v_texCoord).a);
}
)";

// Anti-aliased shapes of the draw node: a_texCoord holds the distance from the shape's edge
// (length 1 at the outer rim), the colour arrives un-premultiplied.
const GLchar* ccPositionColorLengthTexture_vert = R"(
#ifdef GL_ES
attribute mediump vec4 a_position;
attribute mediump vec2 a_texCoord;
attribute mediump vec4 a_color;
varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;
#else
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying vec4 v_color;
varying vec2 v_texcoord;
#endif
void main()
{
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texcoord = a_texCoord;
    gl_Position = CC_MVPMatrix * a_position;
}
)";

// With derivatives, the edge fades over about one pixel: if the fwidth length is 0.1, a distance
// of 0.95 gives smoothstep(0, 0.1, 0.05) = 0.5, and 0.9 or less is fully covered. Without them,
// the edge is hard at length 1.
const GLchar* ccPositionColorLengthTexture_frag = R"(
#extension GL_OES_standard_derivatives : enable
#ifdef GL_ES
varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;
#else
varying vec4 v_color;
varying vec2 v_texcoord;
#endif
void main()
{
#if defined GL_OES_standard_derivatives
    gl_FragColor = v_color * smoothstep(0.0, length(fwidth(v_texcoord)), 1.0 - length(v_texcoord));
#else
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
#endif
}
)";

// The weights add up to 1, so white stays white, while pure red becomes 0.299. The sampler is
// u_texture, not the built-in CC_Texture0; GL starts it at unit 0 after linking.
const GLchar* ccPositionTextureGray_frag = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_fragmentColor;
void main(void)
{
    vec4 col = texture2D(u_texture, v_texCoord);
    float grey = dot(col.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(grey, grey, grey, col.a);
}
)";

// Both textures are sampled at the same coordinates, so the mask must share the picture's layout.
// Samplers start at unit 0 after linking, so u_mask needs its own unit set. The mask scales alpha
// only: 0.5 on a texel alpha of 0.8 gives 0.4 before the vertex tint.
const GLchar* ccExSwitchMask_frag = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_mask;
void main()
{
    vec4 texColor = texture2D(u_texture, v_texCoord);
    vec4 maskColor = texture2D(u_mask, v_texCoord);
    vec4 finalColor = vec4(texColor.r, texColor.g, texColor.b, maskColor.a * texColor.a);
    gl_FragColor = v_fragmentColor * finalColor;
}
)";

NS_CC_END
