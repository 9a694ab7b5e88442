// A retaining dictionary of engine objects keyed by strings or by integers (one key kind per
// dictionary). Iteration follows insertion order; replacing a value keeps its place.
#ifndef __CC_DICTIONARY_H__
#define __CC_DICTIONARY_H__

#include <cstdint>
#include <string>
#include <unordered_map>

#include "CCArray.h"
#include "CCString.h"

NS_CC_BEGIN

class CCDictionary;

class CCDictElement {
public:
    const char* getStrKey() const { return m_strKey.c_str(); }
    intptr_t getIntKey() const { return m_iKey; }
    CCObject* getObject() const { return m_pObject; }

private:
    CCDictElement(const char* pszKey, CCObject* pObject);
    CCDictElement(intptr_t iKey, CCObject* pObject);
    ~CCDictElement();

    std::string m_strKey;
    intptr_t m_iKey;
    CCObject* m_pObject;
    CCDictElement* m_pPrev;
    CCDictElement* m_pNext;

    friend class CCDictionary;

public:
    // Next element in insertion order (used by CCDICT_FOREACH).
    CCDictElement* next() const { return m_pNext; }
};

// Iterates a dictionary in insertion order; removing the current element is safe.
#define CCDICT_FOREACH(__dict__, __el__)                                                       \
    for (cocos2d::CCDictElement* __next_##__el__ =                                             \
             ((__el__) = (__dict__) ? (__dict__)->firstElement() : nullptr) ? (__el__)->next() \
                                                                            : nullptr;         \
         (__el__) != nullptr;                                                                  \
         (__el__) = __next_##__el__, __next_##__el__ = (__el__) ? (__el__)->next() : nullptr)

class CCDictionary : public CCObject {
public:
    CCDictionary();
    ~CCDictionary();

    unsigned int count();
    // All keys in insertion order, as CCString or CCInteger objects.
    CCArray* allKeys();
    CCArray* allKeysForObject(CCObject* object);

    CCObject* objectForKey(const std::string& key);
    CCObject* objectForKey(intptr_t key);
    // The value as a string: a CCString as it is, a CCInteger/CCFloat/CCDouble/CCBool written
    // out; an empty string when missing.
    const CCString* valueForKey(const std::string& key);
    const CCString* valueForKey(intptr_t key);

    void setObject(CCObject* pObject, const std::string& key);
    void setObject(CCObject* pObject, intptr_t key);

    void removeObjectForKey(const std::string& key);
    void removeObjectForKey(intptr_t key);
    void removeObjectsForKeys(CCArray* pKeyArray);
    void removeObjectForElememt(CCDictElement* pElement);
    void removeAllObjects();

    virtual CCObject* copyWithZone(CCZone* pZone);
    CCObject* randomObject();

    static CCDictionary* create();
    static CCDictionary* createWithDictionary(CCDictionary* srcDict);
    // A dictionary from an XML property list; null when it cannot be read or parsed.
    static CCDictionary* createWithContentsOfFile(const char* pFileName);
    static CCDictionary* createWithContentsOfFileThreadSafe(const char* pFileName);
    bool writeToFile(const char* fullPath);

    CCDictElement* firstElement() const { return m_pFirst; }

    enum CCDictType { kCCDictUnknown = 0, kCCDictStr, kCCDictInt };
    CCDictType m_eDictType;

private:
    // Both setObject forms: the key kind check, then replace in place or append.
    template <typename Key>
    void setObjectIn(std::unordered_map<Key, CCDictElement*>& index, CCDictType keyType,
                     const char* wrongKind, CCObject* pObject, const Key& key);
    void appendElement(CCDictElement* pElement);
    void unlinkAndDelete(CCDictElement* pElement);

    std::unordered_map<std::string, CCDictElement*> m_strIndex;
    std::unordered_map<intptr_t, CCDictElement*> m_intIndex;
    CCDictElement* m_pFirst;
    CCDictElement* m_pLast;
};

NS_CC_END

#endif
