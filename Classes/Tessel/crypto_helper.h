// Digests, the chunked AES-256-CBC cipher of the game protocol, PKCS#7 padding and Base64, on
// OpenSSL's EVP interfaces (so AES runs on the processor's AES instructions where it has them).
// The free functions build their own contexts: they are reentrant and keep no state between
// calls. AesCipher keeps a key's contexts and schedules for as long as the key is in use (the
// game connection holds one per direction).
#ifndef __TESSEL_CRYPTO_HELPER_H__
#define __TESSEL_CRYPTO_HELPER_H__

#include <cstddef>
#include <cstdint>
#include <string>

#include "buffer.h"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;
typedef struct evp_md_ctx_st EVP_MD_CTX;

namespace Tessel {

static const uint32_t kAesBlockSize = 16;
static const uint32_t kAesChunkSize = 4096;

// The expanded key of the cipher: a 256-bit AES key. Key texts give their first 32 bytes;
// a shorter text is padded with zero bytes (nothing is ever read beyond the text).
struct AesKey {
    unsigned char bytes[32];
};

// The script API's name for the key type (it has no operations for the scripts).
typedef AesKey AES_KEY;

// The key rule of the protocol, bounded by the text.
void makeAesKey(const std::string& keyText, AesKey* key);

std::string md5(const std::string& text);     // 32 lowercase hex digits
std::string md5sum(const std::string& text);  // the 16 raw digest bytes
std::string sha1(const std::string& text);    // 40 lowercase hex digits
std::string hmacSha1(const std::string& key, const std::string& message);  // 40 hex digits
// An MD5 context kept for many digests (the connection digests every encrypted send).
class Md5Digest {
public:
    Md5Digest();
    ~Md5Digest();
    Md5Digest(const Md5Digest&) = delete;
    Md5Digest& operator=(const Md5Digest&) = delete;
    void digest(const void* data, size_t length, unsigned char out[16]);

private:
    EVP_MD_CTX* m_ctx;
};

// Raw MD5 over a buffer's data (without consuming it).
void md5Buffer(const Buffer& buffer, unsigned char digest[16]);

std::string base64Encode(const std::string& data);
std::string base64Decode(const std::string& text);

void appendPadding(Buffer& buffer);
uint32_t stripPadding(Buffer& buffer);

// Chunked CBC: every 4,096-byte chunk starts from the IV of (counter + chunk index).
// `bytes` must be a multiple of 16 (checked: a programming error).
void encryptAES(bool encrypt, const unsigned char* input, unsigned char* output, size_t bytes,
                const AesKey* key, uint64_t counter);
// One CBC chain over all bytes, from the IV of `counter`.
void encryptAES1(bool encrypt, const unsigned char* input, unsigned char* output, size_t bytes,
                 const AesKey* key, uint64_t counter);

// One key's cipher contexts, set up once: the key schedule is expanded when the cipher is made
// and each chunk only sets its IV. Not thread-safe: one owner at a time.
class AesCipher {
public:
    explicit AesCipher(const std::string& keyText);
    explicit AesCipher(const AesKey& key);
    ~AesCipher();
    AesCipher(const AesCipher&) = delete;
    AesCipher& operator=(const AesCipher&) = delete;

    // Chunked CBC from `counter` over whole blocks (checked by the callers); in may be out.
    void encrypt(const unsigned char* in, unsigned char* out, size_t bytes, uint64_t counter);
    void decrypt(const unsigned char* in, unsigned char* out, size_t bytes, uint64_t counter);
    // One CBC chain from the IV of `counter`.
    void chain(bool encrypt, const unsigned char* in, unsigned char* out, size_t bytes,
               uint64_t counter);

    // encryptBuffer and decryptBuffer with this key (see below).
    void encryptBuffer(const Buffer& source, Buffer& destination);
    bool decryptBuffer(const Buffer& source, Buffer& destination, bool chunked = true);
    // Deciphers `data` where it lies and strips valid padding: the window is the caller's own
    // (a frame just cut from the stream), so nothing is copied. False when it is not whole
    // blocks; `data` is then unchanged.
    bool decryptInPlace(Buffer& data);

private:
    EVP_CIPHER_CTX* context(bool encrypt);
    // Goes on with the direction's running chain; false (and the context dropped) on failure.
    bool proceed(bool encrypt, const unsigned char* in, unsigned char* out, size_t bytes);
    // A chain from `iv`, run on the kept context without setting its IV again.
    bool restart(bool encrypt, const unsigned char* in, unsigned char* out, size_t bytes,
                 const unsigned char iv[16]);
    void drop(bool encrypt);

    AesKey m_key;
    EVP_CIPHER_CTX* m_encrypt;
    EVP_CIPHER_CTX* m_decrypt;
    // The block each context's chain goes on from (the last ciphertext block it saw), by
    // direction: [0] decrypt, [1] encrypt.
    unsigned char m_chainEnd[2][16];
};

// Appends the padded source, enciphered with chunked CBC and counter 0, to the destination.
void encryptBuffer(const Buffer& source, Buffer& destination, const std::string& key);
// Appends the source deciphered with chunked CBC, unpadded when the padding checks out. A source
// that is not a whole number of blocks is refused: false, and the destination is unchanged.
bool decryptBuffer(const Buffer& source, Buffer& destination, const std::string& key);
// As decryptBuffer, with one CBC chain.
bool decryptBuffer1(const Buffer& source, Buffer& destination, const std::string& key);

// The script entries encryptAES and encryptAES1: the scripts can neither make an AES_KEY nor
// lend writable memory (their strings are immutable), so these write nothing and log why.
void encryptAESForScripts(bool encrypt, const char* input, const char* output, unsigned int bytes,
                          const AesKey* key, double counter);
void encryptAES1ForScripts(bool encrypt, const char* input, const char* output, unsigned int bytes,
                           const AesKey* key, double counter);

}  // namespace Tessel

#endif
