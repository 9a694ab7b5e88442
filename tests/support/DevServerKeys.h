// The dev server's key hand-over as a client does it: the session keys derived from the
// account's password and the nonce of the server's challenge (HMAC-SHA1, the first 32 hex
// digits; tools/devserver/README.md).
#ifndef BRIGHTMOOR_TESTS_DEV_SERVER_KEYS_H
#define BRIGHTMOOR_TESTS_DEV_SERVER_KEYS_H

#include <string>

#include "crypto_helper.h"

// The client's send key and read key of a session.
inline void devServerSessionKeys(const std::string& password, const std::string& nonce,
                                 std::string& sendKey, std::string& readKey) {
    sendKey = Tessel::hmacSha1(password, "brightmoor client to server " + nonce).substr(0, 32);
    readKey = Tessel::hmacSha1(password, "brightmoor server to client " + nonce).substr(0, 32);
}

#endif
