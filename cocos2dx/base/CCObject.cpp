#include "CCObject.h"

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

void CCObject::release() {
    CCAssert(m_uReference > 0, "reference count should greater than 0");
    --m_uReference;
    if (m_uReference == 0)
        delete this;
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
