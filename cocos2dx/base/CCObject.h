// The engine's reference-counted object: retain/release/autorelease and the script identity.
#ifndef __CC_OBJECT_H__
#define __CC_OBJECT_H__

#include "CCPlatformMacros.h"

NS_CC_BEGIN

class CCZone;
class CCObject;
class CCNode;
class CCEvent;

class CCCopying {
public:
    virtual ~CCCopying() {}
    virtual CCObject* copyWithZone(CCZone* pZone);
};

class CCObject : public CCCopying {
public:
    // Unique object id, never reused within a run.
    unsigned int m_uID;
    // Script id given when the object is first pushed to the scripts (0 = never pushed).
    int m_nLuaID;

protected:
    unsigned int m_uReference;
    // How many autorelease pools hold this object.
    unsigned int m_uAutoReleaseCount;

public:
    CCObject();
    virtual ~CCObject();

    void release();
    void retain();
    CCObject* autorelease();
    CCObject* copy();
    bool isSingleReference() const;
    unsigned int retainCount() const;
    virtual bool isEqual(const CCObject* pObject);
    virtual void update(float dt) { CC_UNUSED_PARAM(dt); }

    friend class CCAutoreleasePool;
};

// Selector types of the engine: member functions called through an object pointer.
typedef void (CCObject::*SEL_SCHEDULE)(float);
typedef void (CCObject::*SEL_CallFunc)();
typedef void (CCObject::*SEL_CallFuncN)(CCNode*);
typedef void (CCObject::*SEL_CallFuncND)(CCNode*, void*);
typedef void (CCObject::*SEL_CallFuncO)(CCObject*);
typedef void (CCObject::*SEL_MenuHandler)(CCObject*);
typedef int (CCObject::*SEL_Compare)(CCObject*);

#define schedule_selector(_SELECTOR) (cocos2d::SEL_SCHEDULE)(&_SELECTOR)
#define callfunc_selector(_SELECTOR) (cocos2d::SEL_CallFunc)(&_SELECTOR)
#define callfuncN_selector(_SELECTOR) (cocos2d::SEL_CallFuncN)(&_SELECTOR)
#define callfuncND_selector(_SELECTOR) (cocos2d::SEL_CallFuncND)(&_SELECTOR)
#define callfuncO_selector(_SELECTOR) (cocos2d::SEL_CallFuncO)(&_SELECTOR)
#define menu_selector(_SELECTOR) (cocos2d::SEL_MenuHandler)(&_SELECTOR)
#define compare_selector(_SELECTOR) (cocos2d::SEL_Compare)(&_SELECTOR)

NS_CC_END

#endif
