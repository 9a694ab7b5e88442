// Reads image files that may be stored encrypted (the signed file format of CCCipher.h).
// The application hands in the image key and signature once at launch; until then, and with
// a null or empty key or signature, files are returned as they are.
#ifndef __RESOURCE_DECRYPTOR_H__
#define __RESOURCE_DECRYPTOR_H__

#include "CCPlatformMacros.h"

NS_CC_BEGIN

class ResourceDecryptor {
public:
    // The process-wide decryptor, created on first use and never destroyed.
    static ResourceDecryptor* sharedDecryptor();

    // Copies key and signature and enables decryption; a null or empty one disables it.
    void setCipherKeyAndSign(const char* key, int keyLength, const char* sign, int signLength);
    // Frees the copies and sets their lengths to 0 (enabled is left to the caller).
    void cleanupCipherKeyAndSign();
    bool isEnabled() const { return m_enabled; }

    // Reads the whole file with CCFileUtils::getFileData. When decryption is enabled and the
    // file begins with the signature, the rest is decrypted and the plaintext returned instead
    // (null when it does not decrypt). A file shorter than the signature is returned as it is.
    // The caller releases the result with free(), as for CCFileUtils::getFileData; outSize
    // (when given) gets its length.
    unsigned char* getFileData(const char* path, const char* mode, unsigned long* outSize);

    // The same decision on bytes already in memory; returns null when data is returned as it
    // is (not signed, or decryption disabled) and sets *decrypted accordingly.
    unsigned char* decryptData(const unsigned char* data, unsigned long size,
                               unsigned long* outSize, bool* decrypted);

private:
    ResourceDecryptor();
    ~ResourceDecryptor();
    ResourceDecryptor(const ResourceDecryptor&) = delete;
    ResourceDecryptor& operator=(const ResourceDecryptor&) = delete;

    bool m_enabled;
    char* m_key;
    int m_keyLength;
    char* m_sign;
    int m_signLength;
};

NS_CC_END

#endif
