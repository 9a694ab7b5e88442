/*
 * Holds one process-wide tap in an atomic pointer that tapFrame reads afresh for each frame.
 */
#include "frame_tap.h"

#include <atomic>

namespace Tessel {

namespace {
std::atomic<FrameTap> s_tap{nullptr};
}

void setFrameTap(FrameTap tap) {
    s_tap.store(tap);
}

FrameTap frameTap() {
    return s_tap.load();
}

void tapFrame(bool outgoing, int32_t type, uint32_t wireLength, bool encrypted, uint32_t sequence,
              const Buffer& packet) {
    // Loaded once, so a concurrent setFrameTap(nullptr) cannot null it before the call.
    FrameTap tap = s_tap.load();
    if (!tap)
        return;
    FrameTapEvent event{outgoing, type, wireLength, encrypted, sequence, &packet};
    tap(event);
}

}  // namespace Tessel
