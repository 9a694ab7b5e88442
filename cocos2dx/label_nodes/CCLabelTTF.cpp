/*
 * Keeps a text with its font and style and draws it into a texture that is shown as an ordinary
 * sprite. The setters store their values and call updateTexture, which copies the state into a
 * request scaled to pixels, has ccRenderText draw it, and swaps in a new texture and texture rect.
 * A redraw is a full render plus a texture upload, so the setters for font, size, dimensions and
 * alignment skip equal values, and the shadow, stroke and fill methods let the caller postpone it.
 * setTextDefinition just stores; its style appears at the next redraw.
 */
#include "CCLabelTTF.h"

#include <cmath>

#include "CCScreenMetrics.h"
#include "CCShaderCache.h"
#include "CCTexture2D.h"

NS_CC_BEGIN

CCLabelTTF::CCLabelTTF()
    : m_hAlignment(kCCTextAlignmentCenter),
      m_vAlignment(kCCVerticalTextAlignmentTop),
      m_fFontSize(0.0f),
      m_shadowEnabled(false),
      m_shadowOpacity(0),
      m_shadowBlur(0),
      m_shadowColor(ccBLACK),
      m_strokeEnabled(false),
      m_strokeColor(ccBLACK),
      m_strokeSize(0),
      m_textFillColor(ccWHITE) {}

CCLabelTTF::~CCLabelTTF() {}

const char* CCLabelTTF::description() {
    return "<CCLabelTTF>";
}

CCLabelTTF* CCLabelTTF::create() {
    CCLabelTTF* label = new CCLabelTTF();
    if (label->init()) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

CCLabelTTF* CCLabelTTF::create(const char* string, const char* fontName, float fontSize) {
    // Text made this way is centred, while the initWithString overload with the same three
    // arguments aligns it left.
    return CCLabelTTF::create(string, fontName, fontSize, CCSizeZero, kCCTextAlignmentCenter,
                              kCCVerticalTextAlignmentTop);
}

CCLabelTTF* CCLabelTTF::create(const char* string, const char* fontName, float fontSize,
                               const CCSize& dimensions, CCTextAlignment hAlignment) {
    return CCLabelTTF::create(string, fontName, fontSize, dimensions, hAlignment,
                              kCCVerticalTextAlignmentTop);
}

CCLabelTTF* CCLabelTTF::create(const char* string, const char* fontName, float fontSize,
                               const CCSize& dimensions, CCTextAlignment hAlignment,
                               CCVerticalTextAlignment vAlignment) {
    CCLabelTTF* label = new CCLabelTTF();
    // On success the label belongs to the autorelease pool, so a caller that wants to keep it must
    // retain it or add it to a parent.
    if (label->initWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

CCLabelTTF* CCLabelTTF::createWithFontDefinition(const char* string,
                                                 ccFontDefinition& textDefinition) {
    CCLabelTTF* label = new CCLabelTTF();
    if (label->initWithStringAndTextDefinition(string, textDefinition)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

bool CCLabelTTF::init() {
    // Text set later is drawn with these defaults, aligned left, unless the font or alignment is
    // changed first.
    return initWithString("", "Helvetica", 12);
}

bool CCLabelTTF::initWithString(const char* string, const char* fontName, float fontSize) {
    return initWithString(string, fontName, fontSize, CCSizeZero, kCCTextAlignmentLeft,
                          kCCVerticalTextAlignmentTop);
}

bool CCLabelTTF::initWithString(const char* string, const char* fontName, float fontSize,
                                const CCSize& dimensions, CCTextAlignment hAlignment) {
    return initWithString(string, fontName, fontSize, dimensions, hAlignment,
                          kCCVerticalTextAlignmentTop);
}

bool CCLabelTTF::initWithString(const char* string, const char* fontName, float fontSize,
                                const CCSize& dimensions, CCTextAlignment hAlignment,
                                CCVerticalTextAlignment vAlignment) {
    if (!CCSprite::init()) {
        return false;
    }
    setShaderProgram(
        CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    m_tDimensions = CCSizeMake(dimensions.width, dimensions.height);
    m_hAlignment = hAlignment;
    m_vAlignment = vAlignment;
    m_pFontName = fontName ? fontName : "";
    m_fFontSize = fontSize;
    // Draws once, now that font, size and layout are stored. The outcome of the drawing is not
    // checked: a text that cannot be drawn still gives a valid label, which shows nothing until a
    // later redraw succeeds.
    setString(string);
    return true;
}

bool CCLabelTTF::initWithStringAndTextDefinition(const char* string,
                                                 ccFontDefinition& textDefinition) {
    if (!CCSprite::init()) {
        return false;
    }
    setShaderProgram(
        CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    setTextDefinition(&textDefinition);  // takes the definition over without drawing...
    setString(string);                   // ...and draws once with the text
    return true;
}

// Copies the values, so the caller keeps ownership of the definition; null is ignored. On a label
// already showing text, the old picture stays until a redraw, and a setter given a value equal to
// the one just stored does not cause one. Calling setString does.
void CCLabelTTF::setTextDefinition(ccFontDefinition* def) {
    if (!def) {
        return;
    }
    m_tDimensions = CCSizeMake(def->m_dimensions.width, def->m_dimensions.height);
    m_hAlignment = def->m_alignment;
    m_vAlignment = def->m_vertAlignment;
    m_pFontName = def->m_fontName;
    m_fFontSize = static_cast<float>(def->m_fontSize);
    m_shadowEnabled = def->m_shadow.m_shadowEnabled;
    // The values of a disabled shadow are not copied, so the label keeps its earlier ones; the
    // stroke below follows the same rule.
    if (m_shadowEnabled) {
        m_shadowOffset = def->m_shadow.m_shadowOffset;
        m_shadowBlur = def->m_shadow.m_shadowBlur;
        m_shadowOpacity = def->m_shadow.m_shadowOpacity;
        m_shadowColor = def->m_shadow.m_shadowColor;
    }
    m_strokeEnabled = def->m_stroke.m_strokeEnabled;
    if (m_strokeEnabled) {
        m_strokeColor = def->m_stroke.m_strokeColor;
        m_strokeSize = def->m_stroke.m_strokeSize;
    }
    m_textFillColor = def->m_fontFillColor;
}

// Fills m_definition anew and returns its address, so the pointer lives as long as the label and
// the next call overwrites its contents. Editing the result changes nothing on the label until it
// is passed to setTextDefinition and the text is redrawn.
ccFontDefinition* CCLabelTTF::getTextDefinition() {
    m_definition = ccFontDefinition();
    m_definition.m_fontName = m_pFontName;
    // The fraction is dropped, so a label of size 12.5 reports 12, and passing the definition back
    // sets 12.
    m_definition.m_fontSize = static_cast<int>(m_fFontSize);
    m_definition.m_alignment = m_hAlignment;
    m_definition.m_vertAlignment = m_vAlignment;
    m_definition.m_dimensions = m_tDimensions;
    m_definition.m_fontFillColor = m_textFillColor;
    m_definition.m_shadow.m_shadowEnabled = m_shadowEnabled;
    m_definition.m_shadow.m_shadowOffset = m_shadowOffset;
    m_definition.m_shadow.m_shadowBlur = m_shadowBlur;
    m_definition.m_shadow.m_shadowOpacity = m_shadowOpacity;
    m_definition.m_shadow.m_shadowColor = m_shadowColor;
    m_definition.m_stroke.m_strokeEnabled = m_strokeEnabled;
    m_definition.m_stroke.m_strokeColor = m_strokeColor;
    m_definition.m_stroke.m_strokeSize = m_strokeSize;
    return &m_definition;
}

// Redraws even when the text is unchanged. Both initialisers depend on this, since they store the
// style without drawing and may pass an empty string, which equals the initial text.
void CCLabelTTF::setString(const char* string) {
    m_string = string ? string : "";
    updateTexture();
}

const char* CCLabelTTF::getString(void) {
    return m_string.c_str();
}

CCTextAlignment CCLabelTTF::getHorizontalAlignment() {
    return m_hAlignment;
}

void CCLabelTTF::setHorizontalAlignment(CCTextAlignment alignment) {
    if (alignment != m_hAlignment) {
        m_hAlignment = alignment;
        updateTexture();
    }
}

CCVerticalTextAlignment CCLabelTTF::getVerticalAlignment() {
    return m_vAlignment;
}

void CCLabelTTF::setVerticalAlignment(CCVerticalTextAlignment verticalAlignment) {
    if (verticalAlignment != m_vAlignment) {
        m_vAlignment = verticalAlignment;
        updateTexture();
    }
}

CCSize CCLabelTTF::getDimensions() {
    return m_tDimensions;
}

void CCLabelTTF::setDimensions(const CCSize& dim) {
    // Both sizes are in points; the conversion to pixels waits until renderRequest.
    if (dim.width != m_tDimensions.width || dim.height != m_tDimensions.height) {
        m_tDimensions = dim;
        updateTexture();
    }
}

float CCLabelTTF::getFontSize() {
    return m_fFontSize;
}

void CCLabelTTF::setFontSize(float fontSize) {
    if (m_fFontSize != fontSize) {
        m_fFontSize = fontSize;
        updateTexture();
    }
}

const char* CCLabelTTF::getFontName() {
    return m_pFontName.c_str();
}

void CCLabelTTF::setFontName(const char* fontName) {
    // Null becomes an empty name first, so it is compared and stored like any other name.
    std::string name = fontName ? fontName : "";
    if (name != m_pFontName) {
        m_pFontName = name;
        updateTexture();
    }
}

// Redraws even if the values are the same. The colour is not a parameter: it is black or whatever
// the last definition with an enabled shadow set. Passing false groups changes: enableShadow with
// false followed by enableStroke with true draws once, with both effects.
void CCLabelTTF::enableShadow(const CCSize& shadowOffset, float shadowOpacity, float shadowBlur,
                              bool mustUpdateTexture) {
    m_shadowEnabled = true;
    m_shadowOffset = shadowOffset;
    m_shadowOpacity = shadowOpacity;
    m_shadowBlur = shadowBlur;
    if (mustUpdateTexture) {
        updateTexture();
    }
}

void CCLabelTTF::disableShadow(bool mustUpdateTexture) {
    // Only the flag is cleared; the shadow colour stays stored and is used again by the next
    // enableShadow.
    if (m_shadowEnabled) {
        m_shadowEnabled = false;
        if (mustUpdateTexture) {
            updateTexture();
        }
    }
}

void CCLabelTTF::enableStroke(const ccColor3B& strokeColor, float strokeSize,
                              bool mustUpdateTexture) {
    m_strokeEnabled = true;
    m_strokeColor = strokeColor;
    m_strokeSize = strokeSize;
    if (mustUpdateTexture) {
        updateTexture();
    }
}

void CCLabelTTF::disableStroke(bool mustUpdateTexture) {
    // The test looks at the stored flag, not at the picture. After a call with false, a second
    // call with true does nothing, so the redraw has to come from another change.
    if (m_strokeEnabled) {
        m_strokeEnabled = false;
        if (mustUpdateTexture) {
            updateTexture();
        }
    }
}

void CCLabelTTF::setFontFillColor(const ccColor3B& tintColor, bool mustUpdateTexture) {
    // This colour is drawn into the texture, whereas the sprite's setColor tints the finished
    // texture on screen, so the two multiply. The fill should stay white where setColor alone is
    // to decide the colour.
    if (!ccc3BEqual(m_textFillColor, tintColor)) {
        m_textFillColor = tintColor;
        if (mustUpdateTexture) {
            updateTexture();
        }
    }
}

// Lengths are scaled from points to pixels, while opacity and colours are copied as they are: at
// scale 2, font size 12 with stroke size 1.5 asks for 24 and 3. A new length added to the request
// needs the same factor, or it will look smaller on denser screens.
CCTextRenderRequest CCLabelTTF::renderRequest(float scale) const {
    CCTextRenderRequest request;
    request.text = m_string;
    request.fontName = m_pFontName;
    request.fontSize = m_fFontSize * scale;
    request.dimensions = CCSizeMake(m_tDimensions.width * scale, m_tDimensions.height * scale);
    request.hAlignment = m_hAlignment;
    request.vAlignment = m_vAlignment;
    request.fillColor = m_textFillColor;
    // Shadow and stroke values are passed along even when disabled and may be left over from
    // earlier use, so the flags decide whether they count.
    request.shadowEnabled = m_shadowEnabled;
    request.shadowOffset = CCSizeMake(m_shadowOffset.width * scale, m_shadowOffset.height * scale);
    request.shadowBlur = m_shadowBlur * scale;
    request.shadowOpacity = m_shadowOpacity;
    request.shadowColor = m_shadowColor;
    request.strokeEnabled = m_strokeEnabled;
    request.strokeColor = m_strokeColor;
    request.strokeSize = m_strokeSize * scale;
    return request;
}

bool CCLabelTTF::updateTexture() {
    float scale = CC_CONTENT_SCALE_FACTOR();
    // A factor of zero would reduce the font size and dimensions in the request to zero, so one
    // pixel per point is used instead.
    if (scale <= 0) {
        scale = 1;
    }
    CCTextBitmap bitmap;
    // On failure the old picture is dropped, so outdated text does not stay visible. The text and
    // style remain stored, and the next redraw tries again.
    if (!ccRenderText(renderRequest(scale), bitmap)) {
        setTexture(nullptr);
        setTextureRect(CCRectZero);
        return false;
    }
    // The bitmap stays premultiplied, like decoded PNG sprites: where the label sits off the
    // pixel grid (a press zoom, an odd size centred), filtering then mixes in transparent
    // texels without darkening the edges of the glyphs.
    CCTexture2D* texture = new CCTexture2D();
    // The bitmap's size is passed both as the pixel size and as the content size, so the whole
    // bitmap counts as picture, without padding.
    bool ok = texture->initWithData(
        bitmap.rgba.data(), kCCTexture2DPixelFormat_RGBA8888,
        static_cast<unsigned int>(bitmap.width), static_cast<unsigned int>(bitmap.height),
        CCSizeMake(static_cast<float>(bitmap.width), static_cast<float>(bitmap.height)));
    if (!ok) {
        // The sprite has not received this texture yet, so the release frees it.
        texture->release();
        setTexture(nullptr);
        setTextureRect(CCRectZero);
        return false;
    }
    // Has to be set before setTexture, because CCSprite chooses its blend function from this flag
    // when it takes the texture.
    texture->setHasPremultipliedAlpha(true);
    setTexture(texture);
    // Gives up the reference from new; the sprite has retained the texture, which is why it can
    // still be read below.
    texture->release();
    CCRect rect = CCRectZero;
    // getContentSize converts back to points: at scale 2, a bitmap of 200 x 40 pixels gives a rect
    // of 100 x 20. The rect must be set after each redraw, since new text usually changes the
    // size.
    rect.size = texture->getContentSize();
    setTextureRect(rect);
    return true;
}

NS_CC_END
