// The synchronous frame read of the phase before start (GameConnection::readRawPacket): server
// bytes arriving in receives of any size, the end of the stream anywhere. Input layout: byte 0
// seeds the receive sizes, the rest is what the server sends before it closes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "frame_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    uint32_t seed = data[0];
    const uint8_t* stream = data + 1;
    size_t left = size - 1;
    // A receive of at most `max` bytes: a seeded share of what is left, 0 at the end.
    auto receive = [&](Tessel::Buffer& into, uint32_t max) -> int {
        if (left == 0)
            return 0;
        seed = seed * 1103515245u + 12345u;
        size_t n = 1 + (seed >> 16) % 64;
        n = std::min<size_t>(std::min<size_t>(n, max), left);
        into.copyIn(stream, (uint32_t)n);
        stream += n;
        left -= n;
        return (int)n;
    };
    for (int frames = 0; frames < 64; ++frames) {
        ProtocolPacket* packet = Tessel::readRawFrame(receive);
        if (!packet)
            break;
        while (packet->size() > 0)
            packet->readChar();
        delete packet;
    }
    return 0;
}
