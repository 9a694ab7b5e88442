// Digests, the chunked AES-256-CBC cipher of the game protocol, PKCS#7 padding and Base64, on
// OpenSSL's EVP interfaces (so AES runs on the processor's AES instructions where it has them).
// Every function builds its own contexts: they are reentrant and keep no state between calls.
#ifndef __TESSEL_CRYPTO_HELPER_H__
#define __TESSEL_CRYPTO_HELPER_H__

#include <cstddef>
#include <cstdint>
#include <string>

#include "buffer.h"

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
