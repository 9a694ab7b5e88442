// A reference-counted bool value for the engine's containers.
#ifndef __CCBOOL_H__
#define __CCBOOL_H__

#include "CCObject.h"

NS_CC_BEGIN

class CCBool : public CCObject {
public:
    CCBool(bool v) : m_nValue(v) {}
    bool getValue() const { return m_nValue; }
    // The new reference belongs to the autorelease pool, so a caller that keeps the object must
    // retain it.
    static CCBool* create(bool v) {
        CCBool* pRet = new CCBool(v);
        pRet->autorelease();
        return pRet;
    }
    virtual CCObject* copyWithZone(CCZone*) { return new CCBool(m_nValue); }
    // A null or an object of another class fails the cast and compares unequal.
    virtual bool isEqual(const CCObject* pObject) {
        const CCBool* other = dynamic_cast<const CCBool*>(pObject);
        return other && other->m_nValue == m_nValue;
    }

private:
    bool m_nValue;
};

NS_CC_END

#endif
