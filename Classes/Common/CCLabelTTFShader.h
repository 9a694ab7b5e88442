// Labels with a coloured shadow and an outline, described by the game's own text definition
// (FontDefinition with FontShadow and FontStroke). These are the game's types, beside the
// engine's ccFontDefinition family: a label takes a FontDefinition over through the engine
// label's own definition path (toEngineDefinition), and draws through the engine's text
// renderer (ccRenderText) by way of CCTexture2DForSharder and CCImageForSharder, so the
// measuring, wrapping, stroke, shadow and blur are the engine label's.
#ifndef __CC_LABEL_TTF_SHADER_H__
#define __CC_LABEL_TTF_SHADER_H__

#include <string>

#include "CCImage.h"
#include "CCLabelTTF.h"
#include "CCTexture2D.h"

struct FontShadow {
    bool m_shadowEnabled = false;
    cocos2d::CCSize m_shadowOffset;
    float m_shadowBlur = 0;
    float m_shadowOpacity = 0;  // 0..1
    cocos2d::ccColor3B m_shadowColor = cocos2d::ccBLACK;
};

struct FontStroke {
    bool m_strokeEnabled = false;
    cocos2d::ccColor3B m_strokeColor = cocos2d::ccBLACK;
    float m_strokeSize = 0;
};

struct FontDefinition {
    std::string m_fontName;
    int m_fontSize = 0;
    int m_alignment = 0;           // 0 left, 1 centre, 2 right
    int m_vertAlignment = 0;       // 0 top, 1 centre, 2 bottom
    cocos2d::CCSize m_dimensions;  // 0 = unconstrained
    cocos2d::ccColor3B m_fontFillColor = cocos2d::ccWHITE;
    FontShadow m_shadow;
    FontStroke m_stroke;

    // A definition with the defaults.
    static FontDefinition getNewFontDefinition() { return FontDefinition(); }
};

// The engine's definition of the same text; alignments out of range become left / top (the
// label then refuses to draw, see CCTexture2DForSharder).
cocos2d::ccFontDefinition toEngineDefinition(const FontDefinition& definition);

// The engine image alignment code of a horizontal (0 left, 1 centre, 2 right) and vertical
// (0 top, 1 centre, 2 bottom) alignment; 0 when either is out of range.
int imageAlignmentCode(int horizontal, int vertical);

class CCImageForSharder : public cocos2d::CCImage {
public:
    // Draws the text into this image (8-bit RGBA, premultiplied alpha). Limits of 0 or less
    // are unconstrained. Colours are components in [0, 1]. The font is the one named by the
    // last path component of fontName without its extension (the default font when none).
    bool initWithStringShadowStroke(const char* text, int width, int height, int alignCode,
                                    const char* fontName, float fontSize, float r, float g, float b,
                                    bool shadow, float shadowDx, float shadowDy, float shadowBlur,
                                    float shadowOpacity, float shadowR, float shadowG,
                                    float shadowB, bool stroke, float strokeR, float strokeG,
                                    float strokeB, float strokeSize);
};

class CCTexture2DForSharder : public cocos2d::CCTexture2D {
public:
    // False, leaving the texture empty, for a null text, an alignment out of range or a text
    // that draws nothing.
    bool initWithString(const char* text, const FontDefinition& definition);
};

class CCLabelTTFShader : public cocos2d::CCLabelTTF {
public:
    CCLabelTTFShader() : m_rawAlignment(0), m_rawVertAlignment(0) {}

    static CCLabelTTFShader* create(const char* text, const FontDefinition& definition);
    bool initWithStringAndFontDefinition(const char* text, const FontDefinition& definition);

protected:
    // Draws through CCTexture2DForSharder with sizes scaled by the content scale factor
    // (dimensions, font size, shadow offset and blur, stroke size; not the opacity). A
    // definition with an alignment out of range gives no texture.
    virtual bool updateTexture();

    // The alignments as the definition gave them, so that one out of range is not lost.
    int m_rawAlignment;
    int m_rawVertAlignment;
};

#endif
