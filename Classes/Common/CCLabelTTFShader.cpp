/*
 * Renders styled text into a sprite's texture for a label that has its own text definition type.
 * Setting up a label converts the definition to the engine's form and hands it to the base label;
 * updateTexture later takes the scaled request back from the base and repacks it as a
 * FontDefinition. The texture class then unpacks that into plain arguments, the image class
 * rasterises them, and the texture is built from the image. Out-of-range alignments are kept
 * beside the engine's copy, because the conversion replaces them while the texture must still see
 * them to refuse drawing.
 */
#include "CCLabelTTFShader.h"

#include <cmath>
#include <cstring>

#include "CCDirector.h"
#include "CCShaderCache.h"
#include "CCTextRasterizer.h"

using namespace cocos2d;

namespace {

// Guards both the enum casts and the lookups in the three-entry tables of imageAlignmentCode.
bool validAlignment(int value) {
    return value >= 0 && value <= 2;
}

uint8_t toByte(float component) {
    // The negated test also catches NaN, which fails every ordered comparison, so it becomes 0 and
    // never reaches lround.
    if (!(component > 0)) {
        return 0;
    }
    if (component >= 1) {
        return 255;
    }
    // Rounding instead of truncating brings a byte back unchanged from toUnit even if the product
    // lands just below a whole number. For example, 0.5 gives 127.5 and so 128.
    return static_cast<uint8_t>(std::lround(component * 255));
}

float toUnit(GLubyte component) {
    return component / 255.0f;
}

// "fonts/Marker Felt.ttf" names the font "Marker Felt".
std::string fontFamilyOf(const char* fontName) {
    // A null name becomes an empty one, since building a std::string from a null pointer is
    // undefined.
    std::string name = fontName ? fontName : "";
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) {
        name = name.substr(slash + 1);
    }
    size_t dot = name.find_last_of('.');
    // Only the last dot counts, so "A.B.ttf" gives "A.B". A dot at index 0 is kept, so ".ttf" does
    // not shrink to an empty name.
    if (dot != std::string::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return name;
}

}  // namespace

ccFontDefinition toEngineDefinition(const FontDefinition& d) {
    ccFontDefinition e;
    e.m_fontName = d.m_fontName;
    e.m_fontSize = d.m_fontSize;
    // The cast is made only for 0 to 2. The fallback hides a bad value from the engine label,
    // which is why CCLabelTTFShader stores the raw numbers separately.
    e.m_alignment = validAlignment(d.m_alignment) ? static_cast<CCTextAlignment>(d.m_alignment)
                                                  : kCCTextAlignmentLeft;
    e.m_vertAlignment = validAlignment(d.m_vertAlignment)
                            ? static_cast<CCVerticalTextAlignment>(d.m_vertAlignment)
                            : kCCVerticalTextAlignmentTop;
    e.m_dimensions = d.m_dimensions;
    e.m_fontFillColor = d.m_fontFillColor;
    e.m_shadow.m_shadowEnabled = d.m_shadow.m_shadowEnabled;
    e.m_shadow.m_shadowOffset = d.m_shadow.m_shadowOffset;
    e.m_shadow.m_shadowBlur = d.m_shadow.m_shadowBlur;
    e.m_shadow.m_shadowOpacity = d.m_shadow.m_shadowOpacity;
    e.m_shadow.m_shadowColor = d.m_shadow.m_shadowColor;
    e.m_stroke.m_strokeEnabled = d.m_stroke.m_strokeEnabled;
    e.m_stroke.m_strokeColor = d.m_stroke.m_strokeColor;
    e.m_stroke.m_strokeSize = d.m_stroke.m_strokeSize;
    return e;
}

// Packs the vertical code in the high four bits and the horizontal one in the low four. Right (2)
// and top (0) give (1 << 4) | 2 = 0x12. Both nibbles of a valid pair are at least 1, so 0 is free
// to mean "invalid".
int imageAlignmentCode(int horizontal, int vertical) {
    if (!validAlignment(horizontal) || !validAlignment(vertical)) {
        return 0;
    }
    // The engine image's codes: 0xVH with 1 = top / left, 2 = bottom / right, 3 = centre.
    static const int kHorizontal[] = {1, 3, 2};
    static const int kVertical[] = {1, 3, 2};
    return (kVertical[vertical] << 4) | kHorizontal[horizontal];
}

// ---- CCImageForSharder -------------------------------------------------------------------------

bool CCImageForSharder::initWithStringShadowStroke(
    const char* text, int width, int height, int alignCode, const char* fontName, float fontSize,
    float r, float g, float b, bool shadow, float shadowDx, float shadowDy, float shadowBlur,
    float shadowOpacity, float shadowR, float shadowG, float shadowB, bool stroke, float strokeR,
    float strokeG, float strokeB, float strokeSize) {
    if (!text) {
        return false;
    }
    CCTextRenderRequest request;
    request.text = text;
    request.fontName = fontFamilyOf(fontName);
    request.fontSize = fontSize;
    request.dimensions = CCSizeMake(width > 0 ? static_cast<float>(width) : 0,
                                    height > 0 ? static_cast<float>(height) : 0);
    // Unpacks what imageAlignmentCode packed: 0x12 reads as 2, right, here and as 1, top, in the
    // switch below. Unknown codes fall back to left and top.
    switch (alignCode & 0x0f) {
        case 3:
            request.hAlignment = kCCTextAlignmentCenter;
            break;
        case 2:
            request.hAlignment = kCCTextAlignmentRight;
            break;
        default:
            request.hAlignment = kCCTextAlignmentLeft;
            break;
    }
    switch ((alignCode >> 4) & 0x0f) {
        case 3:
            request.vAlignment = kCCVerticalTextAlignmentCenter;
            break;
        case 2:
            request.vAlignment = kCCVerticalTextAlignmentBottom;
            break;
        default:
            request.vAlignment = kCCVerticalTextAlignmentTop;
            break;
    }
    request.fillColor = ccc3(toByte(r), toByte(g), toByte(b));
    request.shadowEnabled = shadow;
    if (shadow) {
        request.shadowOffset = CCSizeMake(shadowDx, shadowDy);
        request.shadowBlur = shadowBlur;
        request.shadowOpacity = shadowOpacity;
        request.shadowColor = ccc3(toByte(shadowR), toByte(shadowG), toByte(shadowB));
    }
    request.strokeEnabled = stroke;
    if (stroke) {
        request.strokeColor = ccc3(toByte(strokeR), toByte(strokeG), toByte(strokeB));
        request.strokeSize = strokeSize;
    }
    CCTextBitmap bitmap;
    if (!ccRenderText(request, bitmap)) {
        return false;
    }
    // The bitmap is a local that dies on return, so its pixels are copied into a separate heap
    // buffer, which is handed to adopt and not freed here.
    unsigned char* pixels = new unsigned char[bitmap.rgba.size()];
    std::memcpy(pixels, bitmap.rgba.data(), bitmap.rgba.size());
    adopt(pixels, bitmap.width, bitmap.height, true, true);
    return true;
}

// ---- CCTexture2DForSharder ---------------------------------------------------------------------

bool CCTexture2DForSharder::initWithString(const char* text, const FontDefinition& d) {
    // Tested before any drawing. The image class would quietly turn code 0 into left and top, so
    // the refusal of a bad alignment has to happen here.
    int code = imageAlignmentCode(d.m_alignment, d.m_vertAlignment);
    if (!text || code == 0) {
        return false;
    }
    const FontShadow& s = d.m_shadow;
    const FontStroke& k = d.m_stroke;
    CCImageForSharder image;
    if (!image.initWithStringShadowStroke(
            text, static_cast<int>(d.m_dimensions.width), static_cast<int>(d.m_dimensions.height),
            code, d.m_fontName.c_str(), static_cast<float>(d.m_fontSize),
            toUnit(d.m_fontFillColor.r), toUnit(d.m_fontFillColor.g), toUnit(d.m_fontFillColor.b),
            s.m_shadowEnabled, s.m_shadowOffset.width, s.m_shadowOffset.height, s.m_shadowBlur,
            s.m_shadowOpacity, toUnit(s.m_shadowColor.r), toUnit(s.m_shadowColor.g),
            toUnit(s.m_shadowColor.b), k.m_strokeEnabled, toUnit(k.m_strokeColor.r),
            toUnit(k.m_strokeColor.g), toUnit(k.m_strokeColor.b), k.m_strokeSize)) {
        return false;
    }
    return initWithImage(&image);
}

// ---- CCLabelTTFShader --------------------------------------------------------------------------

CCLabelTTFShader* CCLabelTTFShader::create(const char* text, const FontDefinition& definition) {
    // The new label is autoreleased only on success; on failure it is deleted and the caller gets
    // null. An alignment out of range is no failure here: the label is created but has no texture.
    CCLabelTTFShader* label = new CCLabelTTFShader();
    if (label->initWithStringAndFontDefinition(text, definition)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

bool CCLabelTTFShader::initWithStringAndFontDefinition(const char* text,
                                                       const FontDefinition& definition) {
    if (!CCSprite::init()) {
        return false;
    }
    setShaderProgram(
        CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    // Must be stored before setString, since the drawing it sets off reads both values in
    // updateTexture.
    m_rawAlignment = definition.m_alignment;
    m_rawVertAlignment = definition.m_vertAlignment;
    ccFontDefinition engine = toEngineDefinition(definition);
    setTextDefinition(&engine);  // takes the definition over without drawing...
    setString(text);             // ...and draws once with the text
    return true;
}

bool CCLabelTTFShader::updateTexture() {
    float scale = CC_CONTENT_SCALE_FACTOR();
    if (scale <= 0) {
        scale = 1;
    }
    // The engine label's request carries the scaled sizes; the definition below carries them
    // to the texture.
    CCTextRenderRequest request = renderRequest(scale);
    FontDefinition scaled;
    scaled.m_fontName = request.fontName;
    // The definition holds whole font sizes, so the scaled size is truncated: 15 at a scale of 1.5
    // is 22.5 and becomes 22.
    scaled.m_fontSize = static_cast<int>(request.fontSize);
    // A valid raw value only opens the way for the label's current alignment, so later changes to
    // it are respected. An invalid one is passed on as it is, which makes initWithString return
    // false.
    scaled.m_alignment =
        validAlignment(m_rawAlignment) ? static_cast<int>(m_hAlignment) : m_rawAlignment;
    scaled.m_vertAlignment =
        validAlignment(m_rawVertAlignment) ? static_cast<int>(m_vAlignment) : m_rawVertAlignment;
    scaled.m_dimensions = request.dimensions;
    scaled.m_fontFillColor = request.fillColor;
    scaled.m_shadow.m_shadowEnabled = request.shadowEnabled;
    scaled.m_shadow.m_shadowOffset = request.shadowOffset;
    scaled.m_shadow.m_shadowBlur = request.shadowBlur;
    scaled.m_shadow.m_shadowOpacity = request.shadowOpacity;
    scaled.m_shadow.m_shadowColor = request.shadowColor;
    scaled.m_stroke.m_strokeEnabled = request.strokeEnabled;
    scaled.m_stroke.m_strokeColor = request.strokeColor;
    scaled.m_stroke.m_strokeSize = request.strokeSize;

    CCTexture2DForSharder* texture = new CCTexture2DForSharder();
    if (!texture->initWithString(m_string.c_str(), scaled)) {
        texture->release();
        // Clearing both the texture and the rectangle keeps the previous text from staying on
        // screen. The update still counts as done, so the result is true here too.
        setTexture(nullptr);
        setTextureRect(CCRectZero);
        return true;
    }
    setTexture(texture);
    // The sprite holds its own reference after setTexture, so the one from new is given up.
    texture->release();
    CCRect rect = CCRectZero;
    rect.size = texture->getContentSize();
    setTextureRect(rect);
    return true;
}
