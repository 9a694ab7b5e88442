/*
 * Stores each value in an element that sits both in a hash index, for lookup by key, and in a
 * doubly linked list, for insertion order. The first stored value fixes whether keys are strings
 * or integers, and only the matching index is filled from then on. The dictionary holds one retain
 * per element. Removal updates the index and the list before it releases the value, because that
 * release can destroy the object and run other code.
 */
#include "CCDictionary.h"
#include "CCCheck.h"

#include <cstdlib>
#include <type_traits>

#include "CCBool.h"
#include "CCDouble.h"
#include "CCFileUtils.h"
#include "CCFloat.h"
#include "CCInteger.h"

NS_CC_BEGIN

CCDictElement::CCDictElement(const char* pszKey, CCObject* pObject)
    : m_strKey(pszKey), m_iKey(0), m_pObject(pObject), m_pPrev(nullptr), m_pNext(nullptr) {}

CCDictElement::CCDictElement(intptr_t iKey, CCObject* pObject)
    : m_iKey(iKey), m_pObject(pObject), m_pPrev(nullptr), m_pNext(nullptr) {}

CCDictElement::~CCDictElement() {}

CCDictionary::CCDictionary() : m_eDictType(kCCDictUnknown), m_pFirst(nullptr), m_pLast(nullptr) {}

CCDictionary::~CCDictionary() {
    removeAllObjects();
}

// While the key kind is still unknown the string index is asked, which is empty and gives 0.
unsigned int CCDictionary::count() {
    return static_cast<unsigned int>(m_eDictType == kCCDictInt ? m_intIndex.size()
                                                               : m_strIndex.size());
}

CCArray* CCDictionary::allKeys() {
    CCArray* pArray = CCArray::createWithCapacity(count());
    for (CCDictElement* e = m_pFirst; e; e = e->m_pNext) {
        if (m_eDictType == kCCDictInt) {
            pArray->addObject(CCInteger::create((int)e->m_iKey));
        } else {
            pArray->addObject(CCString::create(e->m_strKey));
        }
    }
    return pArray;
}

CCArray* CCDictionary::allKeysForObject(CCObject* object) {
    CCArray* pArray = CCArray::create();
    for (CCDictElement* e = m_pFirst; e; e = e->m_pNext) {
        // Matches by pointer, not with isEqual, so an equal but separate object is not found.
        if (e->m_pObject != object)
            continue;
        if (m_eDictType == kCCDictInt) {
            pArray->addObject(CCInteger::create((int)e->m_iKey));
        } else {
            pArray->addObject(CCString::create(e->m_strKey));
        }
    }
    return pArray;
}

CCObject* CCDictionary::objectForKey(const std::string& key) {
    if (m_eDictType == kCCDictUnknown)
        return nullptr;
    (void)CCCheckArg(m_eDictType == kCCDictStr, "this dictionary does not use string as key.");
    // A wrong key kind is only logged above; the lookup still runs, in an index that was not
    // filled, and gives null.
    auto it = m_strIndex.find(key);
    return it == m_strIndex.end() ? nullptr : it->second->m_pObject;
}

CCObject* CCDictionary::objectForKey(intptr_t key) {
    if (m_eDictType == kCCDictUnknown)
        return nullptr;
    (void)CCCheckArg(m_eDictType == kCCDictInt, "this dictionary does not use integer as key.");
    auto it = m_intIndex.find(key);
    return it == m_intIndex.end() ? nullptr : it->second->m_pObject;
}

// Returns a stored CCString itself, not a copy; other kinds are written into a new string on each
// call.
static const CCString* valueAsString(CCObject* pObject) {
    if (!pObject)
        return CCString::create("");
    if (CCString* s = dynamic_cast<CCString*>(pObject))
        return s;
    if (CCInteger* i = dynamic_cast<CCInteger*>(pObject))
        return CCString::createWithFormat("%d", i->getValue());
    // Six significant digits: 0.5 gives "0.5" and 1234567 gives "1.23457e+06".
    if (CCFloat* f = dynamic_cast<CCFloat*>(pObject))
        return CCString::createWithFormat("%g", (double)f->getValue());
    // 17 significant digits are enough to read the same double back.
    if (CCDouble* d = dynamic_cast<CCDouble*>(pObject))
        return CCString::createWithFormat("%.17g", d->getValue());
    if (CCBool* b = dynamic_cast<CCBool*>(pObject))
        return CCString::create(b->getValue() ? "true" : "false");
    return CCString::create("");
}

const CCString* CCDictionary::valueForKey(const std::string& key) {
    return valueAsString(objectForKey(key));
}

const CCString* CCDictionary::valueForKey(intptr_t key) {
    return valueAsString(objectForKey(key));
}

void CCDictionary::appendElement(CCDictElement* pElement) {
    // The element's own next pointer is already null from its constructor, so it can become the
    // tail as it is.
    pElement->m_pPrev = m_pLast;
    if (m_pLast) {
        m_pLast->m_pNext = pElement;
    } else {
        m_pFirst = pElement;
    }
    m_pLast = pElement;
}

template <typename Key>
void CCDictionary::setObjectIn(std::unordered_map<Key, CCDictElement*>& index, CCDictType keyType,
                               const char* wrongKind, CCObject* pObject, const Key& key) {
    (void)CCCheckArg(pObject, "Invalid Argument!");
    if (!pObject)
        return;
    // Reached only with a non-null value, so a rejected null does not fix the key kind.
    if (m_eDictType == kCCDictUnknown)
        m_eDictType = keyType;
    (void)CCCheckArg(m_eDictType == keyType, wrongKind);
    if (m_eDictType != keyType)
        return;
    auto it = index.find(key);
    if (it != index.end()) {
        // Retain comes before release: storing the same object again could otherwise free it. The
        // element also points to the new value before the old one is released, in case its
        // destructor reads this dictionary.
        pObject->retain();
        CCObject* old = it->second->m_pObject;
        it->second->m_pObject = pObject;
        old->release();
        return;
    }
    pObject->retain();
    CCDictElement* e;
    // Chosen at compile time, as each element constructor takes just one kind of key.
    if constexpr (std::is_same<Key, std::string>::value)
        e = new CCDictElement(key.c_str(), pObject);
    else
        e = new CCDictElement(key, pObject);
    index.emplace(key, e);
    appendElement(e);
}

void CCDictionary::setObject(CCObject* pObject, const std::string& key) {
    setObjectIn(m_strIndex, kCCDictStr, "this dictionary does not use string as key.", pObject,
                key);
}

void CCDictionary::setObject(CCObject* pObject, intptr_t key) {
    setObjectIn(m_intIndex, kCCDictInt, "this dictionary does not use integer as key.", pObject,
                key);
}

// The caller must have erased the index entry first, or the index would keep a pointer to a
// deleted element. A missing neighbour means the element was at that end of the list, so the first
// or last pointer moves instead.
void CCDictionary::unlinkAndDelete(CCDictElement* e) {
    if (e->m_pPrev) {
        e->m_pPrev->m_pNext = e->m_pNext;
    } else {
        m_pFirst = e->m_pNext;
    }
    if (e->m_pNext) {
        e->m_pNext->m_pPrev = e->m_pPrev;
    } else {
        m_pLast = e->m_pPrev;
    }
    // Saved because the element is deleted before the value is released.
    CCObject* object = e->m_pObject;
    delete e;
    object->release();
}

void CCDictionary::removeObjectForKey(const std::string& key) {
    if (m_eDictType != kCCDictStr)
        return;
    auto it = m_strIndex.find(key);
    if (it == m_strIndex.end())
        return;
    // The key may be the element's own string, when called through removeObjectForElememt, so it
    // must not be read after the element is deleted.
    CCDictElement* e = it->second;
    m_strIndex.erase(it);
    unlinkAndDelete(e);
}

void CCDictionary::removeObjectForKey(intptr_t key) {
    if (m_eDictType != kCCDictInt)
        return;
    auto it = m_intIndex.find(key);
    if (it == m_intIndex.end())
        return;
    CCDictElement* e = it->second;
    m_intIndex.erase(it);
    unlinkAndDelete(e);
}

void CCDictionary::removeObjectsForKeys(CCArray* pKeyArray) {
    if (!pKeyArray)
        return;
    CCObject* pObj = nullptr;
    // Entries that are neither CCString nor CCInteger are skipped, and keys of the wrong kind
    // remove nothing.
    CCARRAY_FOREACH(pKeyArray, pObj) {
        if (CCString* s = dynamic_cast<CCString*>(pObj)) {
            removeObjectForKey(s->m_sString);
        } else if (CCInteger* i = dynamic_cast<CCInteger*>(pObj)) {
            removeObjectForKey((intptr_t)i->getValue());
        }
    }
}

void CCDictionary::removeObjectForElememt(CCDictElement* pElement) {
    if (!pElement)
        return;
    if (m_eDictType == kCCDictStr) {
        removeObjectForKey(pElement->m_strKey);
    } else if (m_eDictType == kCCDictInt) {
        removeObjectForKey(pElement->m_iKey);
    }
}

// Detaches the whole list and empties both indexes before the first release, so code run by a
// destructor sees an empty dictionary. The key kind stays: one that held string keys still refuses
// integer keys afterwards.
void CCDictionary::removeAllObjects() {
    CCDictElement* e = m_pFirst;
    m_pFirst = m_pLast = nullptr;
    m_strIndex.clear();
    m_intIndex.clear();
    while (e) {
        // Read before the delete, which takes the link with it.
        CCDictElement* next = e->m_pNext;
        CCObject* object = e->m_pObject;
        delete e;
        object->release();
        e = next;
    }
}

// Copies each value through its own copy method, in list order; a value whose copy is null is left
// out. The result carries a reference that the caller owns.
CCObject* CCDictionary::copyWithZone(CCZone*) {
    CCDictionary* pNewDict = new CCDictionary();
    for (CCDictElement* e = m_pFirst; e; e = e->m_pNext) {
        CCObject* c = e->m_pObject->copy();
        if (!c)
            continue;
        if (m_eDictType == kCCDictInt) {
            pNewDict->setObject(c, e->m_iKey);
        } else {
            pNewDict->setObject(c, e->m_strKey);
        }
        // Gives up the reference from copy, since setObject took its own: the count goes 1, 2, 1.
        c->release();
    }
    return pNewDict;
}

CCObject* CCDictionary::randomObject() {
    unsigned int n = count();
    if (n == 0)
        return nullptr;
    // The remainder lies in 0 to n - 1 and is the number of steps from the head: with 3 elements,
    // a rand() of 7 gives 1, the second element.
    unsigned int pick = static_cast<unsigned int>(rand()) % n;
    CCDictElement* e = m_pFirst;
    while (pick-- > 0 && e)
        e = e->m_pNext;
    return e ? e->m_pObject : nullptr;
}

CCDictionary* CCDictionary::create() {
    CCDictionary* pRet = new CCDictionary();
    pRet->autorelease();
    return pRet;
}

CCDictionary* CCDictionary::createWithDictionary(CCDictionary* srcDict) {
    if (!srcDict)
        return nullptr;
    CCDictionary* pNewDict = static_cast<CCDictionary*>(srcDict->copy());
    pNewDict->autorelease();
    return pNewDict;
}

// Leaves the result out of the autorelease pool, whose shared list has no lock, so the caller must
// release it.
CCDictionary* CCDictionary::createWithContentsOfFileThreadSafe(const char* pFileName) {
    return CCFileUtils::sharedFileUtils()->createCCDictionaryWithContentsOfFile(
        pFileName ? pFileName : "");
}

CCDictionary* CCDictionary::createWithContentsOfFile(const char* pFileName) {
    CCDictionary* pRet = createWithContentsOfFileThreadSafe(pFileName);
    // Here the pool takes over the reference, so this form belongs on the thread that drains the
    // pool.
    if (pRet)
        pRet->autorelease();
    return pRet;
}

bool CCDictionary::writeToFile(const char* fullPath) {
    return CCFileUtils::sharedFileUtils()->writeToFile(this, fullPath ? fullPath : "");
}

NS_CC_END
