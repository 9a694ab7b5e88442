// base64_decode on any text (what the scripts hand it may come from the server), and the
// round trip: decoding what base64_encode made gives the bytes back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "crypto_helper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string decoded = Tessel::base64Decode(text);
    if (decoded.size() > size)
        std::abort();  // never more bytes than characters
    if (Tessel::base64Decode(Tessel::base64Encode(text)) != text)
        std::abort();
    return 0;
}
