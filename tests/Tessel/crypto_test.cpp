// Digests, Base64, padding and the chunked cipher, against the RFC test vectors and against
// bytes produced once with `openssl enc -aes-256-cbc -nopad` for the chunked CBC.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

#include "crypto_helper.h"

using namespace Tessel;

namespace {

// Copies the readable bytes out of a const buffer, so a test can look at a buffer and still
// decipher or compare it afterwards.
std::string contents(const Buffer& buffer) {
    std::string out(buffer.readAvailable(), '\0');
    buffer.copyOut(&out[0], buffer.readAvailable());
    return out;
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The loop variable is unsigned because plain char may be signed: byte 0xd4 must give indexes
    // 13 and 4, hence "d4", where a negative value would index before the table.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Takes the length from the string and not from a terminator, so zero bytes inside the test data
// reach the buffer.
Buffer bufferOf(const std::string& bytes) {
    Buffer b;
    b.copyIn(bytes.data(), (uint32_t)bytes.size());
    return b;
}

// These 32 characters are used as the 32 raw key bytes of AES-256, not as hex for 16 bytes. The
// fixed ciphertexts and digests below hold for this key alone.
const std::string kKey = "0123456789abcdef0123456789abcdef";

// 5,000 bytes of (i * 7 + 3) mod 256.
std::string pattern5000() {
    // The pattern repeats every 256 bytes, so the block at offset 4096 holds the same plaintext as
    // the block at 0: (4096 * 7 + 3) & 0xff is 3, as for i = 0. The chunked cipher test profits
    // from that.
    std::string p(5000, '\0');
    for (int i = 0; i < 5000; ++i)
        p[i] = (char)((i * 7 + 3) & 0xff);
    return p;
}

}  // namespace

TEST(Digest, Md5Rfc1321) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(md5(v.first), v.second) << v.first;
        // md5 returns lowercase hex text, while md5sum returns the 16 raw bytes, which is why only
        // this result goes through hex().
        EXPECT_EQ(hex(md5sum(v.first)), v.second);
        EXPECT_EQ(md5sum(v.first).size(), 16u);
    }
    unsigned char digest[16];
    // The message arrives in two copies of 4 and 10 bytes and must be digested as one run of 14.
    // The size check at the end shows that md5Buffer reads the buffer without consuming it.
    Buffer split;
    split.copyIn("mess", 4);
    split.copyIn("age digest", 10);
    md5Buffer(split, digest);
    EXPECT_EQ(hex(std::string((const char*)digest, 16)), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(split.readAvailable(), 14u);
}

TEST(Digest, Sha1Rfc3174) {
    EXPECT_EQ(sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // At 56 bytes the message leaves no room in its 64-byte block for SHA-1's end marker and
    // 8-byte length, so this vector forces a second block.
    EXPECT_EQ(sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // A million bytes are exactly 15,625 blocks of 64, so the final padding fills a block of its
    // own.
    EXPECT_EQ(sha1(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(Digest, HmacSha1Rfc2202KeyFirst) {
    EXPECT_EQ(hmacSha1(std::string(20, '\x0b'), "Hi There"),
              "b617318655057264e28bc0b6fb378c8ef146be00");
    EXPECT_EQ(hmacSha1("Jefe", "what do ya want for nothing?"),
              "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    // An 80-byte key is longer than SHA-1's 64-byte block, so HMAC must first replace it by its
    // digest. The two keys above are shorter and are filled up with zeros instead.
    EXPECT_EQ(
        hmacSha1(std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First"),
        "aa4ae5e15272d00e95705637ce8a3b55ed402112");
}

TEST(Base64, Rfc4648VectorsAndLineBreaks) {
    const std::pair<const char*, const char*> vectors[] = {
        {"f", "Zg==\n"},        {"fo", "Zm8=\n"},        {"foo", "Zm9v\n"},
        {"foob", "Zm9vYg==\n"}, {"fooba", "Zm9vYmE=\n"}, {"foobar", "Zm9vYmFy\n"},
        {"abc", "YWJj\n"},
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(base64Encode(v.first), v.second);
        EXPECT_EQ(base64Decode(v.second), v.first);
    }
    // The closing newline belongs to a line of output, so empty input yields no newline either.
    EXPECT_EQ(base64Encode(""), "");
    // 48 bytes encode to 64 characters, exactly one full line: the newline stands at index 64 and
    // no second, empty line follows.
    std::string line = base64Encode(std::string(48, 'x'));
    EXPECT_EQ(line.size(), 65u);
    EXPECT_EQ(line.find('\n'), 64u);
    // One byte more opens a second line: 'x' is 0x78, which encodes to "eA==". Decoding the result
    // also shows that a line break in the middle of the text is skipped.
    std::string two = base64Encode(std::string(49, 'x'));
    EXPECT_EQ(two.substr(64), "\neA==\n");
    EXPECT_EQ(base64Decode(two), std::string(49, 'x'));
}

TEST(Base64, InvalidInputYieldsWhatCameBefore) {
    // Decoding stops at the first group it can't read and keeps the six bytes decoded so far. Bad
    // input is not reported separately: with nothing valid in front, the result is just an empty
    // string.
    EXPECT_EQ(base64Decode("Zm9vYmFy\n$$$$"), "foobar");
    EXPECT_EQ(base64Decode("$$$$"), "");
}

TEST(Padding, Append) {
    for (uint32_t size : {16u, 5u, 0u}) {
        Buffer b = bufferOf(std::string(size, 'a'));
        appendPadding(b);
        // A full block is added when the size is already a multiple of 16, so the last byte is a
        // padding length in every case: 16 grows to 32, 5 gets 11 bytes and becomes 16, 0 becomes
        // 16.
        uint32_t p = size % 16 == 0 ? 16 : 16 - size % 16;
        ASSERT_EQ(b.readAvailable(), size + p);
        EXPECT_EQ(contents(b).substr(size), std::string(p, (char)p));
    }
}

TEST(Padding, Strip) {
    // The input is `total` bytes long and ends in `tail`; `removed` is both the expected return
    // value and the number of bytes cut off.
    struct Case {
        std::string tail;
        uint32_t total;
        uint32_t removed;
    };
    // Padding counts only if the last byte is 1 to 16, that many bytes at the end all hold the
    // same value, and the total is a multiple of 16. So 01 02 fails on its first byte, 0x11 asks
    // for 17 bytes, and the single 01 fails because 15 bytes are no whole block. The zero byte
    // needs an explicit length, since a literal would end at it.
    const Case cases[] = {
        {"\x03\x03\x03", 32, 3},           {"\x02\x02", 32, 2},     {"\x01\x02", 32, 0},
        {std::string(1, '\0'), 32, 0},     {"\x02\x03\x03", 32, 0}, {"\x01", 15, 0},
        {std::string(16, '\x10'), 32, 16}, {"\x11", 32, 0},
    };
    for (const Case& c : cases) {
        std::string bytes = std::string(c.total - c.tail.size(), 'x') + c.tail;
        Buffer b = bufferOf(bytes);
        // A return of 0 means that nothing was cut, and the buffer must then still hold all its
        // bytes.
        EXPECT_EQ(stripPadding(b), c.removed) << hex(c.tail);
        EXPECT_EQ(contents(b), bytes.substr(0, c.total - c.removed));
    }
}

TEST(Cipher, EmptySourceEnciphersOneBlockOfPadding) {
    Buffer empty, out;
    encryptBuffer(empty, out, kKey);
    // openssl enc -aes-256-cbc -K <hex of kKey> -iv 0 -nopad over sixteen bytes of 0x10
    EXPECT_EQ(hex(contents(out)), "8aa36241fde8df054dc325c6c695b89e");
}

TEST(Cipher, ChunkedCbcMatchesOpensslPerChunk) {
    std::string plain = pattern5000();
    Buffer source = bufferOf(plain);
    Buffer out;
    encryptBuffer(source, out, kKey);
    // 5000 is 312 blocks and 8 bytes, so 8 bytes of padding bring it to 5008: one chunk of 4096
    // and one of 912.
    ASSERT_EQ(out.readAvailable(), 5008u);
    EXPECT_EQ(source.readAvailable(), 5000u);  // the source is read, not consumed
    std::string cipher = contents(out);
    // Chunk 0 (bytes 0..4095, IV of counter 0) and chunk 1 (4096..5007, IV of counter 1), each
    // enciphered separately by openssl.
    EXPECT_EQ(md5(cipher), "21d3f5746a6de42ed592677deb58f355");
    EXPECT_EQ(hex(cipher.substr(0, 16)), "323dd48ba54793973c6d9b9c1889347d");
    // The plaintext here equals that of the very first block, so with the same IV both would
    // encipher alike. The two different values come from the chunk counter alone.
    EXPECT_EQ(hex(cipher.substr(4096, 16)), "b6aa3c284404756fe61caa35142361cb");
    // The last block holds the final 8 bytes of the pattern and eight padding bytes of value 8.
    EXPECT_EQ(hex(cipher.substr(4992)), "69f98b19218417a4d64e32d7929aead6");

    Buffer back;
    // `out` is deciphered here and once more by decryptBuffer1 below, so deciphering must leave
    // its source intact.
    EXPECT_TRUE(decryptBuffer(out, back, kKey));
    EXPECT_EQ(contents(back), plain);

    // One chain differs exactly in the first block of the second chunk.
    Buffer single;
    // CBC combines each deciphered block with the ciphertext block before it. A single chain uses
    // the end of chunk 0 where the chunk's own IV belongs, which spoils bytes 4096 to 4111. From
    // 4112 on the preceding ciphertext is the right one again, padding included, so the size is
    // still 5000.
    EXPECT_TRUE(decryptBuffer1(out, single, kKey));
    std::string one = contents(single);
    ASSERT_EQ(one.size(), 5000u);
    EXPECT_EQ(one.substr(0, 4096), plain.substr(0, 4096));
    EXPECT_NE(one.substr(4096, 16), plain.substr(4096, 16));
    EXPECT_EQ(one.substr(4112), plain.substr(4112));
}

TEST(Cipher, RawChunkedAndSingleChainAgreeUpToOneChunk) {
    AesKey key;
    makeAesKey(kKey, &key);
    std::string plain = pattern5000().substr(0, 4096);
    std::vector<unsigned char> a(4096), b(4096), back(4096);
    const unsigned char* in = reinterpret_cast<const unsigned char*>(plain.data());
    // 4096 bytes are exactly one chunk, so the counter never advances and both functions run the
    // same chain from the same IV.
    encryptAES(true, in, a.data(), 4096, &key, 0);
    encryptAES1(true, in, b.data(), 4096, &key, 0);
    EXPECT_EQ(a, b);
    // In-place decryption works too.
    back = a;
    // Input and output are the same memory here. Each block needs the ciphertext of the block
    // before it, so that must be kept before the plaintext overwrites it.
    encryptAES(false, back.data(), back.data(), 4096, &key, 0);
    EXPECT_EQ(std::string(back.begin(), back.end()), plain);
    // A different counter changes the result.
    encryptAES(true, in, b.data(), 4096, &key, 7);
    EXPECT_NE(a, b);
}

TEST(Cipher, WrongKeyLeavesAllDecipheredBytes) {
    Buffer source = bufferOf("attack at dawn");
    Buffer sealed, opened;
    encryptBuffer(source, sealed, kKey);
    // The return value tells only that the length was a whole number of blocks. A wrong key still
    // gives true, so callers must detect it by other means, such as a digest.
    ASSERT_TRUE(decryptBuffer(sealed, opened, "another key of exactly 32 bytes!"));
    // The padding almost never checks out under the wrong key: all 16 bytes come back.
    EXPECT_EQ(opened.readAvailable(), 16u);
    EXPECT_NE(contents(opened).substr(0, 14), "attack at dawn");
}

TEST(Cipher, PartialBlocksAreRefusedAndDestinationUnchanged) {
    // 20 bytes are one block and 4 bytes over. The destination starts with content so that a
    // partial write before the refusal would show.
    Buffer source = bufferOf(std::string(20, 'z'));
    Buffer destination = bufferOf("keep");
    EXPECT_FALSE(decryptBuffer(source, destination, kKey));
    EXPECT_FALSE(decryptBuffer1(source, destination, kKey));
    EXPECT_EQ(contents(destination), "keep");
}

TEST(Cipher, KeyRuleReadsOnlyTheText) {
    // Short keys are padded with zero bytes, long keys give their first 32 bytes.
    AesKey shortKey, padded, longKey, cut;
    makeAesKey("abc", &shortKey);
    // The zero bytes are appended by count, because a literal passed as a C string would end at
    // the first one.
    makeAesKey(std::string("abc") + std::string(29, '\0'), &padded);
    EXPECT_EQ(std::string((char*)shortKey.bytes, 32), std::string((char*)padded.bytes, 32));
    makeAesKey(kKey + "surplus", &longKey);
    makeAesKey(kKey, &cut);
    EXPECT_EQ(std::string((char*)longKey.bytes, 32), std::string((char*)cut.bytes, 32));
    Buffer source = bufferOf("hello"), a, b, back;
    encryptBuffer(source, a, "abc");
    encryptBuffer(source, b, std::string("abc") + std::string(29, '\0'));
    EXPECT_EQ(contents(a), contents(b));
    ASSERT_TRUE(decryptBuffer(a, back, "abc"));
    EXPECT_EQ(contents(back), "hello");
}

// The connection keeps one AesCipher per key: its contexts are reused call after call and give
// what the one-call functions give, deciphering in place included.
TEST(Cipher, KeptCipherMatchesTheOneCallFunctions) {
    AesCipher cipher(kKey);
    const std::string data = pattern5000();
    // The second round starts with contexts that have already enciphered and deciphered, so state
    // left over from an earlier call would show up here.
    for (int round = 0; round < 2; ++round) {
        // The sizes sit around the block and chunk limits: 4095 is padded to exactly one chunk of
        // 4096, while 4096 gets a whole padding block that falls into a second chunk.
        for (size_t size : {0, 5, 16, 4095, 4096, 5000}) {
            Buffer source = bufferOf(data.substr(0, size));
            Buffer kept, once;
            cipher.encryptBuffer(source, kept);
            encryptBuffer(source, once, kKey);
            ASSERT_EQ(contents(kept), contents(once)) << size;
            Buffer opened;
            ASSERT_TRUE(cipher.decryptBuffer(kept, opened));
            EXPECT_EQ(contents(opened), data.substr(0, size)) << size;
            // This has to come after decryptBuffer, since it replaces the ciphertext in `kept`
            // with the plaintext.
            ASSERT_TRUE(cipher.decryptInPlace(kept));
            EXPECT_EQ(contents(kept), data.substr(0, size)) << size;
        }
    }
    Buffer odd = bufferOf(std::string(20, 'x'));
    EXPECT_FALSE(cipher.decryptInPlace(odd));
    EXPECT_EQ(contents(odd), std::string(20, 'x'));
}

namespace {

// CBC the plain way: a fresh OpenSSL context per chunk of `chunk` bytes, its IV set from the
// chunk's counter.
std::vector<unsigned char> referenceCbc(bool encrypt, const std::vector<unsigned char>& in,
                                        uint64_t counter, size_t chunk) {
    std::vector<unsigned char> out(in.size());
    for (size_t offset = 0; offset < in.size(); offset += chunk, ++counter) {
        unsigned char iv[16] = {};
        // The counter fills the second half of the IV, lowest byte first, and the first half stays
        // zero: counter 258 (0x102) gives iv[8] = 2 and iv[9] = 1.
        for (int i = 0; i < 8; ++i)
            iv[8 + i] = (unsigned char)(counter >> (8 * i));
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                          reinterpret_cast<const unsigned char*>(kKey.data()), iv, encrypt);
        // With padding on, OpenSSL would hold back the last block when deciphering until a final
        // call. With it off, one update writes every whole block, so no final call is needed.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        int n = (int)std::min<size_t>(chunk, in.size() - offset), written = 0;
        EVP_CipherUpdate(ctx, out.data() + offset, &written, in.data() + offset, n);
        EVP_CIPHER_CTX_free(ctx);
    }
    return out;
}

}  // namespace

// The kept contexts run call after call without setting their IV again: every call, in either
// direction and order, in place or not, with any counter, must still give what a fresh context
// per chunk gives.
TEST(Cipher, KeptContextsMatchFreshOnesCallAfterCall) {
    AesCipher cipher(kKey);
    // A fixed seed makes the sequence of calls the same on every run, so a failing call number can
    // be reproduced.
    std::mt19937 random(20261222);
    for (int call = 0; call < 300; ++call) {
        // About a third of the calls take 0 to 699 blocks, up to 11,184 bytes or three chunks; the
        // others take 1 to 6 blocks. Empty input is thus among the cases.
        size_t blocks = random() % 3 == 0 ? random() % 700 : random() % 6 + 1;
        std::vector<unsigned char> in(blocks * 16);
        for (unsigned char& c : in)
            c = (unsigned char)random();
        bool encrypt = random() % 2 == 0;
        bool chunked = random() % 4 != 0;
        uint64_t counter = random() % 3 == 0 ? random() : 0;
        // For a single chain the chunk size is set above the input size, so the reference loop
        // runs at most once and uses one IV.
        std::vector<unsigned char> expected =
            referenceCbc(encrypt, in, counter, chunked ? kAesChunkSize : in.size() + 16);
        std::vector<unsigned char> out(in.size());
        if (random() % 2 == 0) {
            out = in;
            if (!chunked)
                cipher.chain(encrypt, out.data(), out.data(), out.size(), counter);
            else if (encrypt)
                cipher.encrypt(out.data(), out.data(), out.size(), counter);
            else
                cipher.decrypt(out.data(), out.data(), out.size(), counter);
        } else if (!chunked) {
            cipher.chain(encrypt, in.data(), out.data(), in.size(), counter);
        } else if (encrypt) {
            cipher.encrypt(in.data(), out.data(), in.size(), counter);
        } else {
            cipher.decrypt(in.data(), out.data(), in.size(), counter);
        }
        // The test stops at the first mismatch, because the contexts carry state from call to call
        // and later results would say little.
        ASSERT_EQ(out, expected) << "call " << call << ", " << in.size() << " bytes, "
                                 << (encrypt ? "encrypt" : "decrypt") << ", counter " << counter;
    }
}

TEST(CipherDeathTest, RawCipherNeedsWholeBlocks) {
    // In this style the child process runs the test binary afresh up to the death statement,
    // instead of continuing from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AesKey key;
    makeAesKey(kKey, &key);
    unsigned char in[20] = {}, out[20];
    EXPECT_DEATH(encryptAES(false, in, out, 20, &key, 0),
                 "Classes/Tessel/crypto_helper:[0-9]+: encryptAES: Assertion `bytes % "
                 "AES_BLOCK_SIZE == 0' failed");
    EXPECT_DEATH(encryptAES1(true, in, out, 20, &key, 0),
                 "encryptAES1: Assertion `bytes % AES_BLOCK_SIZE == 0' failed");
}
