// One finger on the screen: its id and its current, previous and first locations. Locations
// are stored in view coordinates (points, origin top left) as the view delivers them; the
// getLocation family converts them to GL/world coordinates (origin bottom left).
#ifndef __CC_TOUCH_H__
#define __CC_TOUCH_H__

#include "CCGeometry.h"
#include "CCObject.h"

NS_CC_BEGIN

class CCTouch : public CCObject {
public:
    CCTouch() : m_nId(0), m_startPointCaptured(false) {}

    // World (GL) coordinates.
    CCPoint getLocation() const;
    CCPoint getPreviousLocation() const;
    CCPoint getStartLocation() const;
    // Current minus previous location, in world coordinates.
    CCPoint getDelta() const;

    // View coordinates, as delivered.
    CCPoint getLocationInView() const { return m_point; }
    CCPoint getPreviousLocationInView() const { return m_prevPoint; }
    CCPoint getStartLocationInView() const { return m_startPoint; }

    // Called by the view for every event of this finger (x, y in view points).
    void setTouchInfo(int id, float x, float y) {
        m_nId = id;
        m_prevPoint = m_point;
        m_point.x = x;
        m_point.y = y;
        if (!m_startPointCaptured) {
            m_startPoint = m_point;
            m_prevPoint = m_point;
            m_startPointCaptured = true;
        }
    }
    int getID() const { return m_nId; }

private:
    int m_nId;
    bool m_startPointCaptured;
    CCPoint m_startPoint;
    CCPoint m_point;
    CCPoint m_prevPoint;
};

// The event a touch phase travels with; it carries nothing of its own.
class CCEvent : public CCObject {};

NS_CC_END

#endif
