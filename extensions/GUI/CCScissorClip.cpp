/*
 * Computes a node's scissor box and draws the node's children inside it. CCScissorClip::begin
 * looks at the view's scissor state to decide whether it opens a new box or narrows an enclosing
 * one, and records that choice for end. The saved state lives in the object, so each nesting level
 * needs its own CCScissorClip with begin and end paired around the drawing.
 */
#include "CCScissorClip.h"

#include <algorithm>

#include "CCDirector.h"
#include "CCEGLView.h"
#include "CCGL.h"
#include "CCNode.h"

NS_CC_BEGIN

static CCEGLView* currentView() {
    CCEGLView* view = CCDirector::sharedDirector()->getOpenGLView();
    return view ? view : CCEGLView::sharedOpenGLView();
}

void CCScissorClip::begin(const CCRect& rect) {
    CCEGLView* view = currentView();
    m_bActive = true;
    m_bRestoreParent = view->isScissorEnabled();
    if (!m_bRestoreParent) {
        glEnable(GL_SCISSOR_TEST);
        view->setScissorInPoints(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        return;
    }
    m_tParentRect = view->getScissorRect();
    const float x = std::max(rect.getMinX(), m_tParentRect.getMinX());
    const float y = std::max(rect.getMinY(), m_tParentRect.getMinY());
    const float xx = std::min(rect.getMaxX(), m_tParentRect.getMaxX());
    const float yy = std::min(rect.getMaxY(), m_tParentRect.getMaxY());
    // Disjoint boxes give a negative extent, which becomes 0: a parent spanning x 0 to 100 and a
    // rect from 120 to 150 give a width of 0, not -20.
    view->setScissorInPoints(x, y, std::max(0.0f, xx - x), std::max(0.0f, yy - y));
}

void CCScissorClip::end() {
    // Lets a caller run end even when it skipped begin.
    if (!m_bActive)
        return;
    m_bActive = false;
    if (m_bRestoreParent)
        currentView()->setScissorInPoints(m_tParentRect.origin.x, m_tParentRect.origin.y,
                                          m_tParentRect.size.width, m_tParentRect.size.height);
    else
        glDisable(GL_SCISSOR_TEST);
}

void CCVisitChildrenAndDraw(CCNode* node) {
    CCArray* children = node->getChildren();
    if (!children || children->count() == 0) {
        node->draw();
        return;
    }
    // Children may be removed while visiting: hold the list and check each entry.
    children->retain();
    // Both loops share the index, so the second resumes at the child where the first stopped. This
    // relies on the list being sorted by z-order.
    size_t i = 0;
    for (; i < children->data.size(); ++i) {
        CCNode* child = dynamic_cast<CCNode*>(children->data[i]);
        if (!child || child->getParent() != node)
            continue;
        if (child->getZOrder() >= 0)
            break;
        child->visit();
    }
    node->draw();
    for (; i < children->data.size(); ++i) {
        CCNode* child = dynamic_cast<CCNode*>(children->data[i]);
        if (child && child->getParent() == node)
            child->visit();
    }
    children->release();
}

NS_CC_END
