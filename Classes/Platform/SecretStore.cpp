/*
 * Keeps one secret per item name, in the Secret Service while m_keychain is true and in m_memory
 * once a call has failed. store and lookup try the keychain first; on an error they call fallBack,
 * which clears the flag for all later calls, and then carry on with the map. Only resetForTesting
 * sets the flag again.
 */
#include "SecretStore.h"

#include <libsecret/secret.h>

#include "CCCommon.h"

using namespace cocos2d;

namespace {

const SecretSchema* schema() {
    // The single attribute "item" is the key by which store, lookup and remove address the same
    // entry.
    static const SecretSchema* s = secret_schema_new("org.brightmoor.Client", SECRET_SCHEMA_NONE,
                                                     "item", SECRET_SCHEMA_ATTRIBUTE_STRING, NULL);
    return s;
}

}  // namespace

SecretStore* SecretStore::shared() {
    static SecretStore* store = new SecretStore();
    return store;
}

void SecretStore::fallBack(const char* what, const char* message) {
    if (m_keychain) {
        CCLog("SecretStore: the keychain cannot %s (%s); the password is kept for this run only",
              what, message ? message : "no Secret Service");
    }
    m_keychain = false;
}

void SecretStore::store(const std::string& item, const std::string& secret) {
    if (m_keychain) {
        GError* error = nullptr;
        std::string label = "Brightmoor " + item;
        gboolean ok =
            secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                       secret.c_str(), nullptr, &error, "item", item.c_str(), NULL);
        if (ok) {
            return;
        }
        // The message belongs to the error, so fallBack must log it before the error is freed.
        fallBack("store", error ? error->message : nullptr);
        if (error)
            g_error_free(error);
    }
    m_memory[item] = secret;
}

bool SecretStore::lookup(const std::string& item, std::string* secret) {
    if (m_keychain) {
        GError* error = nullptr;
        gchar* found =
            secret_password_lookup_sync(schema(), nullptr, &error, "item", item.c_str(), NULL);
        if (!error) {
            // Null without an error means that the item does not exist; it is an answer, not a
            // failure, so the keychain stays in use.
            if (!found) {
                return false;
            }
            *secret = found;
            secret_password_free(found);
            return true;
        }
        fallBack("be read", error->message);
        g_error_free(error);
    }
    auto it = m_memory.find(item);
    if (it == m_memory.end()) {
        return false;
    }
    *secret = it->second;
    return true;
}

void SecretStore::remove(const std::string& item) {
    // The memory copy goes first, so it is gone whether or not the keychain answers.
    m_memory.erase(item);
    if (!m_keychain) {
        return;
    }
    GError* error = nullptr;
    secret_password_clear_sync(schema(), nullptr, &error, "item", item.c_str(), NULL);
    if (error) {
        fallBack("remove", error->message);
        g_error_free(error);
    }
}

void SecretStore::resetForTesting() {
    m_memory.clear();
    m_keychain = true;
}
