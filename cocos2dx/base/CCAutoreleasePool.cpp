/*
 * Keeps a stack of pools that hold objects until a later release. An added object goes to the
 * newest pool, which also counts the entry in the object itself; draining takes that count back
 * and then releases. The shared manager is built on first use with one pool, and a new one is
 * pushed when the stack is found empty.
 */
#include "CCAutoreleasePool.h"

#include <algorithm>

NS_CC_BEGIN

CCAutoreleasePool::CCAutoreleasePool() {}

CCAutoreleasePool::~CCAutoreleasePool() {
    clear();
}

void CCAutoreleasePool::addObject(CCObject* pObject) {
    m_objects.push_back(pObject);
    ++pObject->m_uAutoReleaseCount;
}

void CCAutoreleasePool::removeObject(CCObject* pObject) {
    // Drops all entries for the object, lowering its count by as many, and releases none of them.
    auto end = std::remove(m_objects.begin(), m_objects.end(), pObject);
    pObject->m_uAutoReleaseCount -= static_cast<unsigned int>(m_objects.end() - end);
    m_objects.erase(end, m_objects.end());
}

void CCAutoreleasePool::clear() {
    // Take the list first: releasing may destroy objects that autorelease others.
    std::vector<CCObject*> objects;
    objects.swap(m_objects);
    // Counts are settled before the first release, since an object may be destroyed by it.
    for (CCObject* o : objects)
        --o->m_uAutoReleaseCount;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        (*it)->release();
}

static CCPoolManager* s_pPoolManager = nullptr;

CCPoolManager* CCPoolManager::sharedPoolManager() {
    if (!s_pPoolManager)
        s_pPoolManager = new CCPoolManager();
    return s_pPoolManager;
}

void CCPoolManager::purgePoolManager() {
    CC_SAFE_DELETE(s_pPoolManager);
}

CCPoolManager::CCPoolManager() {
    push();
}

CCPoolManager::~CCPoolManager() {
    finalize();
    for (CCAutoreleasePool* p : m_pools)
        delete p;
    m_pools.clear();
}

void CCPoolManager::finalize() {
    for (CCAutoreleasePool* p : m_pools)
        p->clear();
}

void CCPoolManager::push() {
    CCAutoreleasePool* pool = new CCAutoreleasePool();
    m_pools.push_back(pool);
}

void CCPoolManager::pop() {
    if (m_pools.empty())
        return;
    CCAutoreleasePool* pool = m_pools.back();
    // Off the stack before draining, so objects autoreleased meanwhile land in another pool.
    m_pools.pop_back();
    pool->clear();
    // The pool is an object too; deleting it directly keeps it out of any pool.
    delete pool;
    if (m_pools.empty())
        push();
}

void CCPoolManager::removeObject(CCObject* pObject) {
    for (CCAutoreleasePool* p : m_pools)
        p->removeObject(pObject);
}

void CCPoolManager::addObject(CCObject* pObject) {
    getCurReleasePool()->addObject(pObject);
}

CCAutoreleasePool* CCPoolManager::getCurReleasePool() {
    if (m_pools.empty())
        push();
    return m_pools.back();
}

NS_CC_END
