// The server clock: time requests, replies of any body and any stamp, and reads of the clock,
// on engine and steady clocks that move by any amount (also backwards). Nothing may overflow
// or read outside a reply. Input: a run of 9-byte steps, the first byte the step kind.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "server_clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Tessel::ServerClock clock;
    int64_t now = 1700000000000LL;
    int64_t steady = 0;
    for (size_t at = 0; at + 9 <= size; at += 9) {
        int64_t value;
        std::memcpy(&value, data + at + 1, 8);
        switch (data[at] % 5) {
            case 0:
                now += value % 100000;
                break;
            case 1:
                steady += value % 100000000;
                break;
            case 2:
                clock.request(now, steady);
                break;
            case 3: {
                // A reply whose body is the next bytes of the input, of the length asked.
                size_t length = std::min<size_t>((uint8_t)value % 17, size - at - 9);
                Tessel::Buffer body;
                body.copyIn(data + at + 9, (uint32_t)length);
                clock.reply(body, now, steady);
                break;
            }
            default: {
                volatile double read = clock.read(now);
                (void)read;
            }
        }
    }
    return 0;
}
