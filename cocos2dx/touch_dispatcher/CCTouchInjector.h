// Sends a touch at a world point (GL points, origin bottom left) through the director's view,
// exactly as the desktop's mouse or touch input would arrive: the point is turned into frame
// pixels of the view and handed to handleTouchesBegin/Move/End/Cancel, which feed the touch
// dispatcher. The test kit and the unit tests use it.
#ifndef __CC_TOUCH_INJECTOR_H__
#define __CC_TOUCH_INJECTOR_H__

#include <string>

#include "CCPlatformMacros.h"

NS_CC_BEGIN

// phase: CCTOUCHBEGAN_INDEX … CCTOUCHCANCELLED_INDEX. False with a reason when there is no
// view or the phase is unknown.
bool ccInjectTouch(int phase, int id, float x, float y, std::string& error);

NS_CC_END

#endif
