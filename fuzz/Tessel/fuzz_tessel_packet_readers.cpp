// The packet readers on server and map bytes: a body of any bytes read by a script that asks
// for any fields in any order (readString(n) of any n, readLLongString, the sub operations at
// any offset, doubles and floats of any bits). Input: byte 0 is the number of steps' bytes k;
// the next k bytes are the steps, the rest is the body.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ProtocolPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    size_t steps = std::min<size_t>(data[0], size - 1);
    const uint8_t* step = data + 1;
    ProtocolPacket packet(reinterpret_cast<const char*>(data + 1 + steps), (int)(size - 1 - steps));
    volatile double sink = 0;
    for (size_t i = 0; i < steps; ++i) {
        uint8_t op = step[i];
        double argument = (double)(int8_t)op * 3.5;  // negative, fractional and large offsets
        switch (op % 16) {
            case 0:
                sink = packet.readChar();
                break;
            case 1:
                sink = packet.readUChar();
                break;
            case 2:
                sink = packet.subChar(argument);
                break;
            case 3:
                sink = packet.readShort();
                break;
            case 4:
                sink = packet.readUShort();
                break;
            case 5:
                sink = packet.subShort(argument);
                break;
            case 6:
                sink = packet.readInt();
                break;
            case 7:
                sink = packet.readUInt();
                break;
            case 8:
                sink = packet.readFloat();
                break;
            case 9:
                sink = packet.readDouble();
                break;
            case 10:
                sink = packet.readLongLong();
                break;
            case 11:
                sink = (double)packet.readLLongString().size();
                break;
            case 12:
                sink = (double)packet.readString(op >> 4).size();
                break;
            case 13:
                sink = (double)packet.readString(argument * 1e6).size();
                break;
            case 14:
                sink = packet.size();
                break;
            default: {
                std::string text = packet.readString(2);
                packet.writeString(text, op >> 3);
            }
        }
    }
    (void)sink;
    return 0;
}
