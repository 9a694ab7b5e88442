// stripPadding and decryptBuffer/decryptBuffer1 on any bytes, split over any number of
// segments. Input layout: byte 0 is the key length (0-63), then the key, then the data; the
// data is cut into segments at every byte value 0xA5 so windows on one array are exercised too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "crypto_helper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    size_t keyLength = data[0] % 64;
    if (size < 1 + keyLength)
        return 0;
    std::string key(reinterpret_cast<const char*>(data + 1), keyLength);
    const uint8_t* bytes = data + 1 + keyLength;
    size_t length = size - 1 - keyLength;

    // One shared array, viewed as several windows.
    Tessel::Buffer whole;
    whole.copyIn(bytes, (uint32_t)length);
    Tessel::Buffer source;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i) {
        if (i == length || bytes[i] == 0xA5) {
            Tessel::Buffer piece(whole);
            piece.consume((uint32_t)start);
            piece.truncate((uint32_t)(i - start));
            source.copyIn(piece);
            start = i;
        }
    }

    Tessel::Buffer chunked, single;
    bool ok = Tessel::decryptBuffer(source, chunked, key);
    bool ok1 = Tessel::decryptBuffer1(source, single, key);
    if (ok != ok1 || source.readAvailable() != length)
        __builtin_trap();
    if (ok && (chunked.readAvailable() > length || chunked.readAvailable() + 16 < length))
        __builtin_trap();

    Tessel::Buffer padded(source);
    uint32_t removed = Tessel::stripPadding(padded);
    if (removed > 16 || padded.readAvailable() + removed != length)
        __builtin_trap();

    // What encryptBuffer makes, decryptBuffer undoes.
    Tessel::Buffer sealed, opened;
    Tessel::encryptBuffer(source, sealed, key);
    if (!Tessel::decryptBuffer(sealed, opened, key) || opened.readAvailable() != length)
        __builtin_trap();
    return 0;
}
