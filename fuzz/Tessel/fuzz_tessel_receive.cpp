// The receive path of the game connection: server bytes arriving in reads of any size, cut into
// frames, flagged frames deciphered with a read key. Input layout: byte 0 selects the key (odd:
// a 32-byte key, even: none), byte 1 seeds the read sizes, the rest is the stream.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    Tessel::AesCipher cipher("0123456789abcdef0123456789abcdef");
    Tessel::AesCipher* key = (data[0] & 1) ? &cipher : nullptr;
    uint32_t seed = data[1];
    data += 2;
    size -= 2;

    Tessel::Buffer input;
    size_t offset = 0;
    bool framed = true;
    while (offset < size && framed) {
        // One "read": a chunk of 1 to 256 bytes, appended without copying as the connection does.
        seed = seed * 1103515245u + 12345u;
        size_t n = 1 + (seed >> 16) % 256;
        if (n > size - offset)
            n = size - offset;
        Tessel::Buffer chunk;
        chunk.copyIn(data + offset, (uint32_t)n);
        input.copyIn(chunk);
        offset += n;
        framed = Tessel::cutServerFrames(
            input, [&] { return key; },
            [&](ProtocolPacket* packet) {
                // Read the packet to its end, as a script would, then free it.
                while (packet->size() >= 4)
                    packet->readInt();
                packet->readInt();  // past the end: zero, nothing read outside
                delete packet;
            });
    }
    return 0;
}
