/*
 * Colours the four corners of the layer's rectangle so that interpolation between them shows a
 * gradient. The start colour lives in the inherited colour fields; the end colour, the two
 * opacities and the direction are fields of this class. A change to any of them leads to
 * updateColor, which projects the corners on the direction and mixes the two colours by the
 * result.
 */
#include "CCLayerGradient.h"

#include <algorithm>
#include <cmath>

NS_CC_BEGIN

CCLayerGradient::CCLayerGradient()
    : m_endColor(ccc3(0, 0, 0)),
      m_cStartOpacity(255),
      m_cEndOpacity(255),
      m_AlongVector(0, -1),
      m_bCompressedInterpolation(true) {}

CCLayerGradient* CCLayerGradient::create() {
    CCLayerGradient* l = new CCLayerGradient();
    if (l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

CCLayerGradient* CCLayerGradient::create(const ccColor4B& start, const ccColor4B& end) {
    return create(start, end, CCPoint(0, -1));
}

CCLayerGradient* CCLayerGradient::create(const ccColor4B& start, const ccColor4B& end,
                                         const CCPoint& v) {
    CCLayerGradient* l = new CCLayerGradient();
    if (l->initWithColor(start, end, v)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool CCLayerGradient::init() {
    return initWithColor(ccc4(0, 0, 0, 255), ccc4(0, 0, 0, 255));
}

bool CCLayerGradient::initWithColor(const ccColor4B& start, const ccColor4B& end) {
    return initWithColor(start, end, CCPoint(0, -1));
}

bool CCLayerGradient::initWithColor(const ccColor4B& start, const ccColor4B& end,
                                    const CCPoint& v) {
    // These fields come first because the base initWithColor at the end calls this class's
    // updateColor, which reads them.
    m_endColor = ccc3(end.r, end.g, end.b);
    m_cStartOpacity = start.a;
    m_cEndOpacity = end.a;
    if (v.x != 0 || v.y != 0)
        m_AlongVector = v;
    m_bCompressedInterpolation = true;
    // The layer's own opacity stays full: the two opacities above carry the gradient's.
    return CCLayerColor::initWithColor(ccc4(start.r, start.g, start.b, 255));
}

void CCLayerGradient::updateColor() {
    // Gives the corners a plain fill, which stays if the length below comes out as zero.
    CCLayerColor::updateColor();
    float h = sqrtf(m_AlongVector.x * m_AlongVector.x + m_AlongVector.y * m_AlongVector.y);
    if (h == 0)
        return;
    // Half the diagonal of the square from -1 to 1, on which the corners are placed for the
    // projection.
    const float c = sqrtf(2.0f);
    float ux = m_AlongVector.x / h;
    float uy = m_AlongVector.y / h;
    if (m_bCompressedInterpolation) {
        // Stretch the unit vector so that its projection reaches the corners.
        float k = c / (fabsf(ux) + fabsf(uy));
        // For the default (0, -1) the factor is 1.414, giving shares of 1 at the top and 0 at the
        // bottom; without it they would be 0.854 and 0.146. For (1, -1) it is 1, as a diagonal
        // already reaches the corners.
        ux *= k;
        uy *= k;
    }
    // Both gradient opacities are scaled by the shown opacity, so fading the layer fades the whole
    // gradient: 200 at a shown opacity of 128 gives 200 * 0.502 / 255 = 0.394.
    float opacity = _displayedOpacity / 255.0f;
    ccColor4F s = {_displayedColor.r / 255.0f, _displayedColor.g / 255.0f,
                   _displayedColor.b / 255.0f, m_cStartOpacity * opacity / 255.0f};
    ccColor4F e = {m_endColor.r / 255.0f, m_endColor.g / 255.0f, m_endColor.b / 255.0f,
                   m_cEndOpacity * opacity / 255.0f};
    // Corners in the order of the square's vertices: bottom left, bottom right, top left, top
    // right. Each gets the share of the start colour its position along the vector gives.
    const float share[4] = {(c + ux + uy) / (2 * c), (c - ux + uy) / (2 * c),
                            (c + ux - uy) / (2 * c), (c - ux - uy) / (2 * c)};
    for (int i = 0; i < 4; ++i) {
        // Rounding can push a share slightly past 0 or 1; a share of 1 gives the start colour, 0
        // the end colour.
        float f = std::min(1.0f, std::max(0.0f, share[i]));
        m_pSquareColors[i].r = e.r + (s.r - e.r) * f;
        m_pSquareColors[i].g = e.g + (s.g - e.g) * f;
        m_pSquareColors[i].b = e.b + (s.b - e.b) * f;
        m_pSquareColors[i].a = e.a + (s.a - e.a) * f;
    }
}

void CCLayerGradient::setStartColor(const ccColor3B& color) {
    setColor(color);
}

ccColor3B CCLayerGradient::getStartColor() {
    return _realColor;
}

void CCLayerGradient::setEndColor(const ccColor3B& color) {
    m_endColor = color;
    updateColor();
}

ccColor3B CCLayerGradient::getEndColor() {
    return m_endColor;
}

void CCLayerGradient::setStartOpacity(GLubyte opacity) {
    m_cStartOpacity = opacity;
    updateColor();
}

GLubyte CCLayerGradient::getStartOpacity() {
    return m_cStartOpacity;
}

void CCLayerGradient::setEndOpacity(GLubyte opacity) {
    m_cEndOpacity = opacity;
    updateColor();
}

GLubyte CCLayerGradient::getEndOpacity() {
    return m_cEndOpacity;
}

void CCLayerGradient::setVector(const CCPoint& v) {
    if (v.x == 0 && v.y == 0)
        return;
    m_AlongVector = v;
    updateColor();
}

CCPoint CCLayerGradient::getVector() {
    return m_AlongVector;
}

void CCLayerGradient::setCompressedInterpolation(bool compress) {
    m_bCompressedInterpolation = compress;
    updateColor();
}

bool CCLayerGradient::isCompressedInterpolation() {
    return m_bCompressedInterpolation;
}

NS_CC_END
