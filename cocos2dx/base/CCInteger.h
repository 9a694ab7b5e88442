// A reference-counted int value for the engine's containers.
#ifndef __CCINTEGER_H__
#define __CCINTEGER_H__

#include "CCObject.h"

NS_CC_BEGIN

class CCInteger : public CCObject {
public:
    CCInteger(int v) : m_nValue(v) {}
    int getValue() const { return m_nValue; }
    // Hands its reference to the pool; code that stores the result outside a retaining container
    // must retain it.
    static CCInteger* create(int v) {
        CCInteger* pRet = new CCInteger(v);
        pRet->autorelease();
        return pRet;
    }
    // Returned with a reference the caller owns, unlike create, so it needs a release or an
    // autorelease.
    virtual CCObject* copyWithZone(CCZone*) { return new CCInteger(m_nValue); }
    virtual bool isEqual(const CCObject* pObject) {
        const CCInteger* other = dynamic_cast<const CCInteger*>(pObject);
        return other && other->m_nValue == m_nValue;
    }

private:
    int m_nValue;
};

NS_CC_END

#endif
