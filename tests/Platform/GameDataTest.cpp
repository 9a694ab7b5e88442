// The login data store: user-defaults keys, per-object flags, reset across a restart, and the
// password in the keychain (a real Secret Service on a private bus) or, with none reachable,
// for the run only. The test programs run under tests/Platform/with_keyring.sh or without a bus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCCommon.h"
#include "CCUserDefault.h"
#include "CGameData.h"
#include "SecretStore.h"
#include "TempDir.h"

using namespace cocos2d;

namespace {

class GameDataFixture : public ::testing::Test {
protected:
    void SetUp() override {
        CCUserDefault::setPathForTesting(dir.path());
        CCUserDefault::purgeSharedUserDefault();
        SecretStore::shared()->resetForTesting();
        CCLogSetSink([this](const std::string& line) { log.push_back(line); });
        SecretStore::shared()->remove("kGameDataUserPass");  // the keychain outlives a test
    }
    void TearDown() override {
        CCLogSetSink({});
        CCUserDefault::purgeSharedUserDefault();
        CCUserDefault::setPathForTesting("");
    }
    // What a new launch reads: the file again, and no run-only secrets.
    void restart() { CCUserDefault::purgeSharedUserDefault(); }
    std::string prefsFile() { return TempDir::read(CCUserDefault::getXMLFilePath()); }

    TempDir dir;
    std::vector<std::string> log;
};

using GameDataTest = GameDataFixture;

TEST_F(GameDataTest, FirstLaunchGivesEmptyValuesAndEveryWriteReachesTheFile) {
    CGameData* data = CGameData::getInstance();
    EXPECT_EQ(data->getLoginName(), "");
    EXPECT_EQ(data->getServerId(), "");
    EXPECT_EQ(data->getServerName(), "");
    EXPECT_EQ(data->getHost(), "");
    EXPECT_EQ(data->getPort(), 0);
    EXPECT_EQ(data->getUserName(), "");
    EXPECT_FALSE(data->isLogin());
    EXPECT_FALSE(data->isInGame());

    data->setLoginName("hero");
    data->setServerId("007");
    data->setServerName("Moor 1");
    data->setHost("127.0.0.1");
    data->setPort(8001);
    data->setUserName("Ann");
    std::string file = prefsFile();
    for (const char* key : {"kGameDataLoginName", "kGameDataServerId", "kGameDataServerName",
                            "kGameDataServerHort", "kGameDataServerPort", "kGameDataUserName"}) {
        EXPECT_NE(file.find(key), std::string::npos) << key;
    }
    restart();
    EXPECT_EQ(data->getServerId(), "007");
    EXPECT_EQ(data->getHost(), "127.0.0.1");
    EXPECT_EQ(data->getPort(), 8001);
}

TEST_F(GameDataTest, FlagsBelongToEachObjectAndResetClearsEverything) {
    CGameData* shared = CGameData::getInstance();
    CGameData own;
    shared->setLogin(true);
    EXPECT_FALSE(own.isLogin());
    own.setInGame(true);
    EXPECT_FALSE(shared->isInGame());

    shared->setHost("example.org");
    shared->setPort(9);
    shared->setUserPass("secret");
    shared->reset();
    EXPECT_EQ(shared->getHost(), "");
    EXPECT_FALSE(shared->isLogin());
    EXPECT_TRUE(own.isInGame());
    restart();
    EXPECT_EQ(shared->getHost(), "");
    EXPECT_EQ(shared->getPort(), 0);
    EXPECT_EQ(shared->getUserPass(), "");
}

TEST_F(GameDataTest, APlainPasswordOfAnEarlierVersionMovesOutOfThePreferences) {
    CCUserDefault::sharedUserDefault()->setStringForKey("kGameDataUserPass", "old-plain");
    CCUserDefault::sharedUserDefault()->flush();
    ASSERT_NE(prefsFile().find("old-plain"), std::string::npos);

    EXPECT_EQ(CGameData::getInstance()->getUserPass(), "old-plain");
    EXPECT_EQ(prefsFile().find("old-plain"), std::string::npos);
    EXPECT_EQ(prefsFile().find("kGameDataUserPass"), std::string::npos);
    EXPECT_EQ(CGameData::getInstance()->getUserPass(), "old-plain");
    for (const std::string& line : log) {
        EXPECT_EQ(line.find("old-plain"), std::string::npos) << line;
    }
}

// Under with_keyring.sh: a real Secret Service with an unlocked login keyring.
TEST_F(GameDataFixture, KeychainKeepsThePasswordAcrossLaunches) {
    CGameData::getInstance()->setUserPass("pa55-\xe5\xaf\x86");
    ASSERT_TRUE(SecretStore::shared()->usesKeychain()) << (log.empty() ? "" : log.back());
    SecretStore::shared()->resetForTesting();  // a new launch: nothing in memory
    restart();
    EXPECT_EQ(CGameData::getInstance()->getUserPass(), "pa55-\xe5\xaf\x86");
    EXPECT_TRUE(SecretStore::shared()->usesKeychain());
    EXPECT_EQ(prefsFile().find("pa55"), std::string::npos);
    CGameData::getInstance()->reset();
    SecretStore::shared()->resetForTesting();
    EXPECT_EQ(CGameData::getInstance()->getUserPass(), "");
}

// With no bus at all: the password lives for the run, the log says so, the disk never has it.
TEST_F(GameDataFixture, WithoutAKeychainThePasswordLivesForTheRunOnly) {
    CGameData::getInstance()->setUserPass("run-only-secret");
    EXPECT_FALSE(SecretStore::shared()->usesKeychain());
    EXPECT_EQ(CGameData::getInstance()->getUserPass(), "run-only-secret");
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log[0].find("kept for this run only"), std::string::npos) << log[0];
    for (const std::string& line : log) {
        EXPECT_EQ(line.find("run-only-secret"), std::string::npos) << line;
    }
    EXPECT_EQ(prefsFile().find("run-only-secret"), std::string::npos);
}

}  // namespace
