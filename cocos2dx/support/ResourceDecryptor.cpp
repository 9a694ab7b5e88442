/*
 * Holds private copies of a key and a signature and uses them to decide, per buffer, whether it is
 * returned as read or decrypted first. getFileData loads the file and leaves that decision to
 * decryptData, whose decrypted flag separates "not signed" from "signed but unreadable", as both
 * return null. Setting the key replaces the buffers without a lock, so it must not overlap with a
 * decryption on another thread.
 */
#include "ResourceDecryptor.h"

#include <cstdlib>
#include <cstring>

#include "CCCipher.h"
#include "CCFileUtils.h"

NS_CC_BEGIN

ResourceDecryptor* ResourceDecryptor::sharedDecryptor() {
    static ResourceDecryptor* s_decryptor = new ResourceDecryptor();
    return s_decryptor;
}

ResourceDecryptor::ResourceDecryptor()
    : m_enabled(false), m_key(nullptr), m_keyLength(0), m_sign(nullptr), m_signLength(0) {}

ResourceDecryptor::~ResourceDecryptor() {
    cleanupCipherKeyAndSign();
}

void ResourceDecryptor::setCipherKeyAndSign(const char* key, int keyLength, const char* sign,
                                            int signLength) {
    cleanupCipherKeyAndSign();
    if (key && keyLength > 0 && sign && signLength > 0) {
        m_key = new char[keyLength];
        std::memcpy(m_key, key, keyLength);
        m_keyLength = keyLength;
        m_sign = new char[signLength];
        std::memcpy(m_sign, sign, signLength);
        m_signLength = signLength;
        m_enabled = true;
    } else {
        m_enabled = false;
    }
}

void ResourceDecryptor::cleanupCipherKeyAndSign() {
    delete[] m_key;
    // Cleared pointers let the destructor or a later set call run this again, as delete[] on null
    // does nothing.
    m_key = nullptr;
    m_keyLength = 0;
    delete[] m_sign;
    m_sign = nullptr;
    m_signLength = 0;
}

unsigned char* ResourceDecryptor::decryptData(const unsigned char* data, unsigned long size,
                                              unsigned long* outSize, bool* decrypted) {
    if (decrypted)
        *decrypted = false;
    if (outSize)
        *outSize = 0;
    if (!m_enabled || !ccHasSignature(data, size, reinterpret_cast<unsigned char*>(m_sign),
                                      static_cast<size_t>(m_signLength))) {
        return nullptr;
    }
    // Set before the attempt, so a failed decryption is still reported as a signed file.
    if (decrypted)
        *decrypted = true;
    size_t plainLength = 0;
    // The subtraction cannot wrap, since the signature check requires at least m_signLength bytes.
    // A 20-byte file with a 4-byte signature passes on 16 bytes.
    unsigned char* plain = ccDecryptPayload(data + m_signLength, size - m_signLength,
                                            reinterpret_cast<unsigned char*>(m_key),
                                            static_cast<size_t>(m_keyLength), &plainLength);
    if (outSize)
        *outSize = plain ? static_cast<unsigned long>(plainLength) : 0;
    return plain;
}

unsigned char* ResourceDecryptor::getFileData(const char* path, const char* mode,
                                              unsigned long* outSize) {
    if (outSize)
        *outSize = 0;
    unsigned long size = 0;
    unsigned char* raw = CCFileUtils::sharedFileUtils()->getFileData(path, mode, &size);
    if (!raw)
        return nullptr;
    bool decrypted = false;
    unsigned long plainSize = 0;
    unsigned char* plain = decryptData(raw, size, &plainSize, &decrypted);
    // Unsigned data goes out in the buffer it was read into, and ownership passes to the caller.
    if (!decrypted) {
        if (outSize)
            *outSize = size;
        return raw;
    }
    // The plaintext has its own buffer, so the raw one is freed here, also when plain is null.
    std::free(raw);
    if (outSize)
        *outSize = plainSize;
    return plain;
}

NS_CC_END
