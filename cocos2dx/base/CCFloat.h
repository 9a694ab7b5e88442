// A reference-counted float value for the engine's containers.
#ifndef __CCFLOAT_H__
#define __CCFLOAT_H__

#include "CCObject.h"

NS_CC_BEGIN

class CCFloat : public CCObject {
public:
    CCFloat(float v) : m_nValue(v) {}
    float getValue() const { return m_nValue; }
    // Returned autoreleased, so it lives until the pool drains unless someone retains it.
    static CCFloat* create(float v) {
        CCFloat* pRet = new CCFloat(v);
        pRet->autorelease();
        return pRet;
    }
    virtual CCObject* copyWithZone(CCZone*) { return new CCFloat(m_nValue); }
    // Only another CCFloat can match; a CCDouble with the same number fails the cast.
    virtual bool isEqual(const CCObject* pObject) {
        const CCFloat* other = dynamic_cast<const CCFloat*>(pObject);
        return other && other->m_nValue == m_nValue;
    }

private:
    float m_nValue;
};

NS_CC_END

#endif
