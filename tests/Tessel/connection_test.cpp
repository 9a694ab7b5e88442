// The game connection against a real socket on 127.0.0.1 and a peer written apart from it.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "CCClock.h"
#include "GameConnection.h"
#include "test_peer.h"

using Tessel::Buffer;
using Tessel::GameConnection;

namespace {

const std::string kKey = "0123456789abcdef0123456789abcdef";

// A connection to the peer, connected and started; released by the fixture.
class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        connection = new GameConnection("127.0.0.1", peer.port());
        ASSERT_EQ(connection->connect(), 0);
        ASSERT_TRUE(peer.accept());
        EXPECT_EQ(connection->getState(), GameConnection::CONNECTION_STATE_OPEN);
    }
    void TearDown() override {
        if (connection)
            connection->release();
    }

    ProtocolPacket* waitForPacket(int ms = 3000) {
        for (int i = 0; i < ms; ++i) {
            if (ProtocolPacket* p = connection->getPacket())
                return p;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return nullptr;
    }
    bool waitForState(int state) {
        for (int i = 0; i < 3000; ++i) {
            if (connection->getState() == state)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    static std::string body(ProtocolPacket* p) {
        std::string s(p->size(), '\0');
        p->buffer()->copyOut(&s[0], p->size());
        return s;
    }

    TestPeer peer;
    GameConnection* connection = nullptr;
};

}  // namespace

TEST_F(ConnectionTest, PlainPacketOnTheWire) {
    connection->start();
    ProtocolPacket packet;
    packet.type(7);
    packet.writeShort(0x0201);
    connection->sendPacket(&packet);
    EXPECT_EQ(peer.read(10), std::string("\x0a\x00\x00\x00\x07\x00\x00\x00\x01\x02", 10));
    // The packet is neither consumed nor changed: it can be sent again.
    EXPECT_EQ(packet.size(), 2u);
    connection->sendPacket(&packet);
    EXPECT_EQ(peer.read(10).size(), 10u);
}

TEST_F(ConnectionTest, EncryptedSendsCarrySequenceAndDigestAcrossConnections) {
    connection->start();
    connection->sendKey(kKey);
    uint32_t before = GameConnection::lastSequenceNumber();
    ProtocolPacket packet;
    packet.type(9);
    std::string text = "hello";
    packet.writeString(text);
    connection->sendPacket(&packet);

    std::string header = peer.read(4);
    uint32_t length = TestPeer::readLe32(header);
    ASSERT_EQ((length - 4) % 16, 0u);
    std::string plain = TestPeer::cbc(false, kKey, peer.read(length - 4));
    ASSERT_EQ(plain.size(), length - 4u);
    std::string inner = TestPeer::le32(9) + "hello";
    EXPECT_EQ(TestPeer::readLe32(plain), before + 1);
    EXPECT_EQ(plain.substr(4, 16), TestPeer::md5Raw(inner));
    EXPECT_EQ(plain.substr(20, inner.size()), inner);
    EXPECT_EQ(length, 36u);  // sequence 4 + digest 16 + packet 9 = 29, padded to 32

    // A second connection continues the same process-wide count.
    TestPeer other;
    GameConnection* second = new GameConnection("127.0.0.1", other.port());
    ASSERT_EQ(second->connect(), 0);
    ASSERT_TRUE(other.accept());
    second->start();
    second->sendKey(kKey);
    second->sendPacket(&packet);
    std::string head2 = other.read(4);
    std::string plain2 = TestPeer::cbc(false, kKey, other.read(TestPeer::readLe32(head2) - 4));
    EXPECT_EQ(TestPeer::readLe32(plain2), before + 2);
    second->release();
}

TEST_F(ConnectionTest, FlaggedFrameWithAndWithoutReadKey) {
    connection->start();
    std::string frame = TestPeer::encryptedFrame(kKey, 21, "twenty-four bytes body!!");
    ASSERT_EQ(frame.substr(0, 4), std::string("\x24\x00\x01\x00", 4));  // 36 bytes, flagged

    connection->readKey(kKey);
    ASSERT_TRUE(peer.write(frame));
    ProtocolPacket* p = waitForPacket();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type(), 21);
    EXPECT_EQ(body(p), "twenty-four bytes body!!");
    p->release();

    connection->readKey("");
    ASSERT_TRUE(peer.write(frame));
    p = waitForPacket();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type(), (int)TestPeer::readLe32(frame, 4));
    EXPECT_EQ(p->size(), 28u);
    p->release();
}

TEST_F(ConnectionTest, FramesInOneReadAndAcrossReads) {
    connection->start();
    ASSERT_TRUE(peer.write(TestPeer::frame(1, "a") + TestPeer::frame(2, "bb")));
    ProtocolPacket* first = waitForPacket();
    ASSERT_NE(first, nullptr);
    ProtocolPacket* second = waitForPacket();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->type(), 1);
    EXPECT_EQ(body(first), "a");
    EXPECT_EQ(second->type(), 2);
    EXPECT_EQ(body(second), "bb");
    EXPECT_EQ(connection->getPacket(), nullptr);
    first->release();
    second->release();

    std::string split = TestPeer::frame(3, "split frame");
    ASSERT_TRUE(peer.write(split.substr(0, 6)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(connection->getPacket(), nullptr);
    ASSERT_TRUE(peer.write(split.substr(6)));
    ProtocolPacket* whole = waitForPacket();
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(body(whole), "split frame");
    whole->release();
}

// A server that sends a frame a few bytes at a time: every read lands in the space the reads
// before it left, so the body is one window on one array. (Each read used to allocate a fresh
// 128 KiB array that the packet then kept alive: a 64 KiB frame dripped byte by byte pinned
// gigabytes.)
TEST_F(ConnectionTest, FrameTricklingInSharesOneReceiveArray) {
    connection->start();
    std::string frame = TestPeer::frame(9, std::string(200, 'q'));
    for (size_t at = 0; at < frame.size(); at += 12) {
        ASSERT_TRUE(peer.write(frame.substr(at, 12)));
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    ProtocolPacket* packet = waitForPacket();
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->type(), 9);
    EXPECT_EQ(body(packet), std::string(200, 'q'));
    EXPECT_EQ(packet->buffer()->readBuffers().size(), 1u);
    packet->release();
}

TEST_F(ConnectionTest, ProtocolErrorsDropTheFrameButNotTheProcess) {
    connection->start();
    connection->readKey(kKey);
    // A 6-byte frame has no type; a flagged frame whose payload is not whole blocks cannot be
    // deciphered; a flagged frame that deciphers to fewer than 4 bytes has no type. Each is
    // dropped and the next frame still arrives.
    std::string badBlocks = TestPeer::le32((4 + 20) | 0x10000u) + std::string(20, 'x');
    std::string emptyPlain = TestPeer::cbc(true, kKey, std::string(16, '\x10'));
    std::string noType = TestPeer::le32((4 + 16) | 0x10000u) + emptyPlain;
    ASSERT_TRUE(
        peer.write(TestPeer::le32(6) + "xy" + badBlocks + noType + TestPeer::frame(5, "ok")));
    ProtocolPacket* p = waitForPacket();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type(), 5);
    EXPECT_EQ(body(p), "ok");
    p->release();
    EXPECT_EQ(connection->getState(), GameConnection::CONNECTION_STATE_OPEN);
}

TEST_F(ConnectionTest, LengthBelowTheHeaderEndsTheStream) {
    connection->start();
    ASSERT_TRUE(peer.write(TestPeer::le32(2) + "garbage"));
    EXPECT_TRUE(waitForState(GameConnection::CONNECTION_STATE_ERROR));
    EXPECT_EQ(connection->getPacket(), nullptr);
}

TEST_F(ConnectionTest, ServerClockThroughTheClockSeam) {
    connection->start();
    cocos2d::CCClock::freezeAt(1700000000000000LL);
    ProtocolPacket request;
    request.type(0);
    connection->sendPacket(&request);
    EXPECT_EQ(peer.read(8).size(), 8u);
    cocos2d::CCClock::advanceMilliseconds(40);
    std::string stamp(8, '\0');
    int64_t serverNow = 1000000;
    for (int i = 0; i < 8; ++i)
        stamp[i] = (char)(serverNow >> (8 * i));
    ASSERT_TRUE(peer.write(TestPeer::frame(4, stamp)));
    ProtocolPacket* reply = waitForPacket();
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->type(), 4);
    EXPECT_EQ(reply->size(), 0u);  // the stamp was taken
    EXPECT_EQ(connection->getServerTime(), 999980.0);
    cocos2d::CCClock::advanceMilliseconds(10);
    EXPECT_EQ(connection->getServerTime(), 999990.0);
    reply->release();
    cocos2d::CCClock::setSource(nullptr);
}

std::string stampOf(int64_t ms) {
    std::string stamp(8, '\0');
    for (int i = 0; i < 8; ++i)
        stamp[i] = (char)(ms >> (8 * i));
    return stamp;
}

// A time reply that cannot be used (no stamp, or none asked for) leaves the clock where it was:
// the local clock before any good reply, the synced one after. (Such a reply used to set the
// reply time and so read 1970, and after a good reply moved the clock back.)
TEST_F(ConnectionTest, TimeRepliesThatCannotBeUsedLeaveTheClock) {
    connection->start();
    const int64_t local = 1700000000000LL;
    cocos2d::CCClock::freezeAt(local * 1000);
    ASSERT_TRUE(peer.write(TestPeer::frame(4, stampOf(5))));  // nobody asked
    ProtocolPacket* unasked = waitForPacket();
    ASSERT_NE(unasked, nullptr);
    unasked->release();
    EXPECT_EQ(connection->getServerTime(), (double)local);

    ProtocolPacket request;
    request.type(0);
    connection->sendPacket(&request);
    EXPECT_EQ(peer.read(8).size(), 8u);
    cocos2d::CCClock::advanceMilliseconds(5);
    ASSERT_TRUE(peer.write(TestPeer::frame(4, "abc")));
    ProtocolPacket* stampless = waitForPacket();
    ASSERT_NE(stampless, nullptr);
    EXPECT_EQ(stampless->size(), 3u);
    stampless->release();
    EXPECT_EQ(connection->getServerTime(), (double)(local + 5));

    connection->sendPacket(&request);
    EXPECT_EQ(peer.read(8).size(), 8u);
    cocos2d::CCClock::advanceMilliseconds(40);
    ASSERT_TRUE(peer.write(TestPeer::frame(4, stampOf(1000000))));
    ProtocolPacket* good = waitForPacket();
    ASSERT_NE(good, nullptr);
    good->release();
    EXPECT_EQ(connection->getServerTime(), 999980.0);

    connection->sendPacket(&request);
    EXPECT_EQ(peer.read(8).size(), 8u);
    cocos2d::CCClock::advanceMilliseconds(10);
    ASSERT_TRUE(peer.write(TestPeer::frame(4, "")));
    ProtocolPacket* late = waitForPacket();
    ASSERT_NE(late, nullptr);
    late->release();
    EXPECT_EQ(connection->getServerTime(), 999990.0) << "an empty reply moved the clock";
    EXPECT_EQ(connection->getState(), GameConnection::CONNECTION_STATE_OPEN);
    cocos2d::CCClock::setSource(nullptr);
}

// On loopback a reply often arrives within its request's millisecond. Stamped with the local
// time, the clock must then read the local time whichever way the round trip falls; it used to
// read about 0 (1970) for replies in the same millisecond.
TEST_F(ConnectionTest, LoopbackTimeRepliesNeverSetTheClockNearZero) {
    connection->start();
    ProtocolPacket request;
    request.type(0);
    for (int i = 0; i < 20; ++i) {
        connection->sendPacket(&request);
        ASSERT_EQ(peer.read(8).size(), 8u);
        ASSERT_TRUE(peer.write(TestPeer::frame(4, stampOf(cocos2d::CCClock::nowMilliseconds()))));
        ProtocolPacket* reply = waitForPacket();
        ASSERT_NE(reply, nullptr);
        reply->release();
        double error = connection->getServerTime() - (double)cocos2d::CCClock::nowMilliseconds();
        EXPECT_LT(std::abs(error), 1000.0) << "round " << i;
    }
}

// Under --fixed-dt the engine clock stands still between frames, so its round trip is 0; the
// real round trip (here at least 20 ms) still syncs the clock.
TEST_F(ConnectionTest, FrozenClockSyncsOnTheRealRoundTrip) {
    connection->start();
    const int64_t local = 1700000000000LL;
    cocos2d::CCClock::freezeAt(local * 1000);
    ProtocolPacket request;
    request.type(0);
    connection->sendPacket(&request);
    EXPECT_EQ(peer.read(8).size(), 8u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(peer.write(TestPeer::frame(4, stampOf(1000000))));
    ProtocolPacket* reply = waitForPacket();
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->size(), 0u) << "the stamp was taken";
    reply->release();
    double clock = connection->getServerTime();
    EXPECT_LE(clock, 1000000.0 - 10.0);
    EXPECT_GT(clock, 1000000.0 - 5000.0);
    cocos2d::CCClock::setSource(nullptr);
}

TEST_F(ConnectionTest, ConnectWithHandlerWhileOpenDoesNothing) {
    EXPECT_EQ(connection->connect(42), GameConnection::CONNECTION_STATE_OPEN);
    EXPECT_EQ(connection->getErrorHandler(), 0);
}

TEST_F(ConnectionTest, RawExchangeBeforeStart) {
    Buffer out;
    out.copyIn("raw!", 4);
    EXPECT_EQ(connection->sendRawData(&out), 4u);
    EXPECT_EQ(out.readAvailable(), 4u);  // not consumed
    EXPECT_EQ(peer.read(4), "raw!");

    // Two frames at once: each readRawPacket returns exactly one of them.
    ASSERT_TRUE(peer.write(TestPeer::frame(11, "one") + TestPeer::frame(12, "two")));
    ProtocolPacket* a = connection->readRawPacket();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->type(), 11);
    EXPECT_EQ(body(a), "one");
    ProtocolPacket* b = connection->readRawPacket();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->type(), 12);
    EXPECT_EQ(body(b), "two");
    a->release();
    b->release();

    ASSERT_TRUE(peer.write("bytes"));
    Buffer in;
    EXPECT_EQ(connection->readRawData(&in), 5u);
    EXPECT_EQ(in.readAvailable(), 5u);
    peer.closeClient();
    EXPECT_EQ(connection->readRawData(&in), 0u);
    EXPECT_EQ(connection->readRawPacket(), nullptr);
}

TEST_F(ConnectionTest, PeerClosingMidFrameClosesTheConnection) {
    connection->start();
    ASSERT_TRUE(peer.write(TestPeer::frame(3, "never complete").substr(0, 9)));
    peer.closeClient();
    EXPECT_TRUE(waitForState(GameConnection::CONNECTION_STATE_CLOSED));
    EXPECT_EQ(connection->getPacket(), nullptr);
}

// Whole frames that arrive together with the end of the stream (a server's last word, such as a
// kick reason) are queued before the state says closed; they used to be lost.
TEST_F(ConnectionTest, FramesArrivingWithTheEndOfTheStreamAreQueuedFirst) {
    connection->start();
    ASSERT_TRUE(peer.write(TestPeer::frame(6, "kicked") + TestPeer::frame(7, "bye") +
                           TestPeer::frame(8, "cut short").substr(0, 7)));
    peer.closeClient();
    ASSERT_TRUE(waitForState(GameConnection::CONNECTION_STATE_CLOSED));
    ProtocolPacket* first = connection->getPacket();
    ProtocolPacket* second = connection->getPacket();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(body(first), "kicked");
    EXPECT_EQ(body(second), "bye");
    EXPECT_EQ(connection->getPacket(), nullptr) << "the unfinished frame is not a packet";
    first->release();
    second->release();
}

// A server flooding a client whose scripts do not drain: reading stops above the bound, so the
// queue stays bounded while TCP holds the server back, and resumes as the scripts drain; every
// frame arrives, in order. (The queue used to grow without bound.)
TEST_F(ConnectionTest, AFloodIsHeldBackUntilTheScriptsDrain) {
    connection->start();
    const int frames = 30000;
    const std::string filler(996, 'f');
    std::atomic<bool> writerDone(false);
    std::thread writer([&] {
        std::string batch;
        for (int i = 0; i < frames; ++i) {
            batch += TestPeer::frame(9, TestPeer::le32((uint32_t)i) + filler);
            if (batch.size() > 256 * 1024 || i == frames - 1) {
                if (!peer.write(batch))
                    break;
                batch.clear();
            }
        }
        writerDone = true;
    });
    for (int i = 0; i < 5000 && !connection->readingPaused(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(connection->readingPaused());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(writerDone.load()) << "the server was not held back";
    EXPECT_LE(connection->queuedBytes(), GameConnection::kMaxQueuedBytes + (2u << 20));

    int next = 0;
    for (int idle = 0; next < frames && idle < 5000;) {
        ProtocolPacket* p = connection->getPacket();
        if (!p) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++idle;
            continue;
        }
        EXPECT_EQ(p->readInt(), next);
        p->release();
        ++next;
        EXPECT_LE(connection->queuedBytes(), GameConnection::kMaxQueuedBytes + (2u << 20));
    }
    writer.join();
    EXPECT_EQ(next, frames);
    EXPECT_EQ(connection->getState(), GameConnection::CONNECTION_STATE_OPEN);
}

TEST_F(ConnectionTest, ResetByThePeerMidWriteIsAnErrorNotASignal) {
    connection->start();
    ProtocolPacket big;
    std::string chunk(60000, 'q');
    for (int i = 0; i < 70; ++i)
        big.writeString(chunk);  // about 4 MB: many partial writes
    connection->sendPacket(&big);
    EXPECT_EQ(peer.read(1000).size(), 1000u);
    peer.resetClient();
    for (int i = 0; i < 50 && connection->getState() != GameConnection::CONNECTION_STATE_ERROR;
         ++i) {
        connection->sendPacket(&big);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(connection->getState(), GameConnection::CONNECTION_STATE_ERROR);
}

TEST_F(ConnectionTest, DestroyedWhileTheWorkerIsBusy) {
    connection->start();
    // Keep the worker reading and cutting frames, then destroy the connection under it.
    std::string burst;
    for (int i = 0; i < 2000; ++i)
        burst += TestPeer::frame(8, std::string(100, 'b'));
    // The peer's writes stop when the client resets the stream or stops taking bytes: a
    // client that closed after reading all it was sent may leave a shut window that the
    // kernel only gives up on a minute later, so a write waits at most a second.
    timeval patience = {1, 0};
    setsockopt(peer.client(), SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    std::atomic<bool> writeFailed(false);
    std::thread writer([&] {
        for (int i = 0; i < 200 && !writeFailed; ++i) {
            if (!peer.write(burst))
                writeFailed = true;
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ProtocolPacket ping;
    ping.type(1);
    connection->sendPacket(&ping);
    connection->release();
    connection = nullptr;
    writer.join();
    EXPECT_TRUE(writeFailed.load());
    // The client's socket is gone: all the peer can have read is the ping (whole or in part),
    // then the end of the stream or a reset, never a stream still open.
    std::string seen = peer.read(64);
    EXPECT_EQ(seen, TestPeer::frame(1, "").substr(0, seen.size()));
    char more;
    ssize_t got = recv(peer.client(), &more, 1, MSG_DONTWAIT);
    EXPECT_TRUE(got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
        << "the client's end is still open (recv gave " << got << ")";
}

// A packet sent before connect waits for the connection instead of failing on an unconnected
// socket (which set the error state and left the writing flag set, so nothing was ever
// written after connect returned 0).
TEST(GameConnectionFailures, PacketSentBeforeConnectIsWrittenOnceConnected) {
    TestPeer peer;
    GameConnection* connection = new GameConnection("127.0.0.1", peer.port());
    ProtocolPacket early;
    early.type(7);
    early.writeChar(1);
    connection->sendPacket(&early);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(connection->getState(), GameConnection::CONNECTION_STATE_INIT);
    ASSERT_EQ(connection->connect(), 0);
    ASSERT_TRUE(peer.accept());
    connection->start();
    EXPECT_EQ(peer.read(9), TestPeer::frame(7, "\x01"));
    ProtocolPacket later;
    later.type(8);
    connection->sendPacket(&later);
    EXPECT_EQ(peer.read(8), TestPeer::frame(8, ""));
    EXPECT_EQ(connection->getState(), GameConnection::CONNECTION_STATE_OPEN);
    connection->release();
}

// A process whose standard input is closed gets descriptor 0 for its next socket; the I/O
// manager refuses 0 as a programming error, so start() stopped the process.
TEST(GameConnectionFailures, SocketOpenedWhileStandardInputIsClosed) {
    TestPeer peer;
    Tessel::IOManager manager(1);  // its wake-up pipe is made before descriptor 0 is free
    int savedInput = dup(0);
    ASSERT_GE(savedInput, 0);
    close(0);
    GameConnection* connection = new GameConnection("127.0.0.1", peer.port(), &manager);
    EXPECT_GT(connection->socketDescriptor(), 0);
    ASSERT_EQ(connection->connect(), 0);
    ASSERT_TRUE(peer.accept());
    connection->start();
    ASSERT_TRUE(peer.write(TestPeer::frame(5, "ok")));
    ProtocolPacket* packet = nullptr;
    for (int i = 0; i < 3000 && !packet; ++i) {
        packet = connection->getPacket();
        if (!packet)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->type(), 5);
    packet->release();
    connection->release();
    peer.closeClient();  // the peer's end may hold descriptor 0 now
    dup2(savedInput, 0);
    close(savedInput);
}

TEST(GameConnectionShared, ReplacingAndClosingTheSharedConnection) {
    TestPeer peer;
    GameConnection* first = GameConnection::sharedGameConnection("127.0.0.1", peer.port());
    ASSERT_EQ(GameConnection::sharedGameConnection(), first);
    ASSERT_EQ(first->connect(), 0);
    ASSERT_TRUE(peer.accept());
    first->start();
    std::string burst;
    for (int i = 0; i < 500; ++i)
        burst += TestPeer::frame(8, std::string(60, 'c'));
    ASSERT_TRUE(peer.write(burst));
    // A new shared connection destroys the old one, worker and all.
    GameConnection* second = GameConnection::sharedGameConnection("127.0.0.1", peer.port());
    EXPECT_EQ(GameConnection::sharedGameConnection(), second);
    // A connection made with new becomes shared without destroying the previous one.
    GameConnection* third = new GameConnection("127.0.0.1", peer.port());
    EXPECT_EQ(GameConnection::sharedGameConnection(), third);
    EXPECT_EQ(second->getState(), GameConnection::CONNECTION_STATE_INIT);
    third->release();
    EXPECT_EQ(GameConnection::sharedGameConnection(), nullptr);
    GameConnection::closeConnection();  // nothing shared: a no-op
    // second lost the shared slot without being destroyed; it is still usable, then freed.
    EXPECT_EQ(second->connect(), 0);
    second->release();
}

TEST(GameConnectionShared, CloseConnectionWhileReading) {
    TestPeer peer;
    GameConnection* connection = GameConnection::sharedGameConnection("127.0.0.1", peer.port());
    ASSERT_EQ(connection->connect(), 0);
    ASSERT_TRUE(peer.accept());
    connection->start();
    std::string burst;
    for (int i = 0; i < 1000; ++i)
        burst += TestPeer::frame(8, std::string(200, 'd'));
    std::thread writer([&] { peer.write(burst); });
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    GameConnection::closeConnection();
    EXPECT_EQ(GameConnection::sharedGameConnection(), nullptr);
    writer.join();
}

TEST(GameConnectionFailures, UnresolvableHostAndFailedRawSend) {
    GameConnection* connection = new GameConnection("no-such-host.invalid", 7000);
    EXPECT_EQ(connection->connect(), -1);
    EXPECT_EQ(connection->getState(), GameConnection::CONNECTION_STATE_OPEN);
    Buffer data;
    data.copyIn("x", 1);
    EXPECT_EQ(connection->sendRawData(&data), 4294967295u);
    EXPECT_EQ(connection->readRawData(&data), 4294967295u);
    // connect(handler) is allowed again only outside opening/open.
    EXPECT_EQ(connection->connect(5), GameConnection::CONNECTION_STATE_OPEN);
    connection->release();

    // A port nobody listens on refuses the connection.
    TestPeer* gone = new TestPeer();
    int deadPort = gone->port();
    delete gone;
    GameConnection* dead = new GameConnection("127.0.0.1", deadPort);
    EXPECT_EQ(dead->connect(), -1);
    EXPECT_EQ(dead->getServerTime() > 0, true);  // before any reply it is the local clock
    dead->release();
}

// A send on an idle connection is written by the calling thread (here the manager has no worker
// at all); only what the socket cannot take now waits for the write event.
TEST(GameConnectionSends, IdleSendsAreWrittenOnTheCallingThread) {
    TestPeer peer;
    Tessel::IOManager manager(0);
    GameConnection* connection = new GameConnection("127.0.0.1", peer.port(), &manager);
    ASSERT_EQ(connection->connect(), 0);
    ASSERT_TRUE(peer.accept());
    connection->start();
    const int fd = connection->socketDescriptor();
    ProtocolPacket packet;
    packet.type(7);
    packet.writeShort(0x0201);
    connection->sendPacket(&packet);
    EXPECT_EQ(manager.armedEvents(fd) & Tessel::IOManager::EVENT_WRITE, 0);
    EXPECT_EQ(peer.read(10), std::string("\x0a\x00\x00\x00\x07\x00\x00\x00\x01\x02", 10));

    ProtocolPacket big;
    std::string text(16u << 20, 'z');
    big.writeString(text);
    connection->sendPacket(&big);
    EXPECT_EQ(manager.armedEvents(fd) & Tessel::IOManager::EVENT_WRITE,
              Tessel::IOManager::EVENT_WRITE);
    EXPECT_EQ(connection->getState(), GameConnection::CONNECTION_STATE_OPEN);
    connection->release();
}

// A connection on a manager it was given fences the worker off with cancelEvents: destroying it
// mid-read leaves the manager running for its other descriptors.
TEST(GameConnectionSharedManager, DestroyedMidReadLeavesTheManagerWorking) {
    TestPeer peer;
    Tessel::IOManager* manager = new Tessel::IOManager(1);
    GameConnection* connection = new GameConnection("127.0.0.1", peer.port(), manager);
    ASSERT_EQ(connection->connect(), 0);
    ASSERT_TRUE(peer.accept());
    connection->start();
    std::string burst;
    for (int i = 0; i < 1000; ++i)
        burst += TestPeer::frame(8, std::string(200, 'e'));
    std::thread writer([&] { peer.write(burst); });
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    connection->release();
    writer.join();

    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    class Flag : public Tessel::Function1<void, int> {
    public:
        explicit Flag(std::atomic<bool>& f) : m_flag(f) {}
        void operator()(int) override { m_flag = true; }
        std::atomic<bool>& m_flag;
    };
    std::atomic<bool> fired(false);
    manager->registerEvent(fds[0], Tessel::IOManager::EVENT_WRITE,
                           Tessel::IOManager::Delegate(new Flag(fired)));
    for (int i = 0; i < 2000 && !fired; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(fired.load());
    delete manager;
    close(fds[0]);
    close(fds[1]);
}
