#include "crypto_helper.h"

#include <openssl/evp.h>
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

class CipherContext {
public:
    CipherContext() : m_ctx(EVP_CIPHER_CTX_new()) {}
    ~CipherContext() { EVP_CIPHER_CTX_free(m_ctx); }
    // Sets key and IV (key may be null to keep the key and change only the IV).
    bool init(bool encrypt, const unsigned char* key, const unsigned char* iv) {
        if (!m_ctx || !aes256cbc())
            return false;
        if (!EVP_CipherInit_ex2(m_ctx, key ? aes256cbc() : nullptr, key, iv, encrypt ? 1 : 0,
                                nullptr))
            return false;
        EVP_CIPHER_CTX_set_padding(m_ctx, 0);
        return true;
    }
    // Runs whole blocks through the cipher (lengths are multiples of 16).
    bool update(const unsigned char* in, unsigned char* out, size_t bytes) {
        const size_t piece = 1u << 20;
        while (bytes > 0) {
            size_t n = std::min(bytes, piece);
            int written = 0;
            if (!EVP_CipherUpdate(m_ctx, out, &written, in, (int)n) || (size_t)written != n)
                return false;
            in += n;
            out += n;
            bytes -= n;
        }
        return true;
    }

private:
    EVP_CIPHER_CTX* m_ctx;
};

void cbc(bool encrypt, const unsigned char* input, unsigned char* output, size_t bytes,
         const AesKey* key, uint64_t counter) {
    unsigned char iv[16];
    makeIv(counter, iv);
    CipherContext context;
    if (!context.init(encrypt, key->bytes, iv) || !context.update(input, output, bytes)) {
        // Only a broken OpenSSL installation gets here: zeros, never stale memory.
        std::memset(output, 0, bytes);
    }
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

void encryptAES(bool encrypt, const unsigned char* input, unsigned char* output, size_t bytes,
                const AesKey* key, uint64_t counter) {
    TESSEL_ASSERT(bytes % kAesBlockSize == 0, "encryptAES", "bytes % AES_BLOCK_SIZE == 0");
    if (bytes == 0)
        return;
    if (!encrypt) {
        // CBC decryption of chunk k differs from one chain only in its first block, which is
        // XORed with the chunk's own IV instead of the previous ciphertext block. Decrypting in
        // one chain (which the AES instructions run in parallel) and correcting those blocks
        // gives the chunked result at the speed of one call.
        size_t chunks = (bytes + kAesChunkSize - 1) / kAesChunkSize;
        std::vector<unsigned char> previous((chunks - 1) * kAesBlockSize);
        for (size_t k = 1; k < chunks; ++k)
            std::memcpy(&previous[(k - 1) * kAesBlockSize],
                        input + k * kAesChunkSize - kAesBlockSize, kAesBlockSize);
        cbc(false, input, output, bytes, key, counter);
        for (size_t k = 1; k < chunks; ++k) {
            unsigned char iv[16];
            makeIv(counter + k, iv);
            unsigned char* block = output + k * kAesChunkSize;
            for (uint32_t i = 0; i < kAesBlockSize; ++i)
                block[i] ^= previous[(k - 1) * kAesBlockSize + i] ^ iv[i];
        }
        return;
    }
    CipherContext context;
    unsigned char iv[16];
    makeIv(counter, iv);
    bool ok = context.init(true, key->bytes, iv);
    for (size_t offset = 0; ok && offset < bytes; offset += kAesChunkSize) {
        if (offset > 0) {
            makeIv(++counter, iv);
            ok = context.init(true, nullptr, iv);
        }
        size_t n = std::min<size_t>(kAesChunkSize, bytes - offset);
        ok = ok && context.update(input + offset, output + offset, n);
    }
    if (!ok) {
        std::memset(output, 0, bytes);
    }
}

void encryptAES1(bool encrypt, const unsigned char* input, unsigned char* output, size_t bytes,
                 const AesKey* key, uint64_t counter) {
    TESSEL_ASSERT(bytes % kAesBlockSize == 0, "encryptAES1", "bytes % AES_BLOCK_SIZE == 0");
    if (bytes == 0)
        return;
    cbc(encrypt, input, output, bytes, key, counter);
}

void encryptBuffer(const Buffer& source, Buffer& destination, const std::string& key) {
    AesKey schedule;
    makeAesKey(key, &schedule);
    Buffer copy(source);
    appendPadding(copy);
    uint32_t n = copy.readAvailable();
    ByteSlice in = copy.readBuffer(n, true);
    // Reserving half of n on a destination without write space gives exactly n bytes (the
    // buffer doubles a reservation); a fresh 2n region per call would cost page faults.
    if (destination.writeAvailable() == 0)
        destination.reserve(n / 2);
    ByteSlice out = destination.writeBuffer(n, true);
    encryptAES(true, static_cast<const unsigned char*>(in.start()),
               static_cast<unsigned char*>(out.start()), n, &schedule, 0);
    destination.produce(n);
}

namespace {

bool decryptWith(bool chunked, const Buffer& source, Buffer& destination, const std::string& key) {
    uint32_t n = source.readAvailable();
    // A damaged or hostile frame: whole blocks or nothing.
    if (n % kAesBlockSize != 0)
        return false;
    if (n == 0)
        return true;
    AesKey schedule;
    makeAesKey(key, &schedule);
    Buffer copy(source);
    ByteSlice in = copy.readBuffer(n, true);
    Buffer plain;
    plain.reserve(n / 2);  // exactly n bytes, see encryptBuffer
    ByteSlice out = plain.writeBuffer(n, true);
    const unsigned char* input = static_cast<const unsigned char*>(in.start());
    unsigned char* output = static_cast<unsigned char*>(out.start());
    if (chunked) {
        encryptAES(false, input, output, n, &schedule, 0);
    } else {
        encryptAES1(false, input, output, n, &schedule, 0);
    }
    plain.produce(n);
    stripPadding(plain);
    destination.copyIn(plain);
    return true;
}

}  // namespace

bool decryptBuffer(const Buffer& source, Buffer& destination, const std::string& key) {
    return decryptWith(true, source, destination, key);
}

bool decryptBuffer1(const Buffer& source, Buffer& destination, const std::string& key) {
    return decryptWith(false, source, destination, key);
}

void encryptAESForScripts(bool, const char*, const char*, unsigned int, const AesKey*, double) {
    cocos2d::CCLog("encryptAES: not available to scripts (use encryptBuffer)");
}

void encryptAES1ForScripts(bool, const char*, const char*, unsigned int, const AesKey*, double) {
    cocos2d::CCLog("encryptAES1: not available to scripts (use decryptBuffer1)");
}

}  // namespace Tessel
