/*
 * Encrypts and decrypts byte buffers in place with XXTEA, on 32-bit words stored little-endian
 * whatever the machine's byte order. ccEncryptToSignedFile() writes a plain signature followed by
 * the enciphered words, the last of which holds the plaintext length. ccDecryptPayload() expects
 * the data after the signature, so its caller has to skip those bytes first. Both directions share
 * the key setup, the mixing function and the round count; changing one of these makes existing
 * data unreadable.
 */
#include "CCCipher.h"

#include <cstdlib>
#include <cstring>

namespace cocos2d {

static const uint32_t kDelta = 0x9E3779B9u;

static inline uint32_t load32(const unsigned char* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint32_t v;
    // memcpy copes with addresses that are not aligned to 4 bytes. Both branches give the same
    // value: bytes 01 02 03 04 load as 0x04030201.
    std::memcpy(&v, p, 4);
    return v;
#else
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
#endif
}

static inline void store32(unsigned char* p, uint32_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(p, &v, 4);
#else
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
#endif
}

void xxteaMakeKey(const unsigned char* key, size_t keyLength, uint32_t out[4]) {
    unsigned char padded[16] = {0};
    // A key longer than 16 bytes counts only by its first 16; a shorter one is filled up with
    // zeros.
    if (key && keyLength)
        std::memcpy(padded, key, keyLength < 16 ? keyLength : 16);
    for (int i = 0; i < 4; ++i)
        out[i] = load32(padded + 4 * i);
}

static inline uint32_t mix(uint32_t y, uint32_t z, uint32_t sum, uint32_t k) {
    return ((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (k ^ z));
}

static inline uint32_t roundsFor(size_t n) {
    // Short data gets more rounds: 2 words take 32, 52 take 7, and from 53 on it is 6. The callers
    // turn away n below 2, so n is never 0.
    return uint32_t(6 + 52 / n);
}

void xxteaEncryptBytes(unsigned char* v, size_t n, const uint32_t key[4]) {
    if (n < 2)
        return;
    uint32_t rounds = roundsFor(n);
    uint32_t sum = 0;
    uint32_t z = load32(v + 4 * (n - 1));
    do {
        sum += kDelta;
        uint32_t e = (sum >> 2) & 3;
        for (size_t p = 0; p < n - 1; ++p) {
            uint32_t y = load32(v + 4 * (p + 1));
            z = load32(v + 4 * p) + mix(y, z, sum, key[(p & 3) ^ e]);
            store32(v + 4 * p, z);
        }
        // The words form a ring: the last word's right neighbour is the first one, already changed
        // in this round.
        uint32_t y = load32(v);
        z = load32(v + 4 * (n - 1)) + mix(y, z, sum, key[((n - 1) & 3) ^ e]);
        store32(v + 4 * (n - 1), z);
    } while (--rounds);
}

// Decryption runs through the words from the last to the first; each step depends on the one
// before, so the speed comes from keeping everything in registers: the four key words of a
// round are picked once (k[(p & 3) ^ e] only depends on p & 3) and the loop is unrolled by
// four so each slot uses a fixed one.
void xxteaDecryptBytes(unsigned char* v, size_t n, const uint32_t key[4]) {
    if (n < 2)
        return;
    uint32_t rounds = roundsFor(n);
    uint32_t sum = rounds * kDelta;
    uint32_t y = load32(v);
    do {
        uint32_t e = (sum >> 2) & 3;
        const uint32_t k0 = key[0 ^ e], k1 = key[1 ^ e], k2 = key[2 ^ e], k3 = key[3 ^ e];
        const uint32_t kp[4] = {k0, k1, k2, k3};
        size_t p = n - 1;
        uint32_t z;
#define BM_XXTEA_STEP(P, K)                        \
    z = load32(v + 4 * ((P)-1));                   \
    y = load32(v + 4 * (P)) - mix(y, z, sum, (K)); \
    store32(v + 4 * (P), y);
        // Steps down until p & 3 is 3, so the unrolled loop can use fixed keys. With n = 10, words
        // 9 and 8 go here, 7 to 4 in the unrolled loop, 3 to 1 in the last loop, and word 0 after
        // it.
        while (p > 0 && (p & 3) != 3) {
            BM_XXTEA_STEP(p, kp[p & 3]);
            --p;
        }
        while (p >= 4) {
            BM_XXTEA_STEP(p, k3);
            BM_XXTEA_STEP(p - 1, k2);
            BM_XXTEA_STEP(p - 2, k1);
            BM_XXTEA_STEP(p - 3, k0);
            p -= 4;
        }
        while (p > 0) {
            BM_XXTEA_STEP(p, kp[p & 3]);
            --p;
        }
#undef BM_XXTEA_STEP
        z = load32(v + 4 * (n - 1));
        y = load32(v) - mix(y, z, sum, k0);
        store32(v, y);
        sum -= kDelta;
    } while (--rounds);
}

bool ccHasSignature(const unsigned char* data, size_t length, const unsigned char* sign,
                    size_t signLength) {
    if (!data || !sign || signLength == 0 || length < signLength)
        return false;
    return std::memcmp(data, sign, signLength) == 0;
}

unsigned char* ccDecryptPayload(const unsigned char* data, size_t length, const unsigned char* key,
                                size_t keyLength, size_t* outLength) {
    if (outLength)
        *outLength = 0;
    if (!data || length == 0)
        return nullptr;
    const size_t n = length / 4 + (length % 4 ? 1 : 0);
    if (n < 2)
        return nullptr;  // one word never holds a plaintext

    // The cipher works in place in the buffer that is handed out: 4·n bytes of words plus one
    // for the terminating NUL of the plaintext.
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(4 * n + 1));
    if (!buffer)
        return nullptr;
    std::memcpy(buffer, data, length);
    std::memset(buffer + length, 0, 4 * n + 1 - length);

    uint32_t k[4];
    xxteaMakeKey(key, keyLength, k);
    xxteaDecryptBytes(buffer, n, k);

    const uint64_t plainLength = load32(buffer + 4 * (n - 1));
    const uint64_t words = n;
    // The encryption rounds up to whole words and adds one for the length, so n words can hold
    // only 4n-7 to 4n-4 bytes: for n = 3, 5 to 8. The 64-bit types keep the sum from wrapping.
    if (plainLength + 7 < 4 * words || plainLength > 4 * words - 4) {
        std::free(buffer);
        return nullptr;
    }
    buffer[plainLength] = 0;
    if (outLength)
        *outLength = size_t(plainLength);
    // The caller owns the buffer and must release it with free().
    return buffer;
}

bool ccEncryptToSignedFile(const unsigned char* plain, size_t length, const unsigned char* key,
                           size_t keyLength, const unsigned char* sign, size_t signLength,
                           std::vector<unsigned char>& out) {
    // Clearing first leaves out empty on failure, and means plain must not point into it.
    out.clear();
    if (!plain || length == 0 || uint64_t(length) > 0xFFFFFFF0ull)
        return false;
    const size_t dataWords = length / 4 + (length % 4 ? 1 : 0);
    const size_t n = dataWords + 1;
    // Five bytes with a 4-byte signature need 2 + 1 words, so 4 + 12 = 16 bytes; the zeros fill
    // the unused end of the last data word.
    out.assign(signLength + 4 * n, 0);
    if (signLength)
        std::memcpy(out.data(), sign, signLength);
    unsigned char* words = out.data() + signLength;
    std::memcpy(words, plain, length);
    store32(words + 4 * (n - 1), uint32_t(length));
    uint32_t k[4];
    xxteaMakeKey(key, keyLength, k);
    xxteaEncryptBytes(words, n, k);
    return true;
}

}  // namespace cocos2d
