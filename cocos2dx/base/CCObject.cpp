#include "CCObject.h"

#include <vector>

#include "CCAutoreleasePool.h"
#include "CCScriptSupport.h"

NS_CC_BEGIN

CCObject* CCCopying::copyWithZone(CCZone* pZone) {
    CC_UNUSED_PARAM(pZone);
    CCAssert(0, "not implemented");
    return nullptr;
}

CCObject::CCObject() : m_nLuaID(0), m_uReference(1), m_uAutoReleaseCount(0) {
    static unsigned int uObjectCount = 0;
    m_uID = ++uObjectCount;
}

CCObject::~CCObject() {
    // An object dying while a pool still lists it would leave the pool a dangling pointer;
    // the pool takes it out first.
    if (m_uAutoReleaseCount > 0) {
        CCPoolManager::sharedPoolManager()->removeObject(this);
    }
    // Tell the script host, so the script's userdata stops pointing at this object.
    if (m_nLuaID) {
        CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
        if (engine)
            engine->removeScriptObjectByCCObject(this);
    }
}

CCObject* CCObject::copy() {
    return copyWithZone(nullptr);
}

// Freeing an object releases what it holds, which may free more: a long chain (a node tree
// 50,000 levels deep, arrays nested in arrays, user objects holding nodes) would recurse once
// per link and overflow the stack. Up to kMaxNestedFrees destructors run nested, as usual;
// objects that reach zero deeper than that wait in a list that the outermost release empties,
// so freeing takes bounded stack whatever the shape.
namespace {
const int kMaxNestedFrees = 64;
thread_local int t_nestedFrees = 0;
thread_local std::vector<CCObject*>* t_deferredFrees = nullptr;
}  // namespace

void CCObject::release() {
    CCAssert(m_uReference > 0, "reference count should greater than 0");
    --m_uReference;
    if (m_uReference != 0)
        return;
    if (t_nestedFrees >= kMaxNestedFrees) {
        if (!t_deferredFrees)
            t_deferredFrees = new std::vector<CCObject*>();
        t_deferredFrees->push_back(this);
        return;
    }
    ++t_nestedFrees;
    delete this;
    if (t_nestedFrees == 1 && t_deferredFrees) {
        while (!t_deferredFrees->empty()) {
            CCObject* next = t_deferredFrees->back();
            t_deferredFrees->pop_back();
            delete next;
        }
        delete t_deferredFrees;
        t_deferredFrees = nullptr;
    }
    --t_nestedFrees;
}

void CCObject::retain() {
    CCAssert(m_uReference > 0, "reference count should greater than 0");
    ++m_uReference;
}

CCObject* CCObject::autorelease() {
    CCPoolManager::sharedPoolManager()->addObject(this);
    return this;
}

bool CCObject::isSingleReference() const {
    return m_uReference == 1;
}

unsigned int CCObject::retainCount() const {
    return m_uReference;
}

bool CCObject::isEqual(const CCObject* pObject) {
    return this == pObject;
}

NS_CC_END
