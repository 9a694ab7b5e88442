// The network inspector of --trace-net: one log line for every frame a game connection sends
// or receives —
//   net: sent type 10, 56 bytes, encrypted, seq 3: 0a000000...
//   net: received type 4, 16 bytes, plain: 04000000...
// the direction, message type, bytes on the wire (header included), whether the payload
// crossed enciphered, the sequence number of an encrypted send, and the first 64 bytes of the
// plain packet (message type, then body) as hex. The connection's keys are never shown.
#ifndef __BRIGHTMOOR_NET_TRACE_H__
#define __BRIGHTMOOR_NET_TRACE_H__

#include <string>

namespace Tessel {
struct FrameTapEvent;
}

namespace brightmoor {

// Bytes of a packet shown in a trace line.
static const unsigned kTracedBytes = 64;

// Installs the tracing tap on every game connection.
void startNetTrace();

// The line for one frame (without the log's prefix).
std::string netTraceLine(const Tessel::FrameTapEvent& event);

}  // namespace brightmoor

#endif
