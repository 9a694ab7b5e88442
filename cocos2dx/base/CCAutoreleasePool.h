// Autorelease pools: objects handed out autoreleased are released when the pool drains, once
// per frame (the director drains the current pool at the end of each main-loop pass).
#ifndef __CC_AUTORELEASE_POOL_H__
#define __CC_AUTORELEASE_POOL_H__

#include <vector>

#include "CCObject.h"

NS_CC_BEGIN

class CCAutoreleasePool : public CCObject {
public:
    CCAutoreleasePool();
    ~CCAutoreleasePool();

    void addObject(CCObject* pObject);
    void removeObject(CCObject* pObject);
    // Releases every object once for each time it was added.
    void clear();
    unsigned int count() const { return static_cast<unsigned int>(m_objects.size()); }

private:
    std::vector<CCObject*> m_objects;
};

class CCPoolManager {
public:
    static CCPoolManager* sharedPoolManager();
    static void purgePoolManager();

    void finalize();
    void push();
    void pop();
    void removeObject(CCObject* pObject);
    void addObject(CCObject* pObject);
    CCAutoreleasePool* getCurReleasePool();

private:
    CCPoolManager();
    ~CCPoolManager();
    std::vector<CCAutoreleasePool*> m_pools;
};

NS_CC_END

#endif
