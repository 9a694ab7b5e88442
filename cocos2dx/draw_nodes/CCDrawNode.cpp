/*
 * Turns dots, segments and convex polygons into one growing list of coloured triangles, which draw
 * submits in a single call. The shape methods convert the colour to bytes, cut the shape into
 * quads or a triangle fan and append the corners through addVertex. Texture coordinates carry the
 * distance from a shape's centre or centre line in units of its radius. The list survives draw, so
 * shapes stay on screen frame after frame until clear is called.
 */
#include "CCDrawNode.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "CCGLProgram.h"
#include "CCPointArray.h"
#include "CCShaderCache.h"
#include "ccDrawVertices.h"
#include "ccGLStateCache.h"

NS_CC_BEGIN

namespace {

// The shader wants straight colours (it premultiplies by alpha itself).
ccColor4B toBytes(const ccColor4F& c) {
    // Adding 0.5 before the cast rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. Values
    // outside 0 to 1 are caught first, so they cannot wrap round.
    auto clamp = [](float v) { return (GLubyte)(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f); };
    ccColor4B b = {clamp(c.r), clamp(c.g), clamp(c.b), clamp(c.a)};
    return b;
}

// Unit vector a quarter turn to the left of from -> to: (0, 0) to (3, 4) gives (-0.8, 0.6).
// Coincident points give (0, 0), which drawSegment tests for.
CCPoint normalOf(const CCPoint& from, const CCPoint& to) {
    float dx = to.x - from.x, dy = to.y - from.y;
    float len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0)
        return CCPoint(0, 0);
    return CCPoint(-dy / len, dx / len);
}

}  // namespace

CCDrawNode::CCDrawNode() {
    m_sBlendFunc.src = CC_BLEND_SRC;
    m_sBlendFunc.dst = CC_BLEND_DST;
}

CCDrawNode::~CCDrawNode() {}

CCDrawNode* CCDrawNode::create() {
    CCDrawNode* n = new CCDrawNode();
    if (n->init()) {
        n->autorelease();
        return n;
    }
    delete n;
    return nullptr;
}

bool CCDrawNode::init() {
    if (!CCNode::init())
        return false;
    m_sBlendFunc.src = CC_BLEND_SRC;
    m_sBlendFunc.dst = CC_BLEND_DST;
    setShaderProgram(
        CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionLengthTexureColor));
    return true;
}

// Vertices are read back in threes, so every caller has to append whole triangles.
void CCDrawNode::addVertex(const CCPoint& p, const ccColor4B& c, float u, float v) {
    ccV2F_C4B_T2F vert;
    vert.vertices = vertex2(p.x, p.y);
    vert.colors = c;
    vert.texCoords = tex2(u, v);
    m_vertices.push_back(vert);
}

void CCDrawNode::addQuad(const CCPoint& a, const CCPoint& b, const CCPoint& c, const CCPoint& d,
                         const ccColor4B& col, const ccTex2F ta, const ccTex2F tb, const ccTex2F tc,
                         const ccTex2F td) {
    // Split along the diagonal a-c into a-b-c and a-c-d: both shared corners are stored twice, six
    // vertices per quad.
    addVertex(a, col, ta.u, ta.v);
    addVertex(b, col, tb.u, tb.v);
    addVertex(c, col, tc.u, tc.v);
    addVertex(a, col, ta.u, ta.v);
    addVertex(c, col, tc.u, tc.v);
    addVertex(d, col, td.u, td.v);
}

void CCDrawNode::drawDot(const CCPoint& pos, float radius, const ccColor4F& color) {
    if (radius <= 0)
        return;
    ccColor4B c = toBytes(color);
    // The square just encloses the disc. Its texture coordinates have length 1 on the rim and
    // about 1.41 at the corners, which lie outside the disc.
    addQuad(CCPoint(pos.x - radius, pos.y - radius), CCPoint(pos.x + radius, pos.y - radius),
            CCPoint(pos.x + radius, pos.y + radius), CCPoint(pos.x - radius, pos.y + radius), c,
            tex2(-1, -1), tex2(1, -1), tex2(1, 1), tex2(-1, 1));
}

void CCDrawNode::drawSegment(const CCPoint& from, const CCPoint& to, float radius,
                             const ccColor4F& color) {
    if (radius <= 0)
        return;
    ccColor4B c = toBytes(color);
    CCPoint n = normalOf(from, to);
    // Without a direction there is nothing to build the body from; the two half discs would form
    // this same dot.
    if (n.x == 0 && n.y == 0) {
        drawDot(from, radius, color);
        return;
    }
    CCPoint t(n.y, -n.x);  // along the segment, from -> to
    // Both offsets are one radius long. A segment from (0, 0) to (10, 0) with radius 2 covers x
    // from -2 to 12 and y from -2 to 2.
    CCPoint off(n.x * radius, n.y * radius), along(t.x * radius, t.y * radius);
    // Body: the distance to the centre line runs from 0 to 1 across the width.
    addQuad(from - off, to - off, to + off, from + off, c, tex2(0, -1), tex2(0, -1), tex2(0, 1),
            tex2(0, 1));
    // Half discs beyond each end.
    addQuad(to - off, to - off + along, to + off + along, to + off, c, tex2(0, -1), tex2(1, -1),
            tex2(1, 1), tex2(0, 1));
    addQuad(from + off, from + off - along, from - off - along, from - off, c, tex2(0, 1),
            tex2(1, 1), tex2(1, -1), tex2(0, -1));
}

void CCDrawNode::drawPolygon(CCPoint* verts, unsigned int count, const ccColor4F& fillColor,
                             float borderWidth, const ccColor4F& borderColor) {
    if (!verts || count < 3)
        return;
    ccColor4B fill = toBytes(fillColor);
    if (fillColor.a > 0) {
        // A fan around the first corner, which is why the polygon must be convex: five corners
        // give 0-1-2, 0-2-3 and 0-3-4.
        for (unsigned int i = 1; i + 1 < count; ++i) {
            // Coordinates (0, 0) mean distance zero from the centre, so the fill has no soft edge
            // of its own.
            addVertex(verts[0], fill, 0, 0);
            addVertex(verts[i], fill, 0, 0);
            addVertex(verts[i + 1], fill, 0, 0);
        }
    }
    // Added after the fill so that it lies on top. The modulo joins the last corner to the first,
    // and the segments' round ends fill the corners.
    if (borderWidth > 0 && borderColor.a > 0) {
        for (unsigned int i = 0; i < count; ++i)
            drawSegment(verts[i], verts[(i + 1) % count], borderWidth, borderColor);
    }
}

void CCDrawNode::clear() {
    m_vertices.clear();
}

void CCDrawNode::draw() {
    if (m_vertices.empty())
        return;
    // Makes this node's shader program current and sets its matrices, so it has to precede the
    // draw call.
    CC_NODE_DRAW_SETUP();
    ccGLBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
    ccDrawV2F_C4B_T2F(GL_TRIANGLES, m_vertices.data(), (GLsizei)m_vertices.size());
}

void CCDrawNode::drawPolygon(CCPointArray* points, const ccColor4F& fillColor, float borderWidth,
                             const ccColor4F& borderColor) {
    if (!points || points->count() < 3)
        return;
    // The other overload needs the corners in one contiguous array.
    std::vector<CCPoint> verts;
    verts.reserve(points->count());
    for (unsigned int i = 0; i < points->count(); ++i)
        verts.push_back(points->getControlPointAtIndex(i));
    drawPolygon(verts.data(), (unsigned int)verts.size(), fillColor, borderWidth, borderColor);
}

NS_CC_END
