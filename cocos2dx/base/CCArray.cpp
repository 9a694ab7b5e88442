/*
 * Keeps an ordered list of objects, holding one reference for each entry its operations add.
 * Additions retain the object, store it and then tell the observer; removals take it out of data
 * first and then pass it to letGo, which tells the observer and releases it. That order lets
 * callbacks and destructors see a consistent list. Reordering operations touch neither references
 * nor the observer.
 */
#include "CCArray.h"
#include "CCCheck.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>

#include "CCFileUtils.h"

NS_CC_BEGIN

// A capacity is a hint (the scripts pass any number); more than this is not reserved up front.
static const unsigned int kMaxReservedCapacity = 4096;

// A request for 1000000 reserves 4096 slots; the vector still grows past that as objects arrive.
static unsigned int reservedCapacity(unsigned int capacity) {
    return capacity < kMaxReservedCapacity ? capacity : kMaxReservedCapacity;
}

CCArray::CCArray() {}

CCArray::CCArray(unsigned int capacity) {
    data.reserve(reservedCapacity(capacity));
}

// An observer still set is told of each remaining object here, so its owner must outlive the array
// or clear the observer first.
CCArray::~CCArray() {
    removeAllObjects();
}

CCArray* CCArray::create() {
    CCArray* pArray = new CCArray();
    pArray->autorelease();
    return pArray;
}

CCArray* CCArray::createWithObject(CCObject* pObject) {
    CCArray* pArray = create();
    pArray->addObject(pObject);
    return pArray;
}

// Reading stops at the first null, so a null in the middle drops the arguments after it.
CCArray* CCArray::create(CCObject* pObject, ...) {
    CCArray* pArray = create();
    if (!pObject)
        return pArray;
    va_list args;
    va_start(args, pObject);
    for (CCObject* i = pObject; i; i = va_arg(args, CCObject*))
        pArray->addObject(i);
    va_end(args);
    return pArray;
}

CCArray* CCArray::createWithCapacity(unsigned int capacity) {
    CCArray* pArray = new CCArray(capacity);
    pArray->autorelease();
    return pArray;
}

CCArray* CCArray::createWithArray(CCArray* otherArray) {
    CCArray* pArray = create();
    pArray->initWithArray(otherArray);
    return pArray;
}

CCArray* CCArray::createWithContentsOfFile(const char* pFileName) {
    CCArray* pRet = createWithContentsOfFileThreadSafe(pFileName);
    if (pRet)
        pRet->autorelease();
    return pRet;
}

// The result is not autoreleased: the caller owns it, and createWithContentsOfFile above adds the
// autorelease.
CCArray* CCArray::createWithContentsOfFileThreadSafe(const char* pFileName) {
    return CCFileUtils::sharedFileUtils()->createCCArrayWithContentsOfFile(pFileName ? pFileName
                                                                                     : "");
}

bool CCArray::init() {
    removeAllObjects();
    return true;
}

bool CCArray::initWithObject(CCObject* pObject) {
    removeAllObjects();
    if (pObject)
        addObject(pObject);
    return true;
}

bool CCArray::initWithObjects(CCObject* pObject, ...) {
    removeAllObjects();
    if (!pObject)
        return true;
    va_list args;
    va_start(args, pObject);
    for (CCObject* i = pObject; i; i = va_arg(args, CCObject*))
        addObject(i);
    va_end(args);
    return true;
}

bool CCArray::initWithCapacity(unsigned int capacity) {
    removeAllObjects();
    // Reserved after the clearing, because removeAllObjects swaps the old buffer away and its
    // capacity with it.
    data.reserve(reservedCapacity(capacity));
    return true;
}

bool CCArray::initWithArray(CCArray* otherArray) {
    // Without this check the clearing below would empty the source before it was copied.
    if (otherArray == this)
        return true;
    removeAllObjects();
    if (otherArray)
        addObjectsFromArray(otherArray);
    return true;
}

// Compares pointers, not isEqual, and finds the first occurrence.
unsigned int CCArray::indexOfObject(CCObject* object) const {
    auto it = std::find(data.begin(), data.end(), object);
    return it == data.end() ? CC_INVALID_INDEX : static_cast<unsigned int>(it - data.begin());
}

CCObject* CCArray::lastObject() {
    return data.empty() ? nullptr : data.back();
}

CCObject* CCArray::randomObject() {
    if (data.empty())
        return nullptr;
    return data[static_cast<size_t>(rand()) % data.size()];
}

bool CCArray::containsObject(CCObject* object) const {
    return std::find(data.begin(), data.end(), object) != data.end();
}

// Compares by isEqual position by position, so the same objects in another order are not equal.
bool CCArray::isEqualToArray(CCArray* pOtherArray) {
    if (!pOtherArray || pOtherArray->count() != count())
        return false;
    for (unsigned int i = 0; i < count(); ++i) {
        if (!data[i]->isEqual(pOtherArray->data[i]))
            return false;
    }
    return true;
}

// The same object may be added twice; it then has two entries and two references.
void CCArray::addObject(CCObject* object) {
    (void)CCCheckArg(object, "Invalid parameter!");
    if (!object)
        return;
    object->retain();
    data.push_back(object);
    notifyAdded(object);
}

void CCArray::addObjectsFromArray(CCArray* otherArray) {
    if (!otherArray)
        return;
    // A copy is walked so that an array can be added to itself: [a, b] becomes [a, b, a, b], where
    // walking the growing vector would use invalid iterators.
    std::vector<CCObject*> objects = otherArray->data;
    for (CCObject* o : objects)
        addObject(o);
}

void CCArray::insertObject(CCObject* object, unsigned int index) {
    (void)CCCheckArg(object, "Invalid parameter!");
    if (!object)
        return;
    // An index past the end appends: 9 in an array of 3 becomes 3.
    if (index > data.size())
        index = static_cast<unsigned int>(data.size());
    object->retain();
    data.insert(data.begin() + index, object);
    notifyAdded(object);
}

void CCArray::removeLastObject(bool bReleaseObj) {
    if (data.empty())
        return;
    removeObjectAtIndex(count() - 1, bReleaseObj);
}

void CCArray::removeObject(CCObject* object, bool bReleaseObj) {
    unsigned int index = indexOfObject(object);
    if (index != CC_INVALID_INDEX)
        removeObjectAtIndex(index, bReleaseObj);
}

// With bReleaseObj false the array's reference is not dropped but passes to the caller, who must
// release it.
void CCArray::removeObjectAtIndex(unsigned int index, bool bReleaseObj) {
    if (index >= data.size())
        return;
    CCObject* object = data[index];
    data.erase(data.begin() + index);
    letGo(object, bReleaseObj);
}

void CCArray::removeObjectsInArray(CCArray* otherArray) {
    if (!otherArray)
        return;
    // Copied because otherArray may be this array. One occurrence goes per entry: [a, a, b]
    // without [a] leaves [a, b].
    std::vector<CCObject*> objects = otherArray->data;
    for (CCObject* o : objects)
        removeObject(o);
}

void CCArray::removeAllObjects() {
    // Release after emptying: a released object's destructor may look at this array.
    std::vector<CCObject*> objects;
    objects.swap(data);
    for (CCObject* o : objects)
        letGo(o, true);
}

// Moves the last object into the gap instead of shifting the rest, so order is lost: removing
// index 1 from [a, b, c, d] gives [a, d, c].
void CCArray::fastRemoveObjectAtIndex(unsigned int index) {
    if (index >= data.size())
        return;
    CCObject* object = data[index];
    data[index] = data.back();
    data.pop_back();
    letGo(object, true);
}

void CCArray::fastRemoveObject(CCObject* object) {
    unsigned int index = indexOfObject(object);
    if (index != CC_INVALID_INDEX)
        fastRemoveObjectAtIndex(index);
}

void CCArray::exchangeObject(CCObject* object1, CCObject* object2) {
    unsigned int index1 = indexOfObject(object1);
    unsigned int index2 = indexOfObject(object2);
    if (index1 == CC_INVALID_INDEX || index2 == CC_INVALID_INDEX)
        return;
    exchangeObjectAtIndex(index1, index2);
}

void CCArray::exchangeObjectAtIndex(unsigned int index1, unsigned int index2) {
    if (index1 >= data.size() || index2 >= data.size())
        return;
    std::swap(data[index1], data[index2]);
}

void CCArray::replaceObjectAtIndex(unsigned int index, CCObject* pObject, bool bReleaseObject) {
    if (index >= data.size() || !pObject)
        return;
    // Retained before the old object is let go: if both are the same object, releasing first could
    // destroy it.
    pObject->retain();
    CCObject* old = data[index];
    data[index] = pObject;
    notifyAdded(pObject);
    letGo(old, bReleaseObject);
}

void CCArray::reverseObjects() {
    std::reverse(data.begin(), data.end());
}

void CCArray::reduceMemoryFootprint() {
    // This is a request to the vector, which may keep the spare capacity.
    data.shrink_to_fit();
}

// Copies the objects themselves, not just the pointers. The caller owns the returned array, which
// is not autoreleased.
CCObject* CCArray::copyWithZone(CCZone*) {
    CCArray* pArray = new CCArray();
    pArray->data.reserve(data.size());
    for (CCObject* o : data) {
        CCObject* c = o->copy();
        // An object whose copy is null is skipped, so the result can be shorter than the source.
        if (c) {
            pArray->addObject(c);
            // addObject took its own reference, so the one that came with the copy is given back.
            c->release();
        }
    }
    return pArray;
}

NS_CC_END
