/*
 * Keeps a growable list of points, each one a separate heap object owned by the array. All
 * replacement of the list goes through setControlPoints, which frees the old points, and the
 * destructor uses the same path by passing null. The list may be null until the first init or
 * insertion, so the methods check for that. reverse and copyWithZone build new arrays with their
 * own points, while reverseInline reorders the existing ones.
 */
#include "CCPointArray.h"

#include <algorithm>

NS_CC_BEGIN

CCPointArray* CCPointArray::create(unsigned int capacity) {
    CCPointArray* ret = new CCPointArray();
    if (ret->initWithCapacity(capacity)) {
        ret->autorelease();
        return ret;
    }
    delete ret;
    return nullptr;
}

CCPointArray::CCPointArray() : m_pControlPoints(nullptr) {}

CCPointArray::~CCPointArray() {
    setControlPoints(nullptr);
}

bool CCPointArray::initWithCapacity(unsigned int capacity) {
    // Initialising an array that already has points frees them, because setControlPoints drops the
    // old list.
    setControlPoints(new std::vector<CCPoint*>());
    // A capacity is a hint (the scripts pass any number); a huge one is not reserved up front.
    m_pControlPoints->reserve(std::min(capacity, 4096u));
    return true;
}

void CCPointArray::setControlPoints(std::vector<CCPoint*>* controlPoints) {
    // Passing the list already held must do nothing; going on would free it and then store the
    // dangling pointer.
    if (controlPoints == m_pControlPoints)
        return;
    if (m_pControlPoints) {
        for (CCPoint* p : *m_pControlPoints)
            delete p;
        delete m_pControlPoints;
    }
    // The array now owns the list and its points: both must come from new, and the caller must not
    // delete them.
    m_pControlPoints = controlPoints;
}

const std::vector<CCPoint*>* CCPointArray::getControlPoints() {
    // The list is still owned by the array, and a later setControlPoints or initWithCapacity makes
    // this pointer invalid.
    return m_pControlPoints;
}

void CCPointArray::addControlPoint(CCPoint controlPoint) {
    if (!m_pControlPoints)
        initWithCapacity(4);
    m_pControlPoints->push_back(new CCPoint(controlPoint));
}

void CCPointArray::insertControlPoint(CCPoint& controlPoint, unsigned int index) {
    if (!m_pControlPoints)
        initWithCapacity(4);
    // An index past the end appends: with 3 points, index 10 becomes 3. Unlike this, replace and
    // remove ignore an index out of range.
    if (index > m_pControlPoints->size())
        index = (unsigned int)m_pControlPoints->size();
    m_pControlPoints->insert(m_pControlPoints->begin() + index, new CCPoint(controlPoint));
}

void CCPointArray::replaceControlPoint(CCPoint& controlPoint, unsigned int index) {
    if (!m_pControlPoints || index >= m_pControlPoints->size())
        return;
    *(*m_pControlPoints)[index] = controlPoint;
}

CCPoint CCPointArray::getControlPointAtIndex(unsigned int index) {
    if (!m_pControlPoints || m_pControlPoints->empty())
        return CCPointZero;
    // The empty case has returned above, so size - 1 can't wrap around. With 3 points, index 7
    // reads point 2.
    index = std::min(index, (unsigned int)m_pControlPoints->size() - 1);
    return *(*m_pControlPoints)[index];
}

void CCPointArray::removeControlPointAtIndex(unsigned int index) {
    if (!m_pControlPoints || index >= m_pControlPoints->size())
        return;
    // The vector holds raw pointers and erase frees just the slot, so the point is deleted first.
    delete (*m_pControlPoints)[index];
    m_pControlPoints->erase(m_pControlPoints->begin() + index);
}

unsigned int CCPointArray::count() {
    return m_pControlPoints ? (unsigned int)m_pControlPoints->size() : 0;
}

CCPointArray* CCPointArray::reverse() {
    // The result comes from create and is autoreleased; a caller that keeps it must retain it.
    CCPointArray* ret = CCPointArray::create(count());
    if (m_pControlPoints) {
        for (auto it = m_pControlPoints->rbegin(); it != m_pControlPoints->rend(); ++it)
            ret->addControlPoint(**it);
    }
    return ret;
}

void CCPointArray::reverseInline() {
    if (m_pControlPoints)
        std::reverse(m_pControlPoints->begin(), m_pControlPoints->end());
}

CCObject* CCPointArray::copyWithZone(CCZone*) {
    // Not autoreleased, unlike the result of reverse: the caller owns the one reference and must
    // release it.
    CCPointArray* ret = new CCPointArray();
    ret->initWithCapacity(count());
    if (m_pControlPoints) {
        for (CCPoint* p : *m_pControlPoints)
            ret->addControlPoint(*p);
    }
    return ret;
}

NS_CC_END
