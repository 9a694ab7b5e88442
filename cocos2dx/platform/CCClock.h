// The one clock seam: every "now" of the client goes through here, so tests can drive time.
#ifndef __CC_CLOCK_H__
#define __CC_CLOCK_H__

#include <cstdint>
#include <functional>

#include "CCPlatformMacros.h"

NS_CC_BEGIN

class CCClock {
public:
    // Wall-clock milliseconds since the Unix epoch.
    static int64_t nowMilliseconds();
    // Wall-clock microseconds since the Unix epoch.
    static int64_t nowMicroseconds();

    // Replace the time source (microseconds since the epoch); an empty function restores the
    // system clock. The installed source must be safe to call from any thread.
    static void setSource(std::function<int64_t()> microsecondsSource);

    // Test helpers: freeze the clock at a value, then move it.
    static void freezeAt(int64_t microseconds);
    static void advanceMilliseconds(int64_t ms);
    static bool isFrozen();
};

NS_CC_END

#endif
