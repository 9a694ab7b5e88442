// GameConnection: the client's persistent TCP connection to the game server. The scripts drive
// it from the main thread (connect, start, sendPacket, getPacket, getState, getServerTime); the
// worker thread of its I/O manager writes queued frames and reads, cuts, deciphers and queues
// incoming packets. Keys are set by the scripts; the connection only applies them.
#ifndef __TESSEL_GAME_CONNECTION_H__
#define __TESSEL_GAME_CONNECTION_H__

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "CCObject.h"
#include "ProtocolPacket.h"
#include "buffer.h"
#include "crypto_helper.h"
#include "iomanager.h"
#include "mutex.h"
#include "server_clock.h"
#include "socket.h"

namespace Tessel {

class GameConnection : public cocos2d::CCObject {
public:
    enum {
        CONNECTION_STATE_INIT = 0,
        CONNECTION_STATE_OPENING = 1,
        CONNECTION_STATE_OPEN = 2,
        CONNECTION_STATE_CLOSED = 3,
        CONNECTION_STATE_ERROR = 4,
    };

    // Opens the socket and becomes the shared connection (the previous one is left alone).
    // Without a manager it creates and owns one with one worker thread.
    GameConnection(const std::string& host, int port, IOManager* manager = nullptr);
    virtual ~GameConnection();

    static GameConnection* sharedGameConnection();
    // Destroys the current shared connection, then creates the new shared one.
    static GameConnection* sharedGameConnection(const std::string& host, int port);
    static GameConnection* sharedGameConnection(const std::string& host, int port,
                                                IOManager* manager);
    // Destroys the shared connection and clears the shared pointer, whichever way it was made.
    // A connection the scripts own (new_local) is destroyed too; the engine's object map then
    // makes their userdata read as null, so the collector finds nothing to free again.
    static void closeConnection();

    // Packets sent before the connection is made wait in the output buffer and are written
    // once connect succeeds.
    int connect();
    // Refuses (returning the state) while opening or open.
    int connect(int handler);
    void start();
    // Reading stops while the received packets the scripts have not taken hold more than
    // kMaxQueuedBytes or kMaxQueuedPackets (TCP then holds the server back); it resumes once
    // getPacket has taken the queue below half of both. Nothing is dropped.
    ProtocolPacket* getPacket();
    void sendKey(const std::string& key);
    void readKey(const std::string& key);
    void sendPacket(ProtocolPacket* packet);
    unsigned int sendRawData(Buffer* buffer);
    unsigned int readRawData(Buffer* buffer);
    ProtocolPacket* readRawPacket();
    int getState() const { return m_state.load(); }
    void setErrorHandler(int handler) { m_errorHandler = handler; }
    int getErrorHandler() const { return m_errorHandler; }
    double getServerTime();

    // Fences the worker off, closes the socket, frees the manager it owns and the queued
    // packets. Idempotent; the destructor runs it too. Main thread only.
    void shutdown();

    static const uint32_t kMaxQueuedBytes = 4u << 20;
    static const uint32_t kMaxQueuedPackets = 16384;
    static const int64_t kBurstMicros = 20;
    // Body bytes and packets waiting for getPacket; whether reading is held back for them.
    uint32_t queuedBytes();
    size_t queuedPackets();
    bool readingPaused();

    // The process-wide sequence number of the last encrypted send.
    static uint32_t lastSequenceNumber();
    int socketDescriptor() const { return m_socket.fd(); }

private:
    void handleRead(int fd);
    void handleWrite(int fd);
    // Cuts every complete frame out of the input buffer; false when the stream cannot be
    // framed any more.
    bool cutFrames();
    void queuePacket(ProtocolPacket* packet);
    // Arms the write event unless one is armed; the send lock is held.
    void armWriteLocked();
    // Queues a frame (the send lock is held): written here when the connection is idle,
    // otherwise left to the worker.
    void queueFrameLocked(const Buffer* frame, const ByteSlice* bytes);
    // `length` fresh bytes for an outgoing frame, carved from the current send region (main
    // thread only): successive frames are windows on one array, which the output buffer joins.
    ByteSlice sendSpace(uint32_t length);
    struct Queued {
        ProtocolPacket* packet;
        uint32_t bytes;
    };
    static int64_t nowMilliseconds();

    std::string m_sendKey;
    std::string m_readKey;
    // The keys' cipher contexts, set up by sendKey and readKey only. The send side is the main
    // thread's; the worker takes its own reference to the read side under the key lock, so a
    // key change never pulls a context from under a decryption.
    std::unique_ptr<AesCipher> m_sendCipher;
    std::shared_ptr<AesCipher> m_readCipher;
    Md5Digest m_digest;
    ByteSlice m_sendRegion;  // main thread only, with m_sendRegionUsed
    uint32_t m_sendRegionUsed;
    // When the calling thread last wrote a frame itself (steady clock, µs; send lock): a send
    // that follows within kBurstMicros is part of a burst and left to the worker, which writes
    // the whole burst with one call.
    int64_t m_lastDirectSend;
    Mutex m_keyLock;  // guards m_readKey and m_readCipher, which the worker reads
    bool m_writing;
    Socket m_socket;
    std::string m_host;
    int m_port;
    IOManager* m_ioManager;
    bool m_ownsManager;
    Buffer m_input;
    // The receive region, kept from one read round to the next (worker thread only): each read
    // fills the write space that the reads before it left, so bytes that trickle in one by one
    // share one array instead of pinning a fresh 128 KiB array each.
    Buffer m_receive;
    Mutex m_sendLock;
    Buffer m_output;
    Mutex m_queueLock;
    std::deque<Queued> m_queue;
    uint32_t m_queuedBytes;  // guarded by the queue lock, with m_readPaused
    // The queue's length, changed under the queue lock: getPacket on an empty queue (every
    // frame of a game, most of the time) returns without taking the lock the worker needs.
    std::atomic<size_t> m_queueLength;
    bool m_readPaused;
    std::atomic<bool> m_connected;
    std::atomic<int> m_state;
    int m_errorHandler;
    ServerClock m_clock;  // the times of the last request and reply, the server time at it
    Mutex m_timeLock;
    bool m_started;
    int m_roundPackets;  // packets the current read round queued (worker thread only)
    bool m_shutDown;
    IOManager::Delegate m_readDelegate;
    IOManager::Delegate m_writeDelegate;
};

}  // namespace Tessel

#endif
