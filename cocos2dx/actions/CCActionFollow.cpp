/*
 * Turns the followed node's position into a position for the target: half the window size minus
 * the node's position, which puts the node in the middle. initWithTarget() converts the boundary
 * rectangle into limits for the target once, and step() then clamps against those stored numbers.
 * The window size is read at init as well, so a later change of it has no effect until the action
 * is initialised again. The followed node is retained from init to the destructor, apart from the
 * target the action runs on.
 */
#include "CCActionFollow.h"

#include "CCActionCopy.h"
#include "CCScreenMetrics.h"
#include "CCNode.h"
#include "CCPointExtension.h"

NS_CC_BEGIN

CCFollow::CCFollow()
    : m_pobFollowedNode(nullptr),
      m_bBoundarySet(false),
      m_bBoundaryFullyCovered(false),
      m_fLeftBoundary(0),
      m_fRightBoundary(0),
      m_fTopBoundary(0),
      m_fBottomBoundary(0) {}

CCFollow::~CCFollow() {
    CC_SAFE_RELEASE(m_pobFollowedNode);
}

CCFollow* CCFollow::create(CCNode* pFollowedNode, const CCRect& rect) {
    CCFollow* p = new CCFollow();
    if (p->initWithTarget(pFollowedNode, rect)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

bool CCFollow::initWithTarget(CCNode* pFollowedNode, const CCRect& rect) {
    if (!pFollowedNode)
        return false;
    pFollowedNode->retain();
    // The new node is retained before the old one is released, so passing the node that is already
    // followed cannot destroy it in between.
    CC_SAFE_RELEASE(m_pobFollowedNode);
    m_pobFollowedNode = pFollowedNode;
    m_worldRect = rect;
    m_bBoundarySet = !rect.equals(CCRectZero);
    m_bBoundaryFullyCovered = false;

    CCSize winSize = CCScreenMetrics::winSizeInPoints();
    m_obFullScreenSize = ccp(winSize.width, winSize.height);
    m_obHalfScreenSize = ccpMult(m_obFullScreenSize, 0.5f);

    if (m_bBoundarySet) {
        // These are limits for the target's position, hence the minus signs. With a window 480
        // wide and a boundary from x = 0 to 1000, left is -(1000 - 480) = -520 and right is 0. A
        // boundary 400 wide gives 80 and 0, and both then become 40.
        m_fLeftBoundary = -((rect.origin.x + rect.size.width) - m_obFullScreenSize.x);
        m_fRightBoundary = -rect.origin.x;
        m_fTopBoundary = -rect.origin.y;
        m_fBottomBoundary = -((rect.origin.y + rect.size.height) - m_obFullScreenSize.y);
        // A boundary narrower (or lower) than the window: the view stays centred on it.
        if (m_fRightBoundary < m_fLeftBoundary)
            m_fRightBoundary = m_fLeftBoundary = (m_fLeftBoundary + m_fRightBoundary) / 2;
        if (m_fTopBoundary < m_fBottomBoundary)
            m_fTopBoundary = m_fBottomBoundary = (m_fTopBoundary + m_fBottomBoundary) / 2;
        // Equal limits on both axes also arise when the boundary has exactly the window's size.
        if (m_fTopBoundary == m_fBottomBoundary && m_fLeftBoundary == m_fRightBoundary)
            m_bBoundaryFullyCovered = true;
    }
    return true;
}

CCObject* CCFollow::copyWithZone(CCZone* pZone) {
    CC_ACTION_COPY_BEGIN(CCFollow);
    CCAction::copyWithZone(pZone);
    pCopy->initWithTarget(m_pobFollowedNode, m_worldRect);
    pCopy->m_nTag = m_nTag;
    CC_ACTION_COPY_END();
}

void CCFollow::step(float dt) {
    CC_UNUSED_PARAM(dt);
    if (!m_pTarget || !m_pobFollowedNode)
        return;
    CCPoint wanted = ccpSub(m_obHalfScreenSize, m_pobFollowedNode->getPosition());
    if (m_bBoundarySet) {
        // Both ends pinned: the view cannot move, so it is placed once and left alone.
        if (m_bBoundaryFullyCovered) {
            m_pTarget->setPosition(ccp(m_fLeftBoundary, m_fBottomBoundary));
            return;
        }
        m_pTarget->setPosition(ccp(clampf(wanted.x, m_fLeftBoundary, m_fRightBoundary),
                                   clampf(wanted.y, m_fBottomBoundary, m_fTopBoundary)));
    } else {
        m_pTarget->setPosition(wanted);
    }
}

bool CCFollow::isDone(void) {
    return !m_pobFollowedNode || !m_pobFollowedNode->isRunning();
}

void CCFollow::stop(void) {
    m_pTarget = nullptr;
    CCAction::stop();
}

NS_CC_END
