// An observer of every frame a game connection sends or receives, for developer tools (the
// shell's network inspector and session recorder install one at launch; nothing is installed
// otherwise). It sees the plain packet, never a key.
//
// Sent frames are reported on the thread that calls sendPacket (the main thread); received
// frames on the connection's I/O thread, as they are cut from the stream: a tap must be
// thread-safe and quick.
#ifndef __TESSEL_FRAME_TAP_H__
#define __TESSEL_FRAME_TAP_H__

#include <cstdint>

#include "buffer.h"

namespace Tessel {

struct FrameTapEvent {
    bool outgoing;         // sent by the client (else received)
    int32_t type;          // message type
    uint32_t wireLength;   // bytes on the wire, the 4-byte header included
    bool encrypted;        // the payload crossed enciphered
    uint32_t sequence;     // sequence number of an encrypted send; 0 otherwise
    const Buffer* packet;  // the plain packet: type (4 bytes, little-endian), then the body
};

using FrameTap = void (*)(const FrameTapEvent& event);

// Installs the tap (nullptr: none). Install it before connections start.
void setFrameTap(FrameTap tap);
FrameTap frameTap();

// What the connection calls; does nothing without a tap.
void tapFrame(bool outgoing, int32_t type, uint32_t wireLength, bool encrypted, uint32_t sequence,
              const Buffer& packet);

}  // namespace Tessel

#endif
