// A sprite showing a text drawn with a system font (fontconfig + FreeType). Every change of
// text, font, size, dimensions, alignment, colour, shadow or stroke redraws the texture.
// The content size is the drawn text's size (or the dimensions when they are larger).
#ifndef __CCLABELTTF_H__
#define __CCLABELTTF_H__

#include <string>

#include "CCSprite.h"
#include "CCTextRasterizer.h"

NS_CC_BEGIN

class CCLabelTTF : public CCSprite, public CCLabelProtocol {
public:
    CCLabelTTF();
    virtual ~CCLabelTTF();
    const char* description();

    static CCLabelTTF* create();
    static CCLabelTTF* create(const char* string, const char* fontName, float fontSize);
    static CCLabelTTF* create(const char* string, const char* fontName, float fontSize,
                              const CCSize& dimensions, CCTextAlignment hAlignment);
    static CCLabelTTF* create(const char* string, const char* fontName, float fontSize,
                              const CCSize& dimensions, CCTextAlignment hAlignment,
                              CCVerticalTextAlignment vAlignment);
    static CCLabelTTF* createWithFontDefinition(const char* string,
                                                ccFontDefinition& textDefinition);

    virtual bool init();
    bool initWithString(const char* string, const char* fontName, float fontSize);
    bool initWithString(const char* string, const char* fontName, float fontSize,
                        const CCSize& dimensions, CCTextAlignment hAlignment);
    bool initWithString(const char* string, const char* fontName, float fontSize,
                        const CCSize& dimensions, CCTextAlignment hAlignment,
                        CCVerticalTextAlignment vAlignment);
    bool initWithStringAndTextDefinition(const char* string, ccFontDefinition& textDefinition);

    void setTextDefinition(ccFontDefinition* theDefinition);
    // The label's current definition (a copy owned by the label).
    ccFontDefinition* getTextDefinition();

    void enableShadow(const CCSize& shadowOffset, float shadowOpacity, float shadowBlur,
                      bool mustUpdateTexture = true);
    void disableShadow(bool mustUpdateTexture = true);
    void enableStroke(const ccColor3B& strokeColor, float strokeSize,
                      bool mustUpdateTexture = true);
    void disableStroke(bool mustUpdateTexture = true);
    void setFontFillColor(const ccColor3B& tintColor, bool mustUpdateTexture = true);

    virtual void setString(const char* label);
    virtual const char* getString(void);

    CCTextAlignment getHorizontalAlignment();
    void setHorizontalAlignment(CCTextAlignment alignment);
    CCVerticalTextAlignment getVerticalAlignment();
    void setVerticalAlignment(CCVerticalTextAlignment verticalAlignment);
    CCSize getDimensions();
    void setDimensions(const CCSize& dim);
    float getFontSize();
    void setFontSize(float fontSize);
    const char* getFontName();
    void setFontName(const char* fontName);

protected:
    // Redraws the texture from the current state; false when the text could not be drawn
    // (the label then shows nothing and has the size of its dimensions).
    virtual bool updateTexture();
    // The drawing request for the current state, sizes scaled to pixels.
    CCTextRenderRequest renderRequest(float scale) const;

    CCSize m_tDimensions;
    CCTextAlignment m_hAlignment;
    CCVerticalTextAlignment m_vAlignment;
    std::string m_pFontName;
    float m_fFontSize;
    std::string m_string;

    bool m_shadowEnabled;
    CCSize m_shadowOffset;
    float m_shadowOpacity;
    float m_shadowBlur;
    ccColor3B m_shadowColor;

    bool m_strokeEnabled;
    ccColor3B m_strokeColor;
    float m_strokeSize;

    ccColor3B m_textFillColor;
    ccFontDefinition m_definition;
};

NS_CC_END

#endif
