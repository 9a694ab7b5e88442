/*
 * Draws a sprite partly, as a radial sweep or a bar. Setters that affect the geometry mark it
 * dirty, and shape() rebuilds the outline on the next request, in unit-square coordinates. draw()
 * then maps those points through the sprite's current quad to get positions and texture
 * coordinates, and submits them with the sprite's texture and blend function. The outline's point
 * order and the primitive chosen in draw() both depend on the type, so they have to change
 * together.
 */
#include "CCProgressTimer.h"

#include <cmath>
#include <cstddef>

#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "ccDrawVertices.h"
#include "ccGLStateCache.h"

NS_CC_BEGIN

namespace {

const float kTwoPi = 6.28318530718f;

// The clockwise angle of v from straight up, in [0, 2 pi).
float clockwiseFromUp(float x, float y) {
    // Passing x first measures the angle from the y axis: (1, 0) gives pi/2, and (-1, 0) gives
    // -pi/2, which is wrapped to 3 pi/2.
    float a = atan2f(x, y);
    return a < 0 ? a + kTwoPi : a;
}

}  // namespace

CCProgressTimer::CCProgressTimer()
    : m_eType(kCCProgressTimerTypeRadial),
      m_fPercentage(0),
      m_pSprite(nullptr),
      m_tMidpoint(0.5f, 0.5f),
      m_tBarChangeRate(1, 1),
      m_bReverseDirection(false),
      m_bDirty(true) {}

CCProgressTimer::~CCProgressTimer() {
    CC_SAFE_RELEASE(m_pSprite);
}

CCProgressTimer* CCProgressTimer::create(CCSprite* sp) {
    CCProgressTimer* p = new CCProgressTimer();
    if (p->initWithSprite(sp)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

bool CCProgressTimer::initWithSprite(CCSprite* pSprite) {
    if (!pSprite || !CCNodeRGBA::init())
        return false;
    m_fPercentage = 0;
    m_tMidpoint = ccp(0.5f, 0.5f);
    m_tBarChangeRate = ccp(1, 1);
    m_eType = kCCProgressTimerTypeRadial;
    m_bReverseDirection = false;
    setAnchorPoint(ccp(0.5f, 0.5f));
    setSprite(pSprite);
    setShaderProgram(
        CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

void CCProgressTimer::setSprite(CCSprite* pSprite) {
    if (!pSprite || pSprite == m_pSprite)
        return;
    // The new sprite is retained before the old one is released, in case releasing the old one
    // would drop the last other reference to it.
    pSprite->retain();
    CC_SAFE_RELEASE(m_pSprite);
    m_pSprite = pSprite;
    setContentSize(m_pSprite->getContentSize());
    m_bDirty = true;
}

void CCProgressTimer::setType(CCProgressTimerType type) {
    if (type != kCCProgressTimerTypeRadial && type != kCCProgressTimerTypeBar)
        return;
    m_eType = type;
    m_bDirty = true;
}

void CCProgressTimer::setPercentage(float fPercentage) {
    // NaN fails both clamp comparisons and differs from every number, so without this test it
    // would be stored and reach the geometry.
    if (std::isnan(fPercentage))
        return;
    float p = fPercentage < 0 ? 0 : (fPercentage > 100 ? 100 : fPercentage);
    if (p != m_fPercentage) {
        m_fPercentage = p;
        m_bDirty = true;
    }
}

void CCProgressTimer::setReverseProgress(bool reverse) {
    if (reverse != m_bReverseDirection) {
        m_bReverseDirection = reverse;
        m_bDirty = true;
    }
}

void CCProgressTimer::setMidpoint(const CCPoint& point) {
    m_tMidpoint = ccp(clamp01(point.x), clamp01(point.y));
    m_bDirty = true;
}

CCPoint CCProgressTimer::getMidpoint() {
    return m_tMidpoint;
}

void CCProgressTimer::setAnchorPoint(const CCPoint& anchorPoint) {
    CCNodeRGBA::setAnchorPoint(anchorPoint);
}

// Colour and opacity are the sprite's: the timer shows the sprite.
void CCProgressTimer::setColor(const ccColor3B& color) {
    // The node's own copy is kept in step with the sprite's, although getColor reads the sprite
    // whenever there is one.
    CCNodeRGBA::setColor(color);
    if (m_pSprite)
        m_pSprite->setColor(color);
}

const ccColor3B& CCProgressTimer::getColor() {
    return m_pSprite ? m_pSprite->getColor() : CCNodeRGBA::getColor();
}

void CCProgressTimer::setOpacity(GLubyte opacity) {
    CCNodeRGBA::setOpacity(opacity);
    if (m_pSprite)
        m_pSprite->setOpacity(opacity);
}

GLubyte CCProgressTimer::getOpacity() {
    return m_pSprite ? m_pSprite->getOpacity() : CCNodeRGBA::getOpacity();
}

void CCProgressTimer::updateDisplayedColor(const ccColor3B& parentColor) {
    CCNodeRGBA::updateDisplayedColor(parentColor);
    if (m_pSprite)
        m_pSprite->updateDisplayedColor(parentColor);
}

void CCProgressTimer::updateDisplayedOpacity(GLubyte parentOpacity) {
    CCNodeRGBA::updateDisplayedOpacity(parentOpacity);
    if (m_pSprite)
        m_pSprite->updateDisplayedOpacity(parentOpacity);
}

const std::vector<CCPoint>& CCProgressTimer::shape() {
    // The returned reference is to m_shape itself, so its contents change with the next rebuild.
    if (m_bDirty)
        updateShape();
    return m_shape;
}

void CCProgressTimer::updateShape() {
    m_bDirty = false;
    m_shape.clear();
    float alpha = m_fPercentage / 100.0f;
    // At zero the outline stays empty, and draw() stops at its check for fewer than three points.
    if (alpha <= 0)
        return;
    if (m_eType == kCCProgressTimerTypeRadial)
        updateRadial(alpha);
    else
        updateBar(alpha);
}

// Builds a triangle fan: the midpoint, the point straight above it on the top edge, the corners
// already passed, then the hand's end. With a centred midpoint and alpha 0.25 the sweep is pi/2:
// corner (1, 1) at pi/4 is kept, (1, 0) at 3 pi/4 is not, and the hand ends at (1, 0.5).
void CCProgressTimer::updateRadial(float alpha) {
    // Reversed, the hand turns counter-clockwise: the same sweep with x mirrored about the
    // midpoint.
    const float dir = m_bReverseDirection ? -1.0f : 1.0f;
    const CCPoint m = m_tMidpoint;
    const float sweep = alpha * kTwoPi;
    m_shape.push_back(m);
    m_shape.push_back(ccp(m.x, 1));
    // The corners in the order the hand meets them.
    const CCPoint cw[4] = {ccp(1, 1), ccp(1, 0), ccp(0, 0), ccp(0, 1)};
    for (int i = 0; i < 4; ++i) {
        // Reading the list backwards gives the counter-clockwise order, so the mirrored angles
        // still rise and the fan does not fold over itself.
        const CCPoint& c = m_bReverseDirection ? cw[3 - i] : cw[i];
        float a = clockwiseFromUp(dir * (c.x - m.x), c.y - m.y);
        // An angle of 0 belongs to a corner straight above the midpoint or on it. The starting
        // point already covers that direction, so the corner is left out.
        if (a > 0 && a < sweep)
            m_shape.push_back(c);
    }
    // A full turn closes on the exact starting point, without relying on the rounded sine and
    // cosine of 2 pi.
    if (alpha >= 1) {
        m_shape.push_back(ccp(m.x, 1));
        return;
    }
    // Where the hand meets the edge of the square.
    float dx = dir * sinf(sweep), dy = cosf(sweep);
    // tx and ty are the distances along the hand to the vertical and horizontal edge it points at;
    // the smaller is the edge met first. A hand almost parallel to an edge gets infinity, which
    // avoids dividing by nearly zero and lets the other distance win.
    float tx = dx > 1e-6f ? (1 - m.x) / dx : (dx < -1e-6f ? -m.x / dx : INFINITY);
    float ty = dy > 1e-6f ? (1 - m.y) / dy : (dy < -1e-6f ? -m.y / dy : INFINITY);
    float t = std::min(tx, ty);
    if (std::isinf(t))
        t = 0;
    m_shape.push_back(ccp(clamp01(m.x + t * dx), clamp01(m.y + t * dy)));
}

// Works out a rectangle per axis. With rate (1, 0), midpoint (0.5, 0.5) and alpha 0.4, x runs from
// 0.3 to 0.7 and y from 0 to 1. With the midpoint's x at 0, x first runs from -0.2 to 0.2 and is
// then shifted to 0 to 0.4.
void CCProgressTimer::updateBar(float alpha) {
    CCPoint mid = m_tMidpoint;
    if (m_bReverseDirection) {
        // Grow from the other side along the axes that change.
        if (m_tBarChangeRate.x > 0)
            mid.x = 1 - mid.x;
        if (m_tBarChangeRate.y > 0)
            mid.y = 1 - mid.y;
    }
    // Along an axis of rate r the bar is 1 - r + r * alpha wide, centred on the midpoint and
    // pushed back inside the sprite where it would leave it.
    CCPoint half = ccp((1 - m_tBarChangeRate.x + alpha * m_tBarChangeRate.x) / 2,
                       (1 - m_tBarChangeRate.y + alpha * m_tBarChangeRate.y) / 2);
    CCPoint lo = ccpSub(mid, half), hi = ccpAdd(mid, half);
    // Shifting both ends keeps the width, where clamping one end would shrink the bar. The width
    // is at most 1, so a shifted bar still fits.
    if (lo.x < 0) {
        hi.x -= lo.x;
        lo.x = 0;
    }
    if (hi.x > 1) {
        lo.x -= hi.x - 1;
        hi.x = 1;
    }
    if (lo.y < 0) {
        hi.y -= lo.y;
        lo.y = 0;
    }
    if (hi.y > 1) {
        lo.y -= hi.y - 1;
        hi.y = 1;
    }
    // Bottom left, bottom right, top left, top right: the zigzag order a triangle strip needs to
    // fill the rectangle.
    m_shape.push_back(ccp(lo.x, lo.y));
    m_shape.push_back(ccp(hi.x, lo.y));
    m_shape.push_back(ccp(lo.x, hi.y));
    m_shape.push_back(ccp(hi.x, hi.y));
}

void CCProgressTimer::draw() {
    if (!m_pSprite)
        return;
    const std::vector<CCPoint>& s = shape();
    if (s.size() < 3)
        return;
    // A point of the unit square, mapped through the sprite's quad: its corners carry the
    // positions, texture coordinates (rotated frames included) and colours.
    ccV3F_C4B_T2F_Quad q = m_pSprite->getQuad();
    // The quad is read on each draw, so a change to it shows without the outline being rebuilt.
    m_vertices.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        float u = s[i].x, v = s[i].y;
        ccV2F_C4B_T2F& out = m_vertices[i];
        auto mix = [u, v](float bl, float br, float tl, float tr) {
            // Bilinear blend of the four corners: u = 0.5, v = 1 gives the middle of the top edge.
            return (bl * (1 - u) + br * u) * (1 - v) + (tl * (1 - u) + tr * u) * v;
        };
        out.vertices.x = mix(q.bl.vertices.x, q.br.vertices.x, q.tl.vertices.x, q.tr.vertices.x);
        out.vertices.y = mix(q.bl.vertices.y, q.br.vertices.y, q.tl.vertices.y, q.tr.vertices.y);
        out.texCoords.u =
            mix(q.bl.texCoords.u, q.br.texCoords.u, q.tl.texCoords.u, q.tr.texCoords.u);
        out.texCoords.v =
            mix(q.bl.texCoords.v, q.br.texCoords.v, q.tl.texCoords.v, q.tr.texCoords.v);
        // One corner's colour serves for the whole shape; colours are not blended across it.
        out.colors = q.bl.colors;
    }
    CC_NODE_DRAW_SETUP();
    ccBlendFunc bf = m_pSprite->getBlendFunc();
    ccGLBlendFunc(bf.src, bf.dst);
    CCTexture2D* tex = m_pSprite->getTexture();
    ccGLBindTexture2D(tex ? tex->getName() : 0);
    // The radial outline starts with its hub, as a fan requires, while the bar's four points are
    // in strip order.
    ccDrawV2F_C4B_T2F(m_eType == kCCProgressTimerTypeRadial ? GL_TRIANGLE_FAN : GL_TRIANGLE_STRIP,
                      m_vertices.data(), (GLsizei)m_vertices.size());
}

NS_CC_END
