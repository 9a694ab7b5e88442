/*
 * Keeps the player's login and server choice in the engine's user defaults, and the password in
 * the secret store. Getters read the stores on each call, so no copy here can go stale. The two
 * flags are held in memory only and start as false on each launch.
 */
#include "CGameData.h"

#include "CCUserDefault.h"
#include "SecretStore.h"

using namespace cocos2d;

namespace {

// These strings are the keys of the saved data, so changing the spelling of one loses what players
// have stored under it.
const char* const kLoginName = "kGameDataLoginName";
const char* const kServerId = "kGameDataServerId";
const char* const kServerName = "kGameDataServerName";
const char* const kServerHost = "kGameDataServerHort";
const char* const kServerPort = "kGameDataServerPort";
const char* const kUserName = "kGameDataUserName";
const char* const kUserPass = "kGameDataUserPass";

CCUserDefault* defaults() {
    return CCUserDefault::sharedUserDefault();
}

}  // namespace

CGameData::CGameData() : m_login(false), m_inGame(false) {}

CGameData* CGameData::getInstance() {
    // Built on the first call and never deleted, so the pointer stays valid for the whole run.
    static CGameData* shared = new CGameData();
    return shared;
}

// Flushes after each value, so a single change is written out without waiting for a later save.
void CGameData::setString(const char* key, const std::string& value) {
    defaults()->setStringForKey(key, value);
    defaults()->flush();
}

std::string CGameData::getLoginName() {
    return defaults()->getStringForKey(kLoginName);
}
void CGameData::setLoginName(const std::string& name) {
    setString(kLoginName, name);
}
std::string CGameData::getServerId() {
    return defaults()->getStringForKey(kServerId);
}
void CGameData::setServerId(const std::string& id) {
    setString(kServerId, id);
}
std::string CGameData::getServerName() {
    return defaults()->getStringForKey(kServerName);
}
void CGameData::setServerName(const std::string& name) {
    setString(kServerName, name);
}
std::string CGameData::getHost() {
    return defaults()->getStringForKey(kServerHost);
}
void CGameData::setHost(const std::string& host) {
    setString(kServerHost, host);
}
int CGameData::getPort() {
    // Gives 0 when nothing is stored, which is also what reset writes, so the two cases look the
    // same to a caller.
    return defaults()->getIntegerForKey(kServerPort);
}
void CGameData::setPort(int port) {
    defaults()->setIntegerForKey(kServerPort, port);
    defaults()->flush();
}
std::string CGameData::getUserName() {
    return defaults()->getStringForKey(kUserName);
}
void CGameData::setUserName(const std::string& name) {
    setString(kUserName, name);
}

std::string CGameData::getUserPass() {
    std::string password;
    if (SecretStore::shared()->lookup(kUserPass, &password)) {
        return password;
    }
    // Without this test, a player who never saved a password would get an empty one written to the
    // secret store.
    if (!defaults()->hasValueForKey(kUserPass)) {
        return std::string();
    }
    // An earlier version kept the password in the plain preferences: move it out.
    password = defaults()->getStringForKey(kUserPass);
    SecretStore::shared()->store(kUserPass, password);
    defaults()->deleteValueForKey(kUserPass);
    defaults()->flush();
    return password;
}

void CGameData::setUserPass(const std::string& password) {
    SecretStore::shared()->store(kUserPass, password);
    // A plain copy left behind would stay readable in the preferences, and getUserPass would fall
    // back to it whenever the lookup fails. The flush is skipped when there is nothing to remove.
    if (defaults()->hasValueForKey(kUserPass)) {
        defaults()->deleteValueForKey(kUserPass);
        defaults()->flush();
    }
}

// The plain values are overwritten with empty ones and their keys remain, but the old password key
// is deleted, because getUserPass goes by its presence. One flush at the end covers all the
// changes to the preferences.
void CGameData::reset() {
    defaults()->setStringForKey(kLoginName, "");
    defaults()->setStringForKey(kServerId, "");
    defaults()->setStringForKey(kServerName, "");
    defaults()->setStringForKey(kServerHost, "");
    defaults()->setIntegerForKey(kServerPort, 0);
    defaults()->setStringForKey(kUserName, "");
    SecretStore::shared()->store(kUserPass, "");
    defaults()->deleteValueForKey(kUserPass);
    defaults()->flush();
    m_login = false;
    m_inGame = false;
}
