// An ordered, retaining array of engine objects.
#ifndef __CC_ARRAY_H__
#define __CC_ARRAY_H__

#include <vector>

#include "CCObject.h"
#include "CCCheck.h"

// Iterates an array front to back; stops at the end or at a null entry. The index is read
// again at every step, so removing objects behind the cursor is safe (not in front of it).
#define CCARRAY_FOREACH(__array__, __object__)                                           \
    if ((__array__) && (__array__)->count() > 0)                                         \
        for (unsigned int __idx_##__object__ = 0;                                        \
             __idx_##__object__ < (__array__)->count() &&                                \
             ((__object__) = (__array__)->objectAtIndex(__idx_##__object__)) != nullptr; \
             ++__idx_##__object__)

#define CCARRAY_FOREACH_REVERSE(__array__, __object__)                                       \
    if ((__array__) && (__array__)->count() > 0)                                             \
        for (unsigned int __idx_##__object__ = (__array__)->count();                         \
             __idx_##__object__ > 0 && __idx_##__object__ <= (__array__)->count() &&         \
             ((__object__) = (__array__)->objectAtIndex(__idx_##__object__ - 1)) != nullptr; \
             --__idx_##__object__)

NS_CC_BEGIN

#define CC_INVALID_INDEX 0xffffffff

class CCArray;

// Told of each change made through the array's operations (not through `data`), once the
// array is consistent again: `added` after it went in, `removed` after it left but before the
// array lets go of it. A node's child list uses this to keep its children's parent links true
// whatever a script does to the list.
typedef void (*CCArrayObserver)(void* owner, CCArray* array, CCObject* added, CCObject* removed);

class CCArray : public CCObject {
public:
    ~CCArray();

    static CCArray* create();
    // Objects up to a terminating null.
    static CCArray* create(CCObject* pObject, ...) __attribute__((sentinel));
    static CCArray* createWithObject(CCObject* pObject);
    static CCArray* createWithCapacity(unsigned int capacity);
    static CCArray* createWithArray(CCArray* otherArray);
    // An array from an XML property list whose root is an array; null when it cannot be read.
    static CCArray* createWithContentsOfFile(const char* pFileName);
    static CCArray* createWithContentsOfFileThreadSafe(const char* pFileName);

    bool init();
    bool initWithObject(CCObject* pObject);
    bool initWithObjects(CCObject* pObject, ...) __attribute__((sentinel));
    bool initWithCapacity(unsigned int capacity);
    bool initWithArray(CCArray* otherArray);

    unsigned int count() const { return static_cast<unsigned int>(data.size()); }
    unsigned int capacity() const { return static_cast<unsigned int>(data.capacity()); }
    unsigned int indexOfObject(CCObject* object) const;
    CCObject* objectAtIndex(unsigned int index) {
        (void)CCCheckArg(index < data.size(), "index out of range in objectAtIndex()");
        return index < data.size() ? data[index] : nullptr;
    }
    CCObject* lastObject();
    CCObject* randomObject();
    bool containsObject(CCObject* object) const;
    bool isEqualToArray(CCArray* pOtherArray);

    void addObject(CCObject* object);
    void addObjectsFromArray(CCArray* otherArray);
    void insertObject(CCObject* object, unsigned int index);

    void removeLastObject(bool bReleaseObj = true);
    void removeObject(CCObject* object, bool bReleaseObj = true);
    void removeObjectAtIndex(unsigned int index, bool bReleaseObj = true);
    void removeObjectsInArray(CCArray* otherArray);
    void removeAllObjects();
    void fastRemoveObject(CCObject* object);
    void fastRemoveObjectAtIndex(unsigned int index);

    void exchangeObject(CCObject* object1, CCObject* object2);
    void exchangeObjectAtIndex(unsigned int index1, unsigned int index2);
    void replaceObjectAtIndex(unsigned int uIndex, CCObject* pObject, bool bReleaseObject = true);
    void reverseObjects();
    void reduceMemoryFootprint();

    virtual CCObject* copyWithZone(CCZone* pZone);

    // One observer at a time; copies of the array do not inherit it.
    void setObserver(CCArrayObserver observer, void* owner) {
        m_pfnObserver = observer;
        m_pObserverOwner = owner;
    }

    // The objects themselves (retained by the array). Read-only use outside the class.
    std::vector<CCObject*> data;

public:
    CCArray();
    explicit CCArray(unsigned int capacity);

private:
    void notifyAdded(CCObject* object) {
        if (m_pfnObserver)
            m_pfnObserver(m_pObserverOwner, this, object, nullptr);
    }
    void notifyRemoved(CCObject* object) {
        if (m_pfnObserver)
            m_pfnObserver(m_pObserverOwner, this, nullptr, object);
    }
    // Lets go of an object that has left the array: the observer hears of it while the
    // array's reference still keeps it alive.
    void letGo(CCObject* object, bool release) {
        notifyRemoved(object);
        if (release)
            object->release();
    }

    CCArrayObserver m_pfnObserver = nullptr;
    void* m_pObserverOwner = nullptr;
};

NS_CC_END

#endif
