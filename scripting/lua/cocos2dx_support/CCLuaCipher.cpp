// The script cipher of the stack: modules loaded through require may be signed and encrypted
// files (see CCCipher.h); luaLoadBuffer decrypts those before compiling.
#include <cstdlib>
#include <cstring>

#include "CCCipher.h"
#include "CCLuaStack.h"

NS_CC_BEGIN

void CCLuaStack::setCipherKeyAndSign(const char* key, int keyLength, const char* sign,
                                     int signLength) {
    // Old copies are freed first, so setting a new key does not leak the last one, and a call with
    // any part missing leaves no key behind.
    cleanupCipherKeyAndSign();
    if (key && keyLength > 0 && sign && signLength > 0) {
        // Copied by length, not as C strings, so both may contain zero bytes and the caller may
        // free its buffers.
        m_cipherKey = new char[keyLength];
        std::memcpy(m_cipherKey, key, keyLength);
        m_cipherKeyLength = keyLength;
        m_cipherSign = new char[signLength];
        std::memcpy(m_cipherSign, sign, signLength);
        m_cipherSignLength = signLength;
        m_cipherEnabled = true;
    } else {
        m_cipherEnabled = false;
    }
}

void CCLuaStack::cleanupCipherKeyAndSign() {
    delete[] m_cipherKey;
    // Nulling the pointers lets this run again without a double delete.
    m_cipherKey = nullptr;
    m_cipherKeyLength = 0;
    delete[] m_cipherSign;
    m_cipherSign = nullptr;
    m_cipherSignLength = 0;
}

int CCLuaStack::luaLoadBuffer(lua_State* L, const char* chunk, int chunkSize,
                              const char* chunkName) {
    // A negative size would turn into a huge size_t in the casts below, so it is treated as an
    // empty chunk.
    if (!chunk || chunkSize < 0)
        chunkSize = 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(chunk);
    // Chunks without the signature fall through and are compiled as they are, so plain and
    // encrypted modules can be mixed.
    if (m_cipherEnabled && ccHasSignature(bytes, static_cast<size_t>(chunkSize),
                                          reinterpret_cast<const unsigned char*>(m_cipherSign),
                                          static_cast<size_t>(m_cipherSignLength))) {
        size_t plainLength = 0;
        // Only the bytes after the signature are decrypted: a 100-byte chunk with a 4-byte
        // signature passes on 96.
        unsigned char* plain = ccDecryptPayload(
            bytes + m_cipherSignLength, static_cast<size_t>(chunkSize - m_cipherSignLength),
            reinterpret_cast<const unsigned char*>(m_cipherKey),
            static_cast<size_t>(m_cipherKeyLength), &plainLength);
        // No plaintext (wrong key, damaged file) compiles as an empty chunk.
        int status = luaL_loadbuffer(L, plain ? reinterpret_cast<const char*>(plain) : "",
                                     plainLength, chunkName);
        // Lua has finished reading the buffer once the load returns, whether it compiled or not.
        std::free(plain);
        return status;
    }
    return luaL_loadbuffer(L, chunk ? chunk : "", static_cast<size_t>(chunkSize), chunkName);
}

NS_CC_END
