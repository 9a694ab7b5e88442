#include "crypto_helper.h"

#include <openssl/evp.h>
#include <openssl/crypto.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "CCCommon.h"
#include "tessel_assert.h"

#define TESSEL_SOURCE_FILE "Classes/Tessel/crypto_helper"

namespace Tessel {

namespace {

// Fetched once: an explicit fetch spares every call the provider lookup of EVP_aes_256_cbc().
const EVP_CIPHER* aes256cbc() {
    static const EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    return cipher;
}
const EVP_MD* md5Digest() {
    static const EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return md;
}
const EVP_MD* sha1Digest() {
    static const EVP_MD* md = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    return md;
}

std::string toHex(const unsigned char* bytes, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string hex(length * 2, '0');
    for (size_t i = 0; i < length; ++i) {
        hex[2 * i] = digits[bytes[i] >> 4];
        hex[2 * i + 1] = digits[bytes[i] & 15];
    }
    return hex;
}

// Initialisation vector of a chunk: eight zero bytes, then the counter in little-endian order.
void makeIv(uint64_t counter, unsigned char iv[16]) {
    std::memset(iv, 0, 8);
    for (int i = 0; i < 8; ++i)
        iv[8 + i] = (unsigned char)(counter >> (8 * i));
}

// Runs whole blocks through a context whose key and IV are set (lengths are multiples of 16).
bool update(EVP_CIPHER_CTX* ctx, const unsigned char* in, unsigned char* out, size_t bytes) {
    const size_t piece = 1u << 20;
    while (bytes > 0) {
        size_t n = std::min(bytes, piece);
        int written = 0;
        if (!EVP_CipherUpdate(ctx, out, &written, in, (int)n) || (size_t)written != n)
            return false;
        in += n;
        out += n;
        bytes -= n;
    }
    return true;
}

}  // namespace

void makeAesKey(const std::string& keyText, AesKey* key) {
    std::memset(key->bytes, 0, sizeof key->bytes);
    std::memcpy(key->bytes, keyText.data(), std::min(keyText.size(), sizeof key->bytes));
}

std::string md5(const std::string& text) {
    std::string raw = md5sum(text);
    return toHex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

std::string md5sum(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, md5Digest(), nullptr);
    return std::string(reinterpret_cast<const char*>(digest), 16);
}

Md5Digest::Md5Digest() : m_ctx(EVP_MD_CTX_new()) {}

Md5Digest::~Md5Digest() {
    EVP_MD_CTX_free(m_ctx);
}

void Md5Digest::digest(const void* data, size_t length, unsigned char out[16]) {
    unsigned char full[EVP_MAX_MD_SIZE];
    unsigned int written = 0;
    if (!m_ctx || !EVP_DigestInit_ex2(m_ctx, md5Digest(), nullptr) ||
        !EVP_DigestUpdate(m_ctx, data, length) || !EVP_DigestFinal_ex(m_ctx, full, &written)) {
        std::memset(out, 0, 16);
        return;
    }
    std::memcpy(out, full, 16);
}

void md5Buffer(const Buffer& buffer, unsigned char digest[16]) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned int length = 0;
    EVP_DigestInit_ex2(ctx, md5Digest(), nullptr);
    std::vector<iovec> pieces = buffer.readBuffers();
    for (const iovec& piece : pieces)
        EVP_DigestUpdate(ctx, piece.iov_base, piece.iov_len);
    unsigned char full[EVP_MAX_MD_SIZE];
    EVP_DigestFinal_ex(ctx, full, &length);
    EVP_MD_CTX_free(ctx);
    std::memcpy(digest, full, 16);
}

std::string sha1(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex2(ctx, sha1Digest(), nullptr);
    EVP_DigestUpdate(ctx, text.data(), text.size());
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_MD_CTX_free(ctx);
    return toHex(digest, 20);
}

std::string hmacSha1(const std::string& key, const std::string& message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(sha1Digest(), key.data(), (int)key.size(),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
    return toHex(digest, 20);
}

std::string base64Encode(const std::string& data) {
    if (data.empty())
        return std::string();
    std::vector<unsigned char> out(std::max<size_t>(64, data.size() * 2) + 66);
    EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
    EVP_EncodeInit(ctx);
    size_t total = 0;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(data.data());
    size_t remaining = data.size();
    while (remaining > 0) {
        int n = (int)std::min<size_t>(remaining, 48 * 1024);
        int written = 0;
        EVP_EncodeUpdate(ctx, out.data() + total, &written, in, n);
        total += written;
        in += n;
        remaining -= n;
    }
    int written = 0;
    EVP_EncodeFinal(ctx, out.data() + total, &written);
    total += written;
    EVP_ENCODE_CTX_free(ctx);
    return std::string(reinterpret_cast<const char*>(out.data()), total);
}

std::string base64Decode(const std::string& text) {
    if (text.empty())
        return std::string();
    // The decoder drops a whole pending line at an invalid character; stopping in front of the
    // first one keeps what came before it.
    size_t valid = 0;
    while (valid < text.size()) {
        unsigned char c = (unsigned char)text[valid];
        bool alphanumeric =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!(alphanumeric || c == '+' || c == '/' || c == '=' || c == ' ' || c == '\t' ||
              c == '\r' || c == '\n'))
            break;
        ++valid;
    }
    std::vector<unsigned char> out(text.size() + 80);
    EVP_ENCODE_CTX* ctx = EVP_ENCODE_CTX_new();
    EVP_DecodeInit(ctx);
    size_t total = 0;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text.data());
    size_t remaining = valid;
    bool failed = false;
    while (remaining > 0 && !failed) {
        int n = (int)std::min<size_t>(remaining, 64 * 1024);
        int written = 0;
        int result = EVP_DecodeUpdate(ctx, out.data() + total, &written, in, n);
        if (written > 0)
            total += written;
        if (result < 0)
            failed = true;
        if (result == 0)
            break;  // end of the Base64 text
        in += n;
        remaining -= n;
    }
    if (!failed) {
        int written = 0;
        if (EVP_DecodeFinal(ctx, out.data() + total, &written) > 0 && written > 0)
            total += written;
    }
    EVP_ENCODE_CTX_free(ctx);
    return std::string(reinterpret_cast<const char*>(out.data()), total);
}

void appendPadding(Buffer& buffer) {
    uint32_t p = kAesBlockSize - (buffer.readAvailable() % kAesBlockSize);
    unsigned char padding[kAesBlockSize];
    std::memset(padding, (int)p, p);
    buffer.reserve(p);
    buffer.copyIn(padding, p);
}

uint32_t stripPadding(Buffer& buffer) {
    uint32_t n = buffer.readAvailable();
    if (n < kAesBlockSize || n % kAesBlockSize != 0)
        return 0;
    ByteSlice data = buffer.readBuffer(n, true);
    const unsigned char* bytes = static_cast<const unsigned char*>(data.start());
    unsigned char p = bytes[n - 1];
    if (p == 0 || p > kAesBlockSize)
        return 0;
    for (uint32_t i = 1; i < p; ++i) {
        if (bytes[n - 1 - i] != p)
            return 0;
    }
    buffer.truncate(n - p);
    return p;
}

AesCipher::AesCipher(const std::string& keyText) : m_encrypt(nullptr), m_decrypt(nullptr) {
    makeAesKey(keyText, &m_key);
}

AesCipher::AesCipher(const AesKey& key) : m_key(key), m_encrypt(nullptr), m_decrypt(nullptr) {}

AesCipher::~AesCipher() {
    EVP_CIPHER_CTX_free(m_encrypt);
    EVP_CIPHER_CTX_free(m_decrypt);
    OPENSSL_cleanse(&m_key, sizeof m_key);
}

// The context of one direction, its key schedule expanded on first use; null only when
// OpenSSL cannot make one. Its IV is set once, here: every later chain starts from its own IV by
// way of the running chain (see restart), which spares the per-call IV set-up.
EVP_CIPHER_CTX* AesCipher::context(bool encrypt) {
    EVP_CIPHER_CTX*& ctx = encrypt ? m_encrypt : m_decrypt;
    if (!ctx && aes256cbc()) {
        ctx = EVP_CIPHER_CTX_new();
        unsigned char iv[16] = {};
        if (ctx &&
            !EVP_CipherInit_ex2(ctx, aes256cbc(), m_key.bytes, iv, encrypt ? 1 : 0, nullptr)) {
            EVP_CIPHER_CTX_free(ctx);
            ctx = nullptr;
        }
        if (ctx) {
            EVP_CIPHER_CTX_set_padding(ctx, 0);
            std::memset(m_chainEnd[encrypt], 0, 16);
        }
    }
    return ctx;
}

void AesCipher::drop(bool encrypt) {
    EVP_CIPHER_CTX*& ctx = encrypt ? m_encrypt : m_decrypt;
    EVP_CIPHER_CTX_free(ctx);
    ctx = nullptr;
}

bool AesCipher::proceed(bool encrypt, const unsigned char* in, unsigned char* out, size_t bytes) {
    if (bytes == 0)
        return true;
    EVP_CIPHER_CTX* ctx = context(encrypt);
    // Deciphering goes on from the last ciphertext block read; `out` may be `in`, so it is kept
    // before the call.
    unsigned char last[16];
    if (!encrypt)
        std::memcpy(last, in + bytes - 16, 16);
    if (!ctx || !update(ctx, in, out, bytes)) {
        drop(encrypt);
        return false;
    }
    std::memcpy(m_chainEnd[encrypt], encrypt ? out + bytes - 16 : last, 16);
    return true;
}

// CBC from IV v on a chain that would go on from block X: enciphering the first block P as
// P ^ v ^ X gives E(P ^ v); deciphering gives D(C) ^ X, and XOR with X ^ v makes it D(C) ^ v.
// The rest of the chain is the same either way.
bool AesCipher::restart(bool encrypt, const unsigned char* in, unsigned char* out, size_t bytes,
                        const unsigned char iv[16]) {
    if (bytes == 0)
        return true;
    if (!context(encrypt))
        return false;
    unsigned char fix[16];
    for (int i = 0; i < 16; ++i)
        fix[i] = iv[i] ^ m_chainEnd[encrypt][i];
    if (!encrypt) {
        if (!proceed(false, in, out, bytes))
            return false;
        for (int i = 0; i < 16; ++i)
            out[i] ^= fix[i];
        return true;
    }
    if (in == out) {
        for (int i = 0; i < 16; ++i)
            out[i] ^= fix[i];
        return proceed(true, out, out, bytes);
    }
    unsigned char first[16];
    for (int i = 0; i < 16; ++i)
        first[i] = in[i] ^ fix[i];
    return proceed(true, first, out, 16) && proceed(true, in + 16, out + 16, bytes - 16);
}

void AesCipher::chain(bool encrypt, const unsigned char* in, unsigned char* out, size_t bytes,
                      uint64_t counter) {
    if (bytes == 0)
        return;
    unsigned char iv[16];
    makeIv(counter, iv);
    if (!restart(encrypt, in, out, bytes, iv)) {
        // Only a broken OpenSSL installation gets here: zeros, never stale memory.
        std::memset(out, 0, bytes);
    }
}

// Chunk k starts from the IV of counter + k: each chunk is a restart of the running chain.
void AesCipher::encrypt(const unsigned char* in, unsigned char* out, size_t bytes,
                        uint64_t counter) {
    bool ok = true;
    for (size_t offset = 0; ok && offset < bytes; offset += kAesChunkSize, ++counter) {
        unsigned char iv[16];
        makeIv(counter, iv);
        ok = restart(true, in + offset, out + offset,
                     std::min<size_t>(kAesChunkSize, bytes - offset), iv);
    }
    if (!ok)
        std::memset(out, 0, bytes);
}

// CBC decryption of chunk k differs from one chain only in its first block, which is XORed
// with the chunk's own IV instead of the previous ciphertext block. Decrypting in one chain
// (which the AES instructions run in parallel) and correcting those blocks gives the chunked
// result at the speed of one call. The ciphertext blocks the corrections need are kept first,
// since `out` may be `in`.
void AesCipher::decrypt(const unsigned char* in, unsigned char* out, size_t bytes,
                        uint64_t counter) {
    if (bytes <= kAesChunkSize) {
        chain(false, in, out, bytes, counter);
        return;
    }
    size_t chunks = (bytes + kAesChunkSize - 1) / kAesChunkSize;
    unsigned char few[4 * kAesBlockSize];
    std::vector<unsigned char> many;
    unsigned char* previous = few;
    if (chunks - 1 > 4) {
        many.resize((chunks - 1) * kAesBlockSize);
        previous = many.data();
    }
    for (size_t k = 1; k < chunks; ++k)
        std::memcpy(previous + (k - 1) * kAesBlockSize, in + k * kAesChunkSize - kAesBlockSize,
                    kAesBlockSize);
    chain(false, in, out, bytes, counter);
    for (size_t k = 1; k < chunks; ++k) {
        unsigned char iv[16];
        makeIv(counter + k, iv);
        unsigned char* block = out + k * kAesChunkSize;
        for (uint32_t i = 0; i < kAesBlockSize; ++i)
            block[i] ^= previous[(k - 1) * kAesBlockSize + i] ^ iv[i];
    }
}

// Padding that checks out at the end of n deciphered bytes: its length, else 0.
static uint32_t validPadding(const unsigned char* bytes, uint32_t n) {
    if (n < kAesBlockSize)
        return 0;
    unsigned char p = bytes[n - 1];
    if (p == 0 || p > kAesBlockSize)
        return 0;
    for (uint32_t i = 1; i < p; ++i) {
        if (bytes[n - 1 - i] != p)
            return 0;
    }
    return p;
}

// Enciphered straight from the source into the destination's write space when the source is
// one window longer than a chunk; otherwise it is copied there first and enciphered in place.
// On the straight path the last block (the source's tail and the padding) is put together on
// the stack.
void AesCipher::encryptBuffer(const Buffer& source, Buffer& destination) {
    uint32_t length = source.readAvailable();
    uint32_t p = kAesBlockSize - length % kAesBlockSize;
    uint32_t n = length + p;
    uint32_t whole = length - length % kAesBlockSize;
    // Reserving half of n (rounded up) on a destination without write space gives n or n + 1
    // bytes (the buffer doubles a reservation); a fresh 2n region per call would cost page
    // faults.
    if (destination.writeAvailable() == 0)
        destination.reserve((n + 1) / 2);
    unsigned char* bytes = destination.writeSpace(n);
    const unsigned char* in = n <= kAesChunkSize ? nullptr : source.contiguousData(length);
    if (!in) {
        // One chunk (or scattered data): copy it next to its padding and encipher it in place
        // with a single call.
        source.copyOut(bytes, length);
        std::memset(bytes + length, (int)p, p);
        encrypt(bytes, bytes, n, 0);
        destination.produce(n);
        return;
    }
    encrypt(in, bytes, whole, 0);
    unsigned char last[kAesBlockSize];
    std::memcpy(last, in + whole, length - whole);
    std::memset(last + (length - whole), (int)p, p);
    if (whole % kAesChunkSize == 0) {
        chain(true, last, bytes + whole, kAesBlockSize, whole / kAesChunkSize);
    } else {
        // The chunk's chain goes on from the block before.
        if (!proceed(true, last, bytes + whole, kAesBlockSize))
            std::memset(bytes + whole, 0, kAesBlockSize);
    }
    destination.produce(n);
}

// Deciphered straight into the destination's write space (from the source itself when it is
// one window); the padding, when it checks out, is simply not produced.
bool AesCipher::decryptBuffer(const Buffer& source, Buffer& destination, bool chunked) {
    uint32_t n = source.readAvailable();
    // A damaged or hostile frame: whole blocks or nothing.
    if (n % kAesBlockSize != 0)
        return false;
    if (n == 0)
        return true;
    if (destination.writeAvailable() == 0)
        destination.reserve((n + 1) / 2);
    unsigned char* bytes = destination.writeSpace(n);
    const unsigned char* in = source.contiguousData(n);
    if (!in) {
        source.copyOut(bytes, n);
        in = bytes;
    }
    if (chunked) {
        decrypt(in, bytes, n, 0);
    } else {
        chain(false, in, bytes, n, 0);
    }
    destination.produce(n - validPadding(bytes, n));
    return true;
}

bool AesCipher::decryptInPlace(Buffer& data) {
    uint32_t n = data.readAvailable();
    if (n % kAesBlockSize != 0)
        return false;
    if (n == 0)
        return true;
    unsigned char* bytes = static_cast<unsigned char*>(data.readBuffer(n, true).start());
    decrypt(bytes, bytes, n, 0);
    stripPadding(data);
    return true;
}

void encryptAES(bool encrypt, const unsigned char* input, unsigned char* output, size_t bytes,
                const AesKey* key, uint64_t counter) {
    TESSEL_ASSERT(bytes % kAesBlockSize == 0, "encryptAES", "bytes % AES_BLOCK_SIZE == 0");
    AesCipher cipher(*key);
    if (encrypt) {
        cipher.encrypt(input, output, bytes, counter);
    } else {
        cipher.decrypt(input, output, bytes, counter);
    }
}

void encryptAES1(bool encrypt, const unsigned char* input, unsigned char* output, size_t bytes,
                 const AesKey* key, uint64_t counter) {
    TESSEL_ASSERT(bytes % kAesBlockSize == 0, "encryptAES1", "bytes % AES_BLOCK_SIZE == 0");
    AesCipher cipher(*key);
    cipher.chain(encrypt, input, output, bytes, counter);
}

void encryptBuffer(const Buffer& source, Buffer& destination, const std::string& key) {
    AesCipher(key).encryptBuffer(source, destination);
}

bool decryptBuffer(const Buffer& source, Buffer& destination, const std::string& key) {
    return AesCipher(key).decryptBuffer(source, destination, true);
}

bool decryptBuffer1(const Buffer& source, Buffer& destination, const std::string& key) {
    return AesCipher(key).decryptBuffer(source, destination, false);
}

void encryptAESForScripts(bool, const char*, const char*, unsigned int, const AesKey*, double) {
    cocos2d::CCLog("encryptAES: not available to scripts (use encryptBuffer)");
}

void encryptAES1ForScripts(bool, const char*, const char*, unsigned int, const AesKey*, double) {
    cocos2d::CCLog("encryptAES1: not available to scripts (use decryptBuffer1)");
}

}  // namespace Tessel
