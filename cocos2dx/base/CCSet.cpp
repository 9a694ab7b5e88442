/*
 * Wraps a std::set of object pointers and keeps one reference on each member. Insertion retains
 * only when the pointer is new, and removal releases only what was found, so the counts stay
 * balanced. Equality is by address, not by isEqual.
 */
#include "CCSet.h"

NS_CC_BEGIN

CCSet::CCSet() : m_pSet(new std::set<CCObject*>) {}

CCSet::CCSet(const CCSet& rSetObject)
    : CCObject(), m_pSet(new std::set<CCObject*>(*rSetObject.m_pSet)) {
    // The copied set holds the same pointers, so it needs its own reference on each to match its
    // later releases.
    for (CCObject* o : *m_pSet)
        o->retain();
}

CCSet::~CCSet() {
    removeAllObjects();
    delete m_pSet;
}

CCSet* CCSet::create() {
    CCSet* pRet = new CCSet();
    pRet->autorelease();
    return pRet;
}

CCSet* CCSet::copy() {
    // The caller owns the copy's one reference; it is not autoreleased, unlike the result of
    // create.
    return new CCSet(*this);
}

CCSet* CCSet::mutableCopy() {
    return copy();
}

int CCSet::count() {
    return (int)m_pSet->size();
}

void CCSet::addObject(CCObject* pObject) {
    if (!pObject)
        return;
    if (m_pSet->insert(pObject).second)
        pObject->retain();
}

void CCSet::removeObject(CCObject* pObject) {
    // The pointer leaves the set before the release, which may free the object.
    if (m_pSet->erase(pObject) > 0)
        pObject->release();
}

void CCSet::removeAllObjects() {
    std::set<CCObject*> objects;
    // Emptying the set first means that a destructor run by release below finds no stale members
    // and can't disturb this loop.
    objects.swap(*m_pSet);
    for (CCObject* o : objects)
        o->release();
}

bool CCSet::containsObject(CCObject* pObject) {
    return m_pSet->find(pObject) != m_pSet->end();
}

CCSetIterator CCSet::begin() {
    return m_pSet->begin();
}

CCSetIterator CCSet::end() {
    return m_pSet->end();
}

CCObject* CCSet::anyObject() {
    return m_pSet->empty() ? nullptr : *m_pSet->begin();
}

NS_CC_END
