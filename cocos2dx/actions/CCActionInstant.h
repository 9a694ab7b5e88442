// Actions that happen at once: show, hide, place, remove, and the callbacks (native selectors
// or script handlers).
#ifndef __CC_ACTION_INSTANT_H__
#define __CC_ACTION_INSTANT_H__

#include "CCAction.h"

NS_CC_BEGIN

class CCActionInstant : public CCFiniteTimeAction {
public:
    CCActionInstant();
    virtual ~CCActionInstant() {}

    virtual CCObject* copyWithZone(CCZone* pZone);
    // CCSequence asks this before updating a child again, which keeps an instant child from
    // running anew in later frames.
    virtual bool isDone(void);
    virtual void step(float dt);
    // The subclasses ignore the time, so their effect happens on whatever value they are given, 0
    // included.
    virtual void update(float time);
    virtual CCFiniteTimeAction* reverse(void);
};

// Show and hide are each other's reverse. Neither remembers the earlier state, so reversing a hide
// shows the node even if it was invisible before.
class CCShow : public CCActionInstant {
public:
    virtual void update(float time);
    virtual CCFiniteTimeAction* reverse(void);
    virtual CCObject* copyWithZone(CCZone* pZone);
    static CCShow* create();
};

class CCHide : public CCActionInstant {
public:
    virtual void update(float time);
    virtual CCFiniteTimeAction* reverse(void);
    virtual CCObject* copyWithZone(CCZone* pZone);
    static CCHide* create();
};

class CCToggleVisibility : public CCActionInstant {
public:
    virtual void update(float time);
    virtual CCObject* copyWithZone(CCZone* pZone);
    static CCToggleVisibility* create();
};

// Removes the target from its parent (with cleanup unless told otherwise).
class CCRemoveSelf : public CCActionInstant {
public:
    CCRemoveSelf() : m_bIsNeedCleanUp(true) {}
    virtual void update(float time);
    virtual CCFiniteTimeAction* reverse(void);
    virtual CCObject* copyWithZone(CCZone* pZone);
    static CCRemoveSelf* create(bool isNeedCleanUp = true);
    bool init(bool isNeedCleanUp);

protected:
    bool m_bIsNeedCleanUp;
};

// Sets a fixed position without recording the old one, so the inherited reverse() places the node
// at the same spot again.
class CCPlace : public CCActionInstant {
public:
    static CCPlace* create(const CCPoint& pos);
    bool initWithPosition(const CCPoint& pos);
    virtual void update(float time);
    virtual CCObject* copyWithZone(CCZone* pZone);

protected:
    CCPoint m_tPosition;
};

// Calls a selector of a target (retained by the action) or a script handler.
class CCCallFunc : public CCActionInstant {
public:
    CCCallFunc();
    virtual ~CCCallFunc();

    static CCCallFunc* create(CCObject* pSelectorTarget, SEL_CallFunc selector);
    // The handler is called through the script engine's executeCallFuncActionEvent.
    static CCCallFunc* create(int nHandler);

    virtual bool init();
    virtual bool initWithTarget(CCObject* pSelectorTarget);
    // The hook for variants: update() calls it, so a subclass changes the arguments of the
    // callback by overriding this alone.
    virtual void execute();
    virtual void update(float time);
    CCObject* copyWithZone(CCZone* pZone);

    inline CCObject* getTargetCallback() { return m_pSelectorTarget; }
    // Retaining first matters when releasing the old target would destroy the last owner of the
    // new one. Null is accepted and clears the target, after which execute() makes no native call.
    inline void setTargetCallback(CCObject* pSel) {
        if (pSel != m_pSelectorTarget) {
            CC_SAFE_RETAIN(pSel);
            CC_SAFE_RELEASE(m_pSelectorTarget);
            m_pSelectorTarget = pSel;
        }
    }
    inline int getScriptHandler() { return m_nScriptHandler; }

protected:
    CCObject* m_pSelectorTarget;
    // 0 means that no script handler is set.
    int m_nScriptHandler;
    // One slot for each selector signature. The constructor nulls all four, and execute() of a
    // class reads just its own.
    SEL_CallFunc m_pCallFunc;
    SEL_CallFuncN m_pCallFuncN;
    SEL_CallFuncND m_pCallFuncND;
    SEL_CallFuncO m_pCallFuncO;
};

// Calls selector(target node).
class CCCallFuncN : public CCCallFunc {
public:
    static CCCallFuncN* create(CCObject* pSelectorTarget, SEL_CallFuncN selector);
    static CCCallFuncN* create(int nHandler);
    using CCCallFunc::initWithTarget;
    // An overload with a second parameter, not an override. Without the using line above it, the
    // one-argument form would be hidden.
    virtual bool initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncN selector);
    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void execute();
};

// Calls selector(target node, data).
class CCCallFuncND : public CCCallFuncN {
public:
    static CCCallFuncND* create(CCObject* pSelectorTarget, SEL_CallFuncND selector, void* d);
    using CCCallFuncN::initWithTarget;
    virtual bool initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncND selector, void* d);
    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void execute();

protected:
    // Neither retained nor freed by the action; what it points to must still exist when the
    // callback runs.
    void* m_pData;
};

// Calls selector(object); the object is retained by the action.
class CCCallFuncO : public CCCallFunc {
public:
    CCCallFuncO();
    virtual ~CCCallFuncO();
    static CCCallFuncO* create(CCObject* pSelectorTarget, SEL_CallFuncO selector,
                               CCObject* pObject);
    using CCCallFunc::initWithTarget;
    virtual bool initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncO selector,
                                CCObject* pObject);
    virtual CCObject* copyWithZone(CCZone* pZone);
    virtual void execute();

    inline CCObject* getObject() { return m_pObject; }
    // Works like setTargetCallback(): retain, then release, and nothing for the same object.
    inline void setObject(CCObject* pObj) {
        if (pObj != m_pObject) {
            CC_SAFE_RETAIN(pObj);
            CC_SAFE_RELEASE(m_pObject);
            m_pObject = pObj;
        }
    }

protected:
    // May be null; the selector is then still called, with null as its argument.
    CCObject* m_pObject;
};

NS_CC_END

#endif
