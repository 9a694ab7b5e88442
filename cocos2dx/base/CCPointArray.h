// An array of points (paths of walking figures, spline actions).
#ifndef __CC_POINT_ARRAY_H__
#define __CC_POINT_ARRAY_H__

#include <vector>

#include "CCGeometry.h"

NS_CC_BEGIN

class CCPointArray : public CCObject {
public:
    static CCPointArray* create(unsigned int capacity);
    virtual ~CCPointArray();
    CCPointArray();

    bool initWithCapacity(unsigned int capacity);
    void addControlPoint(CCPoint controlPoint);
    void insertControlPoint(CCPoint& controlPoint, unsigned int index);
    void replaceControlPoint(CCPoint& controlPoint, unsigned int index);
    // The point at index, clamped into the array (0, 0 when it is empty).
    CCPoint getControlPointAtIndex(unsigned int index);
    void removeControlPointAtIndex(unsigned int index);
    unsigned int count();
    CCPointArray* reverse();
    void reverseInline();
    virtual CCObject* copyWithZone(CCZone* zone);

    const std::vector<CCPoint*>* getControlPoints();
    void setControlPoints(std::vector<CCPoint*>* controlPoints);

private:
    std::vector<CCPoint*>* m_pControlPoints;
};

NS_CC_END

#endif
