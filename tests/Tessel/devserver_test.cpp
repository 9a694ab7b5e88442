// The client library against the dev server, a separate implementation of the wire format:
// the key handshake, enciphered echo both ways, chat relay between two clients, the clock.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "CCClock.h"
#include "DevServerKeys.h"
#include "DevServerProcess.h"
#include "GameConnection.h"

using Tessel::GameConnection;

extern char** environ;

namespace {

// The dev server of this build.
class DevServer : public DevServerProcess {
public:
    DevServer() : DevServerProcess(BM_BINARY_DIR) {}
};

ProtocolPacket* waitFor(GameConnection* connection, int type) {
    for (int i = 0; i < 3000; ++i) {
        while (ProtocolPacket* p = connection->getPacket()) {
            if (p->type() == type)
                return p;
            p->release();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

// Connects, says hello and installs the keys derived from the challenge; returns the client id.
int joinWithKeys(GameConnection* connection) {
    if (connection->connect() != 0)
        return -1;
    connection->start();
    ProtocolPacket hello;
    hello.type(1);
    std::string name = kDevServerTestAccount;
    hello.writeString(name);
    connection->sendPacket(&hello);
    ProtocolPacket* challenge = waitFor(connection, 2);
    if (!challenge)
        return -1;
    int id = challenge->readInt();
    std::string sendKey, readKey;
    devServerSessionKeys(kDevServerTestPassword, challenge->readString(32), sendKey, readKey);
    challenge->release();
    connection->sendKey(sendKey);
    connection->readKey(readKey);
    return id;
}

std::string body(ProtocolPacket* p) {
    std::string s(p->size(), '\0');
    p->buffer()->copyOut(&s[0], p->size());
    return s;
}

}  // namespace

TEST(DevServer, HandshakeEchoChatAndClock) {
    DevServer server;
    ASSERT_GT(server.port(), 0) << "brightmoor-devserver did not start";
    GameConnection* alice = new GameConnection("127.0.0.1", server.port());
    GameConnection* bob = new GameConnection("127.0.0.1", server.port());
    int aliceId = joinWithKeys(alice);
    int bobId = joinWithKeys(bob);
    ASSERT_GT(aliceId, 0);
    ASSERT_GT(bobId, 0);

    // Enciphered echo: the server deciphers, checks digest and sequence, and answers in a
    // flagged, enciphered frame that the client deciphers with its read key.
    ProtocolPacket echo;
    echo.type(20);
    std::string text = "ping across the cipher";
    echo.writeString(text);
    alice->sendPacket(&echo);
    ProtocolPacket* reply = waitFor(alice, 21);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(body(reply), text);
    reply->release();

    // Bob must have sent one enciphered frame before the server enciphers to him.
    bob->sendPacket(&echo);
    reply = waitFor(bob, 21);
    ASSERT_NE(reply, nullptr);
    reply->release();

    ProtocolPacket chat;
    chat.type(10);
    std::string line = "hello bob";
    chat.writeString(line);
    alice->sendPacket(&chat);
    ProtocolPacket* relayed = waitFor(bob, 11);
    ASSERT_NE(relayed, nullptr);
    EXPECT_EQ(relayed->readInt(), aliceId);
    EXPECT_EQ(body(relayed), "hello bob");
    relayed->release();

    ProtocolPacket request;
    request.type(0);
    alice->sendPacket(&request);
    ProtocolPacket* time = waitFor(alice, 4);
    ASSERT_NE(time, nullptr);
    time->release();
    double skew = alice->getServerTime() - (double)cocos2d::CCClock::nowMilliseconds();
    EXPECT_LT(std::abs(skew), 2000.0);
    EXPECT_EQ(alice->getState(), GameConnection::CONNECTION_STATE_OPEN);

    alice->release();
    bob->release();
}
