// The Corrected Block TEA (XXTEA) cipher of signed script and image files, and the signed
// file format: the signature bytes, then N >= 2 little-endian 32-bit words of ciphertext
// whose plaintext holds the data (zero-padded) in words 0..N-2 and its length in word N-1.
//
// One implementation serves the script stack, the image decryptor and the packing tool.
// It depends on nothing but the C++ library, so the tool links it alone (target bmcipher).
#ifndef __CC_CIPHER_H__
#define __CC_CIPHER_H__

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cocos2d {

// Key of 16 bytes as four little-endian words: a shorter key is zero-padded at the end, a
// longer one cut to its first 16 bytes.
void xxteaMakeKey(const unsigned char* key, size_t keyLength, uint32_t out[4]);

// The cipher over n little-endian words stored at bytes (4·n bytes, any alignment), in place.
// Nothing happens for n < 2.
void xxteaEncryptBytes(unsigned char* bytes, size_t n, const uint32_t key[4]);
void xxteaDecryptBytes(unsigned char* bytes, size_t n, const uint32_t key[4]);

// True when data starts with the signature (and holds at least its length).
bool ccHasSignature(const unsigned char* data, size_t length, const unsigned char* sign,
                    size_t signLength);

// Decrypts a ciphertext (the bytes after the signature). Returns a buffer allocated with
// malloc (release it with free, as the buffers of CCFileUtils::getFileData) that holds the
// plaintext followed by one NUL byte, and stores the plaintext length in *outLength; returns null
// (length 0) when there is no plaintext: an empty or one-word input, or a length word that does not
// fit the ciphertext (wrong key, damaged file). A trailing partial word is completed with zero
// bytes. Never reads outside [data, data + length).
unsigned char* ccDecryptPayload(const unsigned char* data, size_t length, const unsigned char* key,
                                size_t keyLength, size_t* outLength);

// Builds a signed file from a plaintext of at least one byte (and less than 4 GiB). Returns
// false, leaving out empty, for an empty or oversized plaintext.
bool ccEncryptToSignedFile(const unsigned char* plain, size_t length, const unsigned char* key,
                           size_t keyLength, const unsigned char* sign, size_t signLength,
                           std::vector<unsigned char>& out);

}  // namespace cocos2d

#endif
