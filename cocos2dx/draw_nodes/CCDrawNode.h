// A node that keeps a list of anti-aliased shapes (dots, segments, filled polygons with a
// border) and draws them all at once.
#ifndef __CC_DRAW_NODE_H__
#define __CC_DRAW_NODE_H__

#include <vector>

#include "CCNode.h"
#include "ccTypes.h"

NS_CC_BEGIN

class CCPointArray;

class CCDrawNode : public CCNode {
public:
    CCDrawNode();
    virtual ~CCDrawNode();

    static CCDrawNode* create();
    virtual bool init();
    virtual void draw();

    // A disc of the radius around pos.
    void drawDot(const CCPoint& pos, float radius, const ccColor4F& color);
    // A segment with round ends, radius being half its thickness.
    void drawSegment(const CCPoint& from, const CCPoint& to, float radius, const ccColor4F& color);
    // A convex polygon filled with fillColor and outlined borderWidth to each side of its edges.
    void drawPolygon(CCPoint* verts, unsigned int count, const ccColor4F& fillColor,
                     float borderWidth, const ccColor4F& borderColor);
    // The same with the corners in a point array (fewer than three draw nothing).
    void drawPolygon(CCPointArray* points, const ccColor4F& fillColor, float borderWidth,
                     const ccColor4F& borderColor);
    void clear();

    ccBlendFunc getBlendFunc() const { return m_sBlendFunc; }
    void setBlendFunc(const ccBlendFunc& blendFunc) { m_sBlendFunc = blendFunc; }

    // Vertices queued so far (three per triangle).
    unsigned int getVertexCount() const { return (unsigned int)m_vertices.size(); }

private:
    void addVertex(const CCPoint& p, const ccColor4B& c, float u, float v);
    // A quad a-b-c-d (in order around it) with texture coordinates per corner.
    void addQuad(const CCPoint& a, const CCPoint& b, const CCPoint& c, const CCPoint& d,
                 const ccColor4B& col, const ccTex2F ta, const ccTex2F tb, const ccTex2F tc,
                 const ccTex2F td);

    std::vector<ccV2F_C4B_T2F> m_vertices;
    ccBlendFunc m_sBlendFunc;
};

NS_CC_END

#endif
