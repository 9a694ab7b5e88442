// The copy zone of the engine's copyWithZone: carries the object a subclass copies into.
#ifndef __CC_ZONE_H__
#define __CC_ZONE_H__

#include "CCObject.h"

NS_CC_BEGIN

class CCZone {
public:
    explicit CCZone(CCObject* pObject = nullptr) : m_pCopyObject(pObject) {}
    CCObject* m_pCopyObject;
};

NS_CC_END

#endif
