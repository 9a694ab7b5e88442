// Draws its children only where its stencil node draws (or, inverted, only where it does not).
// With an alpha threshold below 1 the stencil's pixels at or below it leave no mark, so a
// sprite's transparent parts do not clip. Nested clipping nodes each take one stencil bit.
#ifndef __CC_CLIPPING_NODE_H__
#define __CC_CLIPPING_NODE_H__

#include "CCGL.h"
#include "CCNode.h"

NS_CC_BEGIN

class CCClippingNode : public CCNode {
public:
    static CCClippingNode* create();
    static CCClippingNode* create(CCNode* pStencil);
    virtual ~CCClippingNode();

    virtual bool init();
    virtual bool init(CCNode* pStencil);
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    virtual void visit();

    CCNode* getStencil() const { return m_pStencil; }
    void setStencil(CCNode* pStencil);
    GLfloat getAlphaThreshold() const { return m_fAlphaThreshold; }
    void setAlphaThreshold(GLfloat fAlphaThreshold) { m_fAlphaThreshold = fAlphaThreshold; }
    bool isInverted() const { return m_bInverted; }
    void setInverted(bool bInverted) { m_bInverted = bInverted; }

protected:
    CCClippingNode();

    CCNode* m_pStencil;
    GLfloat m_fAlphaThreshold;
    bool m_bInverted;
    // Set while a call runs inside the stencil (see setStencil).
    bool m_bInStencil;
};

NS_CC_END

#endif
