// Scissor clipping that nests: begin() clips to a window rectangle (points), intersected with
// the box an enclosing node already set; end() puts back what begin() found.
#ifndef __CCSCISSOR_CLIP_H__
#define __CCSCISSOR_CLIP_H__

#include "CCGeometry.h"

NS_CC_BEGIN
class CCNode;
NS_CC_END

NS_CC_BEGIN

class CCScissorClip {
public:
    CCScissorClip() : m_bRestoreParent(false), m_bActive(false), m_tParentRect(CCRectZero) {}
    void begin(const CCRect& rect);
    void end();

private:
    bool m_bRestoreParent;
    bool m_bActive;
    CCRect m_tParentRect;
};

// What a node's visit does between its transform and its pop: children below z-order 0 in
// child order, the node's own drawing, then the other children. For nodes that wrap that in a
// scissor box.
void CCVisitChildrenAndDraw(CCNode* node);

NS_CC_END

#endif
