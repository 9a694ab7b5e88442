// The game protocol's digest and cipher, written on OpenSSL apart from the client's own.
#ifndef BM_DEVSERVER_CIPHER_H
#define BM_DEVSERVER_CIPHER_H

#include <string>

namespace devserver {

std::string md5(const std::string& data);

// AES-256-CBC restarted every 4,096 bytes with the IV of the chunk's counter (eight zero bytes,
// then the counter in little-endian order). Whole blocks only; false for a bad size or key.
bool chunkedCbc(bool encrypt, const std::string& key, const std::string& in, std::string* out);

// PKCS#7 padding to whole 16-byte blocks, and its removal (false when the padding is bad).
std::string pad(const std::string& plain);
bool unpad(std::string* data);

// HMAC-SHA1 of message under key, as 40 lower-case hex digits (the client's hmacSha1).
std::string hmacSha1Hex(const std::string& key, const std::string& message);

// A session nonce: 16 random bytes as 32 lower-case hex digits; empty when the system has no
// randomness to give.
std::string randomNonce();

// The two session keys of an account's password and a session's nonce, as both sides derive
// them: the client's send key (the server reads with it) and the client's read key (the
// server sends with it), 32 characters each.
void deriveSessionKeys(const std::string& password, const std::string& nonce,
                       std::string* clientKey, std::string* serverKey);

}  // namespace devserver

#endif
