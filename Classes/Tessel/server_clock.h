// ServerClock: the estimate of the game server's clock kept from time requests (message type 0)
// and their replies (type 4, an 8-byte little-endian stamp in milliseconds). Not thread-safe:
// the connection guards it with its time lock.
#ifndef __TESSEL_SERVER_CLOCK_H__
#define __TESSEL_SERVER_CLOCK_H__

#include <cstdint>

#include "buffer.h"

namespace Tessel {

class ServerClock {
public:
    // A time request leaves at `now` (engine clock, ms) and `steadyMicros` (steady clock, µs).
    void request(int64_t now, int64_t steadyMicros);
    // A time reply arrives. It is used only when it answers a request, holds a stamp and has a
    // round trip of at least 1 ms: the longer of the engine clock's (which tests drive) and the
    // steady clock's (the real one, which counts when the engine clock stands still between
    // frames, as in --fixed-dt runs). Then the stamp is consumed from `body`, the server time
    // is stamp - round trip / 2, and the result is true. A reply that cannot be used leaves
    // body and clock as they were.
    bool reply(Buffer& body, int64_t now, int64_t steadyMicros);
    // The server clock at `now`: the local clock before any usable reply.
    double read(int64_t now) const;

private:
    int64_t m_lastRequest = 0;
    int64_t m_lastRequestSteady = 0;
    int64_t m_lastReply = 0;
    int64_t m_serverTime = 0;
};

}  // namespace Tessel

#endif
