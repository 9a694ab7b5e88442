// What the login screen remembers across launches: the account's login name, the user name and
// password, and the chosen server. The values live in the user defaults under fixed keys, written
// through at every change; the password lives in the keychain (SecretStore). Two flags hold the
// state of this run only, one pair per object.
#ifndef __CGAME_DATA_H__
#define __CGAME_DATA_H__

#include <string>

class CGameData {
public:
    CGameData();
    ~CGameData() {}

    static CGameData* getInstance();

    std::string getLoginName();
    void setLoginName(const std::string& name);
    std::string getServerId();
    void setServerId(const std::string& id);
    std::string getServerName();
    void setServerName(const std::string& name);
    std::string getHost();
    void setHost(const std::string& host);
    int getPort();
    void setPort(int port);
    bool isLogin() const { return m_login; }
    void setLogin(bool login) { m_login = login; }
    bool isInGame() const { return m_inGame; }
    void setInGame(bool inGame) { m_inGame = inGame; }
    std::string getUserName();
    void setUserName(const std::string& name);
    // The keychain item "kGameDataUserPass". A password an earlier version left in the plain
    // preferences under that key moves into the keychain at the first read.
    std::string getUserPass();
    void setUserPass(const std::string& password);
    // Empties every stored value (the password too, and any plain copy of it) and clears this
    // object's flags.
    void reset();

private:
    void setString(const char* key, const std::string& value);

    bool m_login;
    bool m_inGame;
};

#endif
