// The engine's plain value types: colours, vertices, quads, blend functions, text alignment.
#ifndef __CC_TYPES_H__
#define __CC_TYPES_H__

#include <GLES2/gl2.h>

#include <string>

#include "CCGeometry.h"

NS_CC_BEGIN

struct ccColor3B {
    GLubyte r;
    GLubyte g;
    GLubyte b;
};

// Arguments are bytes, so a larger int wraps: 256 arrives as 0.
static inline ccColor3B ccc3(const GLubyte r, const GLubyte g, const GLubyte b) {
    ccColor3B c = {r, g, b};
    return c;
}
static inline bool ccc3BEqual(const ccColor3B& a, const ccColor3B& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// static const at namespace scope gives each source file that includes this header its own copy,
// so compare colours by value, not by address.
static const ccColor3B ccWHITE = {255, 255, 255};
static const ccColor3B ccYELLOW = {255, 255, 0};
static const ccColor3B ccBLUE = {0, 0, 255};
static const ccColor3B ccGREEN = {0, 255, 0};
static const ccColor3B ccRED = {255, 0, 0};
static const ccColor3B ccMAGENTA = {255, 0, 255};
static const ccColor3B ccBLACK = {0, 0, 0};
static const ccColor3B ccORANGE = {255, 127, 0};
static const ccColor3B ccGRAY = {166, 166, 166};

struct ccColor4B {
    GLubyte r;
    GLubyte g;
    GLubyte b;
    GLubyte a;
};

static inline ccColor4B ccc4(const GLubyte r, const GLubyte g, const GLubyte b, const GLubyte o) {
    ccColor4B c = {r, g, b, o};
    return c;
}

struct ccColor4F {
    GLfloat r;
    GLfloat g;
    GLfloat b;
    GLfloat a;
};

static inline ccColor4F ccc4f(const GLfloat r, const GLfloat g, const GLfloat b, const GLfloat a) {
    ccColor4F c = {r, g, b, a};
    return c;
}
static inline ccColor4F ccc4FFromccc3B(ccColor3B c) {
    // Maps 0..255 to 0..1: 255 becomes 1 and 51 becomes 0.2. A ccColor3B has no alpha, so the
    // result is fully opaque.
    ccColor4F c4 = {c.r / 255.f, c.g / 255.f, c.b / 255.f, 1.f};
    return c4;
}
static inline ccColor4F ccc4FFromccc4B(ccColor4B c) {
    ccColor4F c4 = {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f};
    return c4;
}
static inline ccColor4B ccc4BFromccc4F(ccColor4F c) {
    // The cast drops the fraction: 0.5 * 255 = 127.5 becomes 127. Nothing is clamped, so
    // components must lie in 0..1; a larger value would not fit in a byte.
    ccColor4B ret = {(GLubyte)(c.r * 255), (GLubyte)(c.g * 255), (GLubyte)(c.b * 255),
                     (GLubyte)(c.a * 255)};
    return ret;
}
static inline bool ccc4FEqual(ccColor4F a, ccColor4F b) {
    // Exact float comparison: colours that were computed in different ways may differ in the last
    // bit and count as unequal.
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

struct ccVertex2F {
    GLfloat x;
    GLfloat y;
};
static inline ccVertex2F vertex2(const float x, const float y) {
    ccVertex2F c = {x, y};
    return c;
}

struct ccVertex3F {
    GLfloat x;
    GLfloat y;
    GLfloat z;
};
static inline ccVertex3F vertex3(const float x, const float y, const float z) {
    ccVertex3F c = {x, y, z};
    return c;
}

struct ccTex2F {
    GLfloat u;
    GLfloat v;
};
static inline ccTex2F tex2(const float u, const float v) {
    ccTex2F t = {u, v};
    return t;
}

struct ccPointSprite {
    ccVertex2F pos;
    ccColor4B color;
    GLfloat size;
};

// The corner order differs between the quad types: top left comes first here, bottom left in
// ccQuad3. Initialise by name or check the order, since a brace list or a raw copy can't be moved
// from one type to another.
struct ccQuad2 {
    ccVertex2F tl;
    ccVertex2F tr;
    ccVertex2F bl;
    ccVertex2F br;
};

struct ccQuad3 {
    ccVertex3F bl;
    ccVertex3F br;
    ccVertex3F tl;
    ccVertex3F tr;
};

// Interleaved vertex: 8 bytes of position, 4 of colour and 8 of texture coordinates, 20 in all.
// Vertex attribute offsets depend on this order, so a change of fields must be matched where the
// attributes are set.
struct ccV2F_C4B_T2F {
    ccVertex2F vertices;
    ccColor4B colors;
    ccTex2F texCoords;
};

// Float colours take 16 bytes instead of 4, which makes this vertex 32 bytes.
struct ccV2F_C4F_T2F {
    ccVertex2F vertices;
    ccColor4F colors;
    ccTex2F texCoords;
};

// The z coordinate brings this vertex to 24 bytes, and a quad of four to 96.
struct ccV3F_C4B_T2F {
    ccVertex3F vertices;
    ccColor4B colors;
    ccTex2F texCoords;
};

struct ccV2F_C4B_T2F_Triangle {
    ccV2F_C4B_T2F a;
    ccV2F_C4B_T2F b;
    ccV2F_C4B_T2F c;
};

struct ccV2F_C4B_T2F_Quad {
    ccV2F_C4B_T2F bl;
    ccV2F_C4B_T2F br;
    ccV2F_C4B_T2F tl;
    ccV2F_C4B_T2F tr;
};

// Left corners come before right ones. Read in order as a triangle strip, the corners give tl, bl,
// tr and then bl, tr, br, which cover the quad.
struct ccV3F_C4B_T2F_Quad {
    ccV3F_C4B_T2F tl;
    ccV3F_C4B_T2F bl;
    ccV3F_C4B_T2F tr;
    ccV3F_C4B_T2F br;
};

struct ccV2F_C4F_T2F_Quad {
    ccV2F_C4F_T2F bl;
    ccV2F_C4F_T2F br;
    ccV2F_C4F_T2F tl;
    ccV2F_C4F_T2F tr;
};

struct ccT2F_Quad {
    ccTex2F bl;
    ccTex2F br;
    ccTex2F tl;
    ccTex2F tr;
};

struct ccBlendFunc {
    GLenum src;
    GLenum dst;
};

// Result = source * 1 + destination * 0, so the drawn pixel replaces what was there, alpha
// included.
static const ccBlendFunc kCCBlendFuncDisable = {GL_ONE, GL_ZERO};

// Textures are premultiplied by default.
#define CC_BLEND_SRC GL_ONE
// Result = source + destination * (1 - source alpha). The source colour is not multiplied by its
// alpha here because a premultiplied texture already holds that product: white at alpha 0.5 is
// stored as 0.5 per channel.
#define CC_BLEND_DST GL_ONE_MINUS_SRC_ALPHA

// The delay sits beside the frame's texture corners and size, so one entry describes a whole
// animation step.
struct ccAnimationFrameData {
    ccT2F_Quad texCoords;
    float delay;
    CCSize size;
};

enum CCVerticalTextAlignment {
    kCCVerticalTextAlignmentTop,
    kCCVerticalTextAlignmentCenter,
    kCCVerticalTextAlignmentBottom,
};

enum CCTextAlignment {
    kCCTextAlignmentLeft,
    kCCTextAlignmentCenter,
    kCCTextAlignmentRight,
};

struct ccFontShadow {
    ccFontShadow() : m_shadowEnabled(false), m_shadowBlur(0), m_shadowOpacity(0) {}
    bool m_shadowEnabled;
    CCSize m_shadowOffset;
    float m_shadowBlur;
    float m_shadowOpacity;
    // Set by its own initialiser, not in the constructor's list; a constructor added later gets
    // black too unless it says otherwise.
    ccColor3B m_shadowColor = ccBLACK;
};

struct ccFontStroke {
    ccFontStroke() : m_strokeEnabled(false), m_strokeColor(ccBLACK), m_strokeSize(0) {}
    bool m_strokeEnabled;
    ccColor3B m_strokeColor;
    float m_strokeSize;
};

struct ccFontDefinition {
    // Text defaults to centred, top-aligned and white with 0 by 0 dimensions. The font size is set
    // by its member initialiser, and shadow and stroke start disabled through their own
    // constructors.
    ccFontDefinition()
        : m_alignment(kCCTextAlignmentCenter),
          m_vertAlignment(kCCVerticalTextAlignmentTop),
          m_dimensions(CCSizeMake(0, 0)),
          m_fontFillColor(ccWHITE) {}
    std::string m_fontName;
    int m_fontSize = 0;
    CCTextAlignment m_alignment;
    CCVerticalTextAlignment m_vertAlignment;
    CCSize m_dimensions;
    ccColor3B m_fontFillColor;
    ccFontShadow m_shadow;
    ccFontStroke m_stroke;
};

NS_CC_END

#endif
