/*
 * Moves the frozen engine clock in whole microseconds, carrying each division's remainder into the
 * next frame.
 */
#include "FrameClock.h"

#include "CCClock.h"

namespace brightmoor {

void FrameClock::freeze() {
    cocos2d::CCClock::freezeAt(cocos2d::CCClock::nowMicroseconds());
    m_remainder = 0;
}

int64_t FrameClock::advanceFrame() {
    // From zero, the steps are 16666, 16667 and 16667, leaving 40, 20 and 0.
    m_remainder += 1000000;
    int64_t step = m_remainder / kFramesPerSecond;
    m_remainder %= kFramesPerSecond;
    cocos2d::CCClock::freezeAt(cocos2d::CCClock::nowMicroseconds() + step);
    return step;
}

}  // namespace brightmoor
