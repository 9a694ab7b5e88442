// Arbitrary bytes as a signed file: the first byte picks a key length (0-20), then the key,
// then the file. Decryption must never read outside the input and any plaintext must fit it.
#include <cstdint>
#include <cstdlib>

#include "CCCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    size_t keyLength = data[0] % 21;
    if (size < 1 + keyLength)
        return 0;
    const uint8_t* key = data + 1;
    const uint8_t* file = key + keyLength;
    size_t fileLength = size - 1 - keyLength;
    static const unsigned char sign[] = {'v', 'r', 'e', 'k'};
    if (!cocos2d::ccHasSignature(file, fileLength, sign, 4))
        return 0;
    size_t plainLength = 0;
    unsigned char* plain =
        cocos2d::ccDecryptPayload(file + 4, fileLength - 4, key, keyLength, &plainLength);
    if (plain) {
        if (plainLength > fileLength - 4 || plain[plainLength] != 0)
            std::abort();
        std::free(plain);
    }
    return 0;
}
