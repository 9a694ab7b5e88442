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

// 32 letters and digits, so that scripts can hold a key as a text.
std::string randomKey();

}  // namespace devserver

#endif
