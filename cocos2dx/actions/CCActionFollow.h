// Keeps a followed node in the middle of the window by moving the action's target (usually the
// layer or scene holding both) every frame. With a boundary rectangle (in the target's
// coordinates) the view stops at its edges; a boundary smaller than the window centres it.
// The action ends when the followed node leaves the stage.
#ifndef __CC_ACTION_FOLLOW_H__
#define __CC_ACTION_FOLLOW_H__

#include "CCAction.h"

NS_CC_BEGIN

class CCFollow : public CCAction {
public:
    CCFollow();
    virtual ~CCFollow();

    // A null followed node gives null. A zero rectangle means no boundary.
    static CCFollow* create(CCNode* pFollowedNode, const CCRect& rect = CCRectZero);
    bool initWithTarget(CCNode* pFollowedNode, const CCRect& rect = CCRectZero);

    inline bool isBoundarySet() { return m_bBoundarySet; }
    inline void setBoudarySet(bool bValue) { m_bBoundarySet = bValue; }

    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void step(float dt);
    virtual bool isDone(void);
    virtual void stop(void);

protected:
    CCNode* m_pobFollowedNode;
    bool m_bBoundarySet;
    bool m_bBoundaryFullyCovered;
    CCRect m_worldRect;
    CCPoint m_obHalfScreenSize;
    CCPoint m_obFullScreenSize;
    float m_fLeftBoundary;
    float m_fRightBoundary;
    float m_fTopBoundary;
    float m_fBottomBoundary;
};

NS_CC_END

#endif
