// A reference-counted double value for the engine's containers.
#ifndef __CCDOUBLE_H__
#define __CCDOUBLE_H__

#include "CCObject.h"

NS_CC_BEGIN

class CCDouble : public CCObject {
public:
    CCDouble(double v) : m_nValue(v) {}
    double getValue() const { return m_nValue; }
    // The pool holds the first reference; retain the result to keep it past the next drain.
    static CCDouble* create(double v) {
        CCDouble* pRet = new CCDouble(v);
        pRet->autorelease();
        return pRet;
    }
    virtual CCObject* copyWithZone(CCZone*) { return new CCDouble(m_nValue); }
    // Compares exactly, with no tolerance: 0.1 + 0.2 and 0.3 are unequal as doubles.
    virtual bool isEqual(const CCObject* pObject) {
        const CCDouble* other = dynamic_cast<const CCDouble*>(pObject);
        return other && other->m_nValue == m_nValue;
    }

private:
    double m_nValue;
};

NS_CC_END

#endif
