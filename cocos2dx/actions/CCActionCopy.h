// The copyWithZone pattern of the actions: copy into the zone's object when a subclass gave
// one, else into a new object of this class.
#ifndef __CC_ACTION_COPY_H__
#define __CC_ACTION_COPY_H__

#include "CCZone.h"

#define CC_ACTION_COPY_BEGIN(T)                        \
    cocos2d::CCZone* pNewZone = nullptr;               \
    T* pCopy = nullptr;                                \
    if (pZone && pZone->m_pCopyObject) {               \
        pCopy = static_cast<T*>(pZone->m_pCopyObject); \
    } else {                                           \
        pCopy = new T();                               \
        pZone = pNewZone = new cocos2d::CCZone(pCopy); \
    }

#define CC_ACTION_COPY_END()  \
    CC_SAFE_DELETE(pNewZone); \
    return pCopy;

#endif
