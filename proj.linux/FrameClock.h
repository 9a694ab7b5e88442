// The test clock of --fixed-dt and --test runs: frozen, and moved by exactly 1/60 s per frame
// (16,666 or 16,667 microseconds, summing to one second every 60 frames).
#ifndef __BRIGHTMOOR_FRAME_CLOCK_H__
#define __BRIGHTMOOR_FRAME_CLOCK_H__

#include <cstdint>

namespace brightmoor {

class FrameClock {
public:
    static constexpr int kFramesPerSecond = 60;

    // Freezes the engine clock (CCClock) at the current time; later frames move it.
    void freeze();
    // Moves the engine clock by one frame. Returns the microseconds it moved.
    int64_t advanceFrame();

private:
    int64_t m_remainder = 0;
};

}  // namespace brightmoor

#endif
