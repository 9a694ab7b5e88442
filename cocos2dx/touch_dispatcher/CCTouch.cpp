/*
 * Converts the stored view points on every call and caches nothing, so results follow whatever
 * conversion CCScreenMetrics applies at that moment.
 */
#include "CCTouch.h"

#include "CCScreenMetrics.h"

NS_CC_BEGIN

CCPoint CCTouch::getLocation() const {
    return CCScreenMetrics::convertToGL(m_point);
}

CCPoint CCTouch::getPreviousLocation() const {
    return CCScreenMetrics::convertToGL(m_prevPoint);
}

CCPoint CCTouch::getStartLocation() const {
    return CCScreenMetrics::convertToGL(m_startPoint);
}

CCPoint CCTouch::getDelta() const {
    // Both points are converted before subtracting, so a finger moving up the screen gives a
    // positive y.
    return getLocation() - getPreviousLocation();
}

NS_CC_END
