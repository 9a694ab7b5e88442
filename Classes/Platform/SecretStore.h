// Secrets of the player (the account password) in the desktop's keychain: the Secret Service
// over D-Bus, through libsecret. Where no Secret Service answers, a secret lives in memory for
// this run only (said once in the log); it is never written to disk nor logged.
#ifndef __SECRET_STORE_H__
#define __SECRET_STORE_H__

#include <map>
#include <string>

class SecretStore {
public:
    static SecretStore* shared();

    // Replaces the item's secret (an empty secret is stored as empty).
    void store(const std::string& item, const std::string& secret);
    // True and the secret when the item exists.
    bool lookup(const std::string& item, std::string* secret);
    void remove(const std::string& item);

    // False once the keychain has failed in this run (secrets are then kept in memory).
    bool usesKeychain() const { return m_keychain; }

    // Tests: forget the run-only secrets and try the keychain again.
    void resetForTesting();

private:
    SecretStore() : m_keychain(true) {}
    void fallBack(const char* what, const char* message);

    bool m_keychain;
    std::map<std::string, std::string> m_memory;
};

#endif
