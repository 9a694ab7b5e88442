// The signed file format and the cipher: agreement with the published algorithm, the key
// rule, the length test, and hostile input; the packing tool's refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CCCipher.h"
#include "PackTool.h"
#include "TextbookBtea.h"

using namespace cocos2d;

namespace {

// The published algorithm, as the reference.
void referenceBtea(uint32_t* v, int n, const uint32_t key[4]) {
    // A positive n encrypts n words in place and a negative n decrypts them, so one entry point
    // gives the reference for both directions.
    textbook::btea(v, n, key);
}

// Writes each word with its lowest byte first, using shifts rather than a memory copy, so the
// result does not depend on the host's byte order. 0x6f766174 becomes the bytes 74 61 76 6f.
std::vector<unsigned char> wordsToBytes(const std::vector<uint32_t>& w) {
    std::vector<unsigned char> b(w.size() * 4);
    for (size_t i = 0; i < w.size(); ++i)
        for (int j = 0; j < 4; ++j)
            b[4 * i + j] = (w[i] >> (8 * j)) & 0xff;
    return b;
}

std::vector<unsigned char> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

const unsigned char* u(const char* s) {
    return reinterpret_cast<const unsigned char*>(s);
}

}  // namespace

// Runs the cipher under test and the reference side by side on the same random words. The counts
// start at 2, the smallest block the algorithm takes, and include both 52 and 53 because the round
// count is 6 + 52 / n in integer division: 7 rounds at 52 words, 6 from 53 on.
TEST(CipherTest, AgreesWithThePublishedAlgorithmForEveryWordCount) {
    std::mt19937 rng(7);
    uint32_t key[4] = {0x01234567, 0x89abcdef, 0xfedcba98, 0x76543210};
    for (int n : {2, 3, 4, 5, 6, 7, 8, 9, 13, 27, 52, 53, 100, 1023}) {
        std::vector<uint32_t> words(n);
        for (auto& w : words)
            w = rng();
        std::vector<uint32_t> expected = words;
        referenceBtea(expected.data(), n, key);
        std::vector<unsigned char> ours = wordsToBytes(words);
        // The length passed here counts 32-bit words, not bytes, although the buffer is a byte
        // array.
        xxteaEncryptBytes(ours.data(), n, key);
        ASSERT_EQ(ours, wordsToBytes(expected)) << "encrypt n=" << n;

        // Both buffers hold the same ciphertext at this point, so the reference and the tested
        // code decrypt from an equal start.
        referenceBtea(expected.data(), -n, key);
        xxteaDecryptBytes(ours.data(), n, key);
        ASSERT_EQ(ours, wordsToBytes(expected)) << "decrypt n=" << n;
        // Comparing with the untouched input catches a fault that both decryptions might share.
        ASSERT_EQ(ours, wordsToBytes(words)) << "round trip n=" << n;
    }
}

TEST(CipherTest, KeyIsZeroPaddedOrCutToSixteenBytes) {
    uint32_t k[4];
    xxteaMakeKey(u("tavo738291"), 10, k);
    EXPECT_EQ(k[0], 0x6f766174u);  // "tavo" little-endian
    EXPECT_EQ(k[1], 0x32383337u);  // "7382"
    EXPECT_EQ(k[2], 0x00003139u);  // "91" and two zero bytes
    EXPECT_EQ(k[3], 0u);
    uint32_t cut[4], exact[4];
    // The length covers all 21 characters, so the five after the sixteenth reach the function and
    // must be dropped by it.
    xxteaMakeKey(u("0123456789abcdefEXTRA"), 21, cut);
    xxteaMakeKey(u("0123456789abcdef"), 16, exact);
    EXPECT_EQ(std::memcmp(cut, exact, sizeof cut), 0);

    // A key differing only after byte 16 decrypts the same file.
    std::vector<unsigned char> file;
    ASSERT_TRUE(
        ccEncryptToSignedFile(u("print(1)"), 8, u("0123456789abcdef"), 16, u("vrek"), 4, file));
    // The payload starts after the four signature bytes; the decrypting call expects them to be
    // skipped already.
    size_t n = 0;
    unsigned char* p =
        ccDecryptPayload(file.data() + 4, file.size() - 4, u("0123456789abcdefXYZ"), 19, &n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p), n), "print(1)");
    // The plaintext buffer belongs to the caller and is released with free, not delete.
    std::free(p);
}

TEST(CipherTest, SignedFileLayoutHoldsPaddedPlaintextAndItsLength) {
    const std::string key = "tavo738291";
    // The lengths fall on both sides of the four-byte word boundary, so padding of zero to three
    // bytes occurs.
    for (size_t len : {1u, 2u, 3u, 4u, 5u, 8u, 9u, 1000u}) {
        std::string plain(len, 'a');
        for (size_t i = 0; i < len; ++i)
            plain[i] = char('a' + i % 26);
        std::vector<unsigned char> file;
        ASSERT_TRUE(ccEncryptToSignedFile(u(plain.c_str()), len, u(key.c_str()), key.size(),
                                          u("vrek"), 4, file));
        // Data is rounded up to whole words and one word is added for the length. Five bytes need
        // 2 + 1 = 3 words, which makes a file of 4 + 12 = 16 bytes.
        size_t words = (len + 3) / 4 + 1;
        ASSERT_EQ(file.size(), 4 + 4 * words);
        EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "vrek");

        // Decrypting by hand shows the layout: data words, zero padding, the length word.
        std::vector<unsigned char> body(file.begin() + 4, file.end());
        uint32_t k[4];
        xxteaMakeKey(u(key.c_str()), key.size(), k);
        xxteaDecryptBytes(body.data(), words, k);
        EXPECT_EQ(std::string(body.begin(), body.begin() + len), plain);
        for (size_t i = len; i < 4 * (words - 1); ++i)
            EXPECT_EQ(body[i], 0) << i;
        // The top byte is widened to unsigned before the shift by 24, since a byte promoted to int
        // could be shifted into the sign bit.
        uint32_t stored = body[4 * words - 4] | body[4 * words - 3] << 8 |
                          body[4 * words - 2] << 16 | uint32_t(body[4 * words - 1]) << 24;
        EXPECT_EQ(stored, len);

        size_t n = 0;
        unsigned char* p =
            ccDecryptPayload(file.data() + 4, file.size() - 4, u(key.c_str()), key.size(), &n);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(n, len);
        EXPECT_EQ(p[n], 0);  // NUL after the plaintext
        EXPECT_EQ(std::string(reinterpret_cast<char*>(p), n), plain);
        std::free(p);
    }
    std::vector<unsigned char> none;
    // Empty plaintext is refused, and the output vector must stay empty.
    EXPECT_FALSE(ccEncryptToSignedFile(u(""), 0, u("k"), 1, u("vrek"), 4, none));
    EXPECT_TRUE(none.empty());
}

// Encrypts words whose last word claims a given length, so the length test can be probed.
static std::vector<unsigned char> cipherWithLength(size_t words, uint32_t claimed) {
    std::vector<uint32_t> w(words, 0x41414141u);
    // The claim replaces the last word before encryption, so it comes back intact after
    // decryption. The caller must pass at least one word.
    w[words - 1] = claimed;
    std::vector<unsigned char> b = wordsToBytes(w);
    uint32_t k[4];
    xxteaMakeKey(u("key"), 3, k);
    xxteaEncryptBytes(b.data(), words, k);
    return b;
}

TEST(CipherTest, LengthWordMustFitTheCiphertext) {
    // With w words there is room for 4 * (w - 1) data bytes, and a claim is accepted only if it
    // needs every data word. Three words hold 8 bytes, so 5 to 8 pass, while 4 would fit in two
    // words and 9 is too long.
    struct Case {
        size_t words;
        uint32_t claimed;
        bool plaintext;
    } cases[] = {
        {2, 0, false},
        {2, 1, true},
        {2, 4, true},
        {2, 5, false},
        {3, 5, true},
        {3, 4, false},
        {3, 8, true},
        {3, 9, false},
        {4, 12, true},
        {4, 13, false},
        {4, 0xFFFFFFFFu, false},
        {100, 393, true},
        {100, 392, false},
        {100, 396, true},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> b = cipherWithLength(c.words, c.claimed);
        // A nonzero start value shows that a refusal really writes zero to the length.
        size_t n = 99;
        unsigned char* p = ccDecryptPayload(b.data(), b.size(), u("key"), 3, &n);
        EXPECT_EQ(p != nullptr, c.plaintext) << c.words << " words claiming " << c.claimed;
        EXPECT_EQ(n, c.plaintext ? c.claimed : 0u);
        std::free(p);
    }
}

TEST(CipherTest, EmptyOneWordTruncatedAndWrongKeyInputsGiveNoPlaintext) {
    std::vector<unsigned char> file;
    // Nine bytes of text give a 16-byte body: three data words and the length word.
    ASSERT_TRUE(ccEncryptToSignedFile(u("return 42"), 9, u("right"), 5, u("vrek"), 4, file));
    const unsigned char* body = file.data() + 4;
    size_t bodyLength = file.size() - 4;
    size_t n = 1;
    EXPECT_EQ(ccDecryptPayload(body, 0, u("right"), 5, &n), nullptr);
    EXPECT_EQ(n, 0u);
    // Up to four bytes make a single word at most, which leaves no room for both data and a
    // length.
    for (size_t len = 1; len <= 4; ++len)
        EXPECT_EQ(ccDecryptPayload(body, len, u("right"), 5, &n), nullptr);
    EXPECT_EQ(ccDecryptPayload(body, bodyLength, u("wrong"), 5, &n), nullptr);
    // Truncated by any number of bytes (a partial last word is completed with zeros): no read
    // outside the buffer (AddressSanitizer watches each exact-size copy), and no plaintext.
    for (size_t len = 1; len < bodyLength; ++len) {
        std::vector<unsigned char> exact(body, body + len);
        unsigned char* p = ccDecryptPayload(exact.data(), exact.size(), u("right"), 5, &n);
        EXPECT_EQ(p, nullptr) << len;
        std::free(p);
    }
    // Null pointers and empty keys are handled.
    EXPECT_EQ(ccDecryptPayload(nullptr, 16, u("k"), 1, &n), nullptr);
    // The outcome for an empty key is not asserted; the call only has to return and accept a null
    // length pointer. The result is freed either way.
    unsigned char* p = ccDecryptPayload(body, bodyLength, nullptr, 0, nullptr);
    std::free(p);
}

TEST(CipherTest, RandomGarbageNeverReadsOutsideItsBuffer) {
    std::mt19937 rng(11);
    for (int i = 0; i < 300; ++i) {
        // Lengths run from 0 to 199, so empty buffers and partial last words are included.
        size_t len = rng() % 200;
        std::vector<unsigned char> junk(len);
        for (auto& c : junk)
            c = static_cast<unsigned char>(rng());
        size_t n = 0;
        unsigned char* p = ccDecryptPayload(junk.data(), junk.size(), u("k"), 1, &n);
        // Random bytes may pass the length test by chance, so a result is allowed, but its length
        // must stay within the input and its terminator must be present.
        if (p) {
            EXPECT_LE(n, junk.size());
            EXPECT_EQ(p[n], 0);
        }
        std::free(p);
    }
}

TEST(PackToolTest, EncryptRefusesEmptyAndSignedInputDecryptRefusesForeignFiles) {
    std::vector<unsigned char> out;
    std::string error;
    EXPECT_FALSE(pack::encrypt({}, "k", "vrek", out, error));
    EXPECT_NE(error.find("empty"), std::string::npos);
    // Input that already begins with the signature is refused, which prevents encrypting a file
    // twice.
    EXPECT_FALSE(pack::encrypt(bytesOf("vrekalready"), "k", "vrek", out, error));
    EXPECT_FALSE(pack::decrypt(bytesOf("plain text"), "k", "vrek", out, error));
    ASSERT_TRUE(pack::encrypt(bytesOf("x = 1"), "k", "vrek", out, error));
    // A separate output vector keeps the encrypted bytes intact for the second attempt with the
    // right key.
    std::vector<unsigned char> back;
    EXPECT_FALSE(pack::decrypt(out, "other", "vrek", back, error));
    EXPECT_NE(error.find("does not decrypt"), std::string::npos);
    ASSERT_TRUE(pack::decrypt(out, "k", "vrek", back, error));
    EXPECT_EQ(std::string(back.begin(), back.end()), "x = 1");
}
