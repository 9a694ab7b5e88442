/*
 * Supplies a message digest, a chunked AES cipher with its padding, and the keyed hash that
 * session keys are made from. Data to be enciphered goes through pad and then chunkedCbc; reading
 * runs chunkedCbc first and then unpad, as the cipher adds no padding itself. A nonce from
 * randomNonce goes with the password into deriveSessionKeys, which calls hmacSha1Hex once per
 * direction. No state is kept between calls.
 */
#include "cipher.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace devserver {

namespace {
const size_t kChunk = 4096;
}  // namespace

std::string md5(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), digest, &n, EVP_md5(), nullptr);
    // The result is the 16 raw digest bytes, not hex text.
    return std::string(reinterpret_cast<char*>(digest), 16);
}

bool chunkedCbc(bool encrypt, const std::string& key, const std::string& in, std::string* out) {
    if (in.size() % 16 != 0 || key.size() != 32)
        return false;
    // This wipes out before in is read, so the two must be different strings. After a false return
    // the contents of out are not usable.
    out->assign(in.size(), '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    bool ok = ctx != nullptr;
    for (size_t offset = 0, counter = 0; ok && offset < in.size(); offset += kChunk, ++counter) {
        unsigned char iv[16] = {};
        // Chunk 1 sets iv[8] to 1, and chunk 256 sets iv[9] to 1 with iv[8] back at 0.
        for (int i = 0; i < 8; ++i)
            iv[8 + i] = (unsigned char)((uint64_t)counter >> (8 * i));
        size_t n = std::min(kChunk, in.size() - offset);
        int written = 0;
        ok = EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                               reinterpret_cast<const unsigned char*>(key.data()), iv,
                               encrypt ? 1 : 0) == 1 &&
             EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
             EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(&(*out)[offset]), &written,
                              reinterpret_cast<const unsigned char*>(in.data() + offset),
                              (int)n) == 1 &&
             (size_t)written == n;
    }
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

std::string pad(const std::string& plain) {
    // p runs from 1 to 16: 20 bytes get 12 bytes of value 12, and 32 bytes get a whole extra
    // block, so there is always a last byte for unpad to read.
    size_t p = 16 - plain.size() % 16;
    return plain + std::string(p, (char)p);
}

bool unpad(std::string* data) {
    if (data->empty() || data->size() % 16 != 0)
        return false;
    unsigned char p = (unsigned char)data->back();
    if (p == 0 || p > 16)
        return false;
    for (size_t i = 0; i < p; ++i) {
        if ((unsigned char)(*data)[data->size() - 1 - i] != p)
            return false;
    }
    data->resize(data->size() - p);
    return true;
}

std::string hmacSha1Hex(const std::string& key, const std::string& message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), (int)key.size(),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::string randomNonce() {
    unsigned char raw[16];
    // Callers must check for the empty string before using the nonce.
    if (RAND_bytes(raw, sizeof raw) != 1)
        return std::string();
    static const char hex[] = "0123456789abcdef";
    std::string nonce;
    for (unsigned char c : raw) {
        nonce += hex[c >> 4];
        nonce += hex[c & 15];
    }
    return nonce;
}

// Each direction hashes its own label with the nonce, so the two keys differ. The first 32 of the
// 40 hex digits are kept, the key length chunkedCbc asks for.
void deriveSessionKeys(const std::string& password, const std::string& nonce,
                       std::string* clientKey, std::string* serverKey) {
    *clientKey = hmacSha1Hex(password, "brightmoor client to server " + nonce).substr(0, 32);
    *serverKey = hmacSha1Hex(password, "brightmoor server to client " + nonce).substr(0, 32);
}

}  // namespace devserver
