/*
 * Draws a string from a texture laid out as a grid of equal cells, one cell per byte. setString
 * rebuilds the quads and the content size, while draw fills in the current colour and sends the
 * stored vertices as triangles. Cell sizes are given in pixels and divided by the content scale
 * for positions, but used undivided for texture coordinates. The label holds its own reference to
 * the texture from initWithString until it is destroyed.
 */
#include "CCLabelAtlas.h"

#include <cstddef>

#include "CCGLProgram.h"
#include "CCScreenMetrics.h"
#include "CCShaderCache.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "ccDrawVertices.h"
#include "ccGLStateCache.h"

NS_CC_BEGIN

CCLabelAtlas::CCLabelAtlas()
    : m_pTexture(nullptr), m_uItemWidth(0), m_uItemHeight(0), m_uMapStartChar(0) {
    m_tBlendFunc.src = GL_ONE;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
}

CCLabelAtlas::~CCLabelAtlas() {
    CC_SAFE_RELEASE(m_pTexture);
}

CCLabelAtlas* CCLabelAtlas::create(const char* string, const char* charMapFile,
                                   unsigned int itemWidth, unsigned int itemHeight,
                                   unsigned int startCharMap) {
    CCTexture2D* texture =
        charMapFile ? CCTextureCache::sharedTextureCache()->addImage(charMapFile) : nullptr;
    if (!texture) {
        CCLog("CCLabelAtlas: cannot load the character map %s", charMapFile ? charMapFile : "");
        return nullptr;
    }
    return createWithTexture(string, texture, itemWidth, itemHeight, startCharMap);
}

CCLabelAtlas* CCLabelAtlas::createWithTexture(const char* string, CCTexture2D* texture,
                                              unsigned int itemWidth, unsigned int itemHeight,
                                              unsigned int startCharMap) {
    CCLabelAtlas* p = new CCLabelAtlas();
    if (p->initWithString(string, texture, itemWidth, itemHeight, startCharMap)) {
        p->autorelease();
        return p;
    }
    // The object is not yet autoreleased at this point, so it is deleted directly.
    delete p;
    return nullptr;
}

bool CCLabelAtlas::initWithString(const char* string, CCTexture2D* texture, unsigned int itemWidth,
                                  unsigned int itemHeight, unsigned int startCharMap) {
    if (!texture || itemWidth == 0 || itemHeight == 0 || !CCNodeRGBA::init())
        return false;
    // Retaining before releasing keeps the texture alive when the same one is set again.
    texture->retain();
    CC_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;
    m_uItemWidth = itemWidth;
    m_uItemHeight = itemHeight;
    m_uMapStartChar = startCharMap;
    if (texture->hasPremultipliedAlpha()) {
        m_tBlendFunc.src = GL_ONE;
    } else {
        m_tBlendFunc.src = GL_SRC_ALPHA;
    }
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    setShaderProgram(
        CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    // Comes last, because building the quads needs the texture, the cell size and the start
    // character.
    setString(string ? string : "");
    return true;
}

void CCLabelAtlas::setString(const char* label) {
    m_sString = label ? label : "";
    updateAtlasValues();
    float scale = CCScreenMetrics::contentScaleFactor();
    // Three characters of 16 by 32 pixel cells at a scale of 2 give 24 by 16 points. Bytes without
    // a cell count towards the width too.
    setContentSize(CCSizeMake(m_sString.size() * m_uItemWidth / scale, m_uItemHeight / scale));
}

const char* CCLabelAtlas::getString(void) {
    return m_sString.c_str();
}

void CCLabelAtlas::updateAtlasValues() {
    m_vertices.clear();
    if (!m_pTexture)
        return;
    const float scale = CCScreenMetrics::contentScaleFactor();
    const float texW = (float)m_pTexture->getPixelsWide();
    const float texH = (float)m_pTexture->getPixelsHigh();
    const unsigned int columns = (unsigned int)(texW / m_uItemWidth);
    const unsigned int rows = (unsigned int)(texH / m_uItemHeight);
    const float w = m_uItemWidth / scale, h = m_uItemHeight / scale;
    for (size_t i = 0; i < m_sString.size(); ++i) {
        // The cast keeps bytes above 127 positive. Each byte of a multi-byte character takes a
        // place of its own.
        unsigned int c = (unsigned char)m_sString[i];
        // Testing columns here also prevents a division by zero below, when the texture is
        // narrower than one cell.
        if (c < m_uMapStartChar || columns == 0)
            continue;
        // With a start character of 48 and 8 columns, 'A' (65) is cell 17, which is row 2, column
        // 1.
        unsigned int cell = c - m_uMapStartChar;
        unsigned int row = cell / columns, col = cell % columns;
        if (row >= rows)
            continue;  // beyond the map: a blank
        float left = col * m_uItemWidth / texW, right = (col + 1) * m_uItemWidth / texW;
        // Texture rows run from the image's top.
        float top = row * m_uItemHeight / texH, bottom = (row + 1) * m_uItemHeight / texH;
        // The position follows the index in the string, so a skipped character leaves a gap one
        // cell wide.
        float x0 = i * w, x1 = x0 + w;
        const ccV2F_C4B_T2F bl = {{x0, 0}, {255, 255, 255, 255}, {left, bottom}};
        const ccV2F_C4B_T2F br = {{x1, 0}, {255, 255, 255, 255}, {right, bottom}};
        const ccV2F_C4B_T2F tl = {{x0, h}, {255, 255, 255, 255}, {left, top}};
        const ccV2F_C4B_T2F tr = {{x1, h}, {255, 255, 255, 255}, {right, top}};
        // Two triangles that share the edge from br to tl, six vertices for each cell.
        for (const ccV2F_C4B_T2F* v : {&bl, &br, &tl, &br, &tr, &tl})
            m_vertices.push_back(*v);
    }
}

void CCLabelAtlas::draw() {
    if (m_vertices.empty() || !m_pTexture)
        return;
    // The colour and opacity apply to every cell (premultiplied when the texture is).
    GLubyte a = _displayedOpacity;
    ccColor4B color = {_displayedColor.r, _displayedColor.g, _displayedColor.b, a};
    // Premultiplied texels need a colour scaled by the opacity as well: red 200 at opacity 128
    // becomes 100.
    if (m_pTexture->hasPremultipliedAlpha()) {
        color.r = (GLubyte)(color.r * a / 255);
        color.g = (GLubyte)(color.g * a / 255);
        color.b = (GLubyte)(color.b * a / 255);
    }
    // The colours are written at each draw, so a change of colour or opacity needs no rebuilding
    // of the quads.
    for (ccV2F_C4B_T2F& v : m_vertices)
        v.colors = color;
    CC_NODE_DRAW_SETUP();
    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    ccGLBindTexture2D(m_pTexture->getName());
    ccDrawV2F_C4B_T2F(GL_TRIANGLES, m_vertices.data(), (GLsizei)m_vertices.size());
}

NS_CC_END
