#include "GameConnection.h"

#include <errno.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "CCClock.h"
#include "CCCommon.h"
#include "crypto_helper.h"
#include "frame_reader.h"
#include "frame_tap.h"

namespace Tessel {

namespace {

GameConnection* s_shared = nullptr;
std::atomic<uint32_t> s_sequence(0);

// One read round takes at most this much before the frames are cut and reading is re-armed, so
// a peer that sends without pause cannot grow the input buffer without bound.
const uint32_t kReceiveChunk = 65535;
const uint32_t kMaxBytesPerReadRound = 1u << 20;
const uint32_t kRawReceiveChunk = 2048;

void storeLittle32(unsigned char* bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[i] = (unsigned char)(value >> (8 * i));
}

int64_t steadyMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool wouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

// The first failure of the stream is the one the scripts see: an end of stream read after a
// reset does not turn CONNECTION_STATE_ERROR into CONNECTION_STATE_CLOSED, nor the reverse.
void endStream(std::atomic<int>& state, int ending) {
    int current = state.load();
    while (current != GameConnection::CONNECTION_STATE_CLOSED &&
           current != GameConnection::CONNECTION_STATE_ERROR &&
           !state.compare_exchange_weak(current, ending)) {
    }
}

}  // namespace

int64_t GameConnection::nowMilliseconds() {
    return cocos2d::CCClock::nowMilliseconds();
}

uint32_t GameConnection::lastSequenceNumber() {
    return s_sequence.load();
}

GameConnection::GameConnection(const std::string& host, int port, IOManager* manager)
    : m_sendRegionUsed(0),
      m_lastDirectSend(0),
      m_writing(false),
      m_host(host),
      m_port(port),
      m_ioManager(manager),
      m_ownsManager(false),
      m_queuedBytes(0),
      m_queueLength(0),
      m_readPaused(false),
      m_connected(false),
      m_state(CONNECTION_STATE_INIT),
      m_errorHandler(0),
      m_started(false),
      m_roundPackets(0),
      m_shutDown(false),
      m_readDelegate(
          new MemFunction1<void, GameConnection, int>(this, &GameConnection::handleRead)),
      m_writeDelegate(
          new MemFunction1<void, GameConnection, int>(this, &GameConnection::handleWrite)) {
    if (!m_socket.open()) {
        cocos2d::CCLog("GameConnection: no socket (%s)", std::strerror(errno));
        m_state.store(CONNECTION_STATE_ERROR);
    }
    if (!m_ioManager) {
        m_ioManager = new IOManager(1);
        m_ownsManager = true;
    }
    s_shared = this;
}

GameConnection::~GameConnection() {
    if (s_shared == this)
        s_shared = nullptr;
    shutdown();
}

void GameConnection::shutdown() {
    if (m_shutDown)
        return;
    m_shutDown = true;
    // Wake a worker blocked in the socket, then make sure no callback runs or will run before
    // anything it uses goes away.
    m_socket.shutdown();
    if (m_ioManager) {
        if (m_ownsManager) {
            m_ioManager->stop();
            delete m_ioManager;
        } else if (m_socket.valid()) {
            m_ioManager->cancelEvents(m_socket.fd());
        }
        m_ioManager = nullptr;
    }
    m_socket.close();
    {
        MutexLock lock(m_queueLock);
        for (const Queued& entry : m_queue)
            delete entry.packet;
        m_queue.clear();
        m_queueLength.store(0);
        m_queuedBytes = 0;
    }
    {
        MutexLock lock(m_sendLock);
        m_output.clear();
    }
    m_input.clear();
    m_receive.clear();
    int state = m_state.load();
    if (state != CONNECTION_STATE_ERROR)
        m_state.store(CONNECTION_STATE_CLOSED);
}

GameConnection* GameConnection::sharedGameConnection() {
    return s_shared;
}

GameConnection* GameConnection::sharedGameConnection(const std::string& host, int port) {
    return sharedGameConnection(host, port, nullptr);
}

GameConnection* GameConnection::sharedGameConnection(const std::string& host, int port,
                                                     IOManager* manager) {
    closeConnection();
    return new GameConnection(host, port, manager);
}

void GameConnection::closeConnection() {
    GameConnection* connection = s_shared;
    if (!connection)
        return;
    s_shared = nullptr;
    connection->shutdown();
    connection->release();
}

int GameConnection::connect() {
    if (m_shutDown || !m_socket.valid())
        return -1;
    m_state.store(CONNECTION_STATE_OPENING);
    int result = m_socket.connect(m_host.c_str(), m_port);
    m_state.store(CONNECTION_STATE_OPEN);
    if (result == 0 && !m_connected.exchange(true)) {
        MutexLock lock(m_sendLock);
        if (m_output.readAvailable() > 0)
            armWriteLocked();
    }
    return result;
}

int GameConnection::connect(int handler) {
    int state = m_state.load();
    if (state == CONNECTION_STATE_OPENING || state == CONNECTION_STATE_OPEN)
        return state;
    m_errorHandler = handler;
    return connect();
}

void GameConnection::start() {
    // Reading is armed once: a second start would arm an event that is already armed.
    if (m_started || m_shutDown || !m_socket.valid() || !m_ioManager)
        return;
    m_started = true;
    m_socket.setNonBlocking();
    m_ioManager->registerEvent(m_socket.fd(), IOManager::EVENT_READ, m_readDelegate);
}

ProtocolPacket* GameConnection::getPacket() {
    if (m_queueLength.load() == 0)
        return nullptr;
    ProtocolPacket* packet = nullptr;
    bool resume = false;
    {
        MutexLock lock(m_queueLock);
        if (m_queue.empty())
            return nullptr;
        packet = m_queue.front().packet;
        m_queuedBytes -= m_queue.front().bytes;
        m_queue.pop_front();
        m_queueLength.store(m_queue.size());
        if (m_readPaused && m_queuedBytes <= kMaxQueuedBytes / 2 &&
            m_queue.size() <= kMaxQueuedPackets / 2) {
            m_readPaused = false;
            resume = true;
        }
    }
    // The worker left reading disarmed when it paused, so arming it here cannot collide.
    if (resume && !m_shutDown && m_ioManager)
        m_ioManager->registerEvent(m_socket.fd(), IOManager::EVENT_READ, m_readDelegate);
    return packet;
}

uint32_t GameConnection::queuedBytes() {
    MutexLock lock(m_queueLock);
    return m_queuedBytes;
}

size_t GameConnection::queuedPackets() {
    MutexLock lock(m_queueLock);
    return m_queue.size();
}

bool GameConnection::readingPaused() {
    MutexLock lock(m_queueLock);
    return m_readPaused;
}

void GameConnection::sendKey(const std::string& key) {
    m_sendKey = key;
    m_sendCipher.reset(key.empty() ? nullptr : new AesCipher(key));
}

void GameConnection::readKey(const std::string& key) {
    std::shared_ptr<AesCipher> cipher;
    if (!key.empty())
        cipher = std::make_shared<AesCipher>(key);
    MutexLock lock(m_keyLock);
    m_readKey = key;
    m_readCipher.swap(cipher);
    // the previous cipher goes here, or with the worker's reference if it is deciphering
}

void GameConnection::sendPacket(ProtocolPacket* packet) {
    if (!packet)
        return;
    if (packet->type() == 0) {
        MutexLock lock(m_timeLock);
        m_clock.request(nowMilliseconds(), steadyMicroseconds());
    }
    // The frame is built apart from the output buffer, outside the send lock: a plain frame is
    // its 8-byte head before the shared body; an encrypted one is one window holding the length,
    // the sequence number, the digest, the plain packet and the padding, where the body is
    // copied once and enciphered in place.
    const Buffer& body = *packet->buffer();
    uint32_t bodyLength = body.readAvailable();
    if (!m_sendCipher) {
        ByteSlice head = sendSpace(8);
        unsigned char* p = static_cast<unsigned char*>(head.start());
        storeLittle32(p, bodyLength + 8);
        storeLittle32(p + 4, (uint32_t)packet->type());
        Buffer frame;
        frame.append(head);
        frame.copyIn(body);
        if (frameTap()) {
            Buffer packetBytes(frame);
            packetBytes.consume(4);
            tapFrame(true, packet->type(), bodyLength + 8, false, 0, packetBytes);
        }
        MutexLock lock(m_sendLock);
        queueFrameLocked(&frame, nullptr);
        return;
    }
    uint32_t plain = 4 + bodyLength;
    uint32_t sealed = 20 + plain;
    uint32_t padding = kAesBlockSize - sealed % kAesBlockSize;
    uint32_t total = 4 + sealed + padding;
    ByteSlice bytes = sendSpace(total);
    unsigned char* p = static_cast<unsigned char*>(bytes.start());
    storeLittle32(p, total);
    storeLittle32(p + 4, ++s_sequence);
    storeLittle32(p + 24, (uint32_t)packet->type());
    body.copyOut(p + 28, bodyLength);
    m_digest.digest(p + 24, plain, p + 8);
    std::memset(p + 4 + sealed, (int)padding, padding);
    if (frameTap()) {
        Buffer packetBytes;
        packetBytes.copyIn(p + 24, plain);
        tapFrame(true, packet->type(), total, true, s_sequence.load(), packetBytes);
    }
    m_sendCipher->encrypt(p + 4, p + 4, sealed + padding, 0);
    MutexLock lock(m_sendLock);
    queueFrameLocked(nullptr, &bytes);
}

ByteSlice GameConnection::sendSpace(uint32_t length) {
    const uint32_t regionSize = 64 * 1024;
    if (m_sendRegion.length() - m_sendRegionUsed < length) {
        m_sendRegion = ByteSlice(std::max(length, regionSize));
        m_sendRegionUsed = 0;
    }
    ByteSlice space = m_sendRegion.slice(m_sendRegionUsed, length);
    m_sendRegionUsed += length;
    return space;
}

void GameConnection::queueFrameLocked(const Buffer* frame, const ByteSlice* bytes) {
    uint32_t length = frame ? frame->readAvailable() : bytes->length();
    uint32_t sent = 0;
    // Before the connection is made a write could only fail: the frame waits for connect.
    bool idle = m_connected.load() && !m_writing && m_output.readAvailable() == 0 && !m_shutDown &&
                m_socket.valid();
    int64_t now = idle ? steadyMicroseconds() : 0;
    if (idle && now - m_lastDirectSend >= kBurstMicros) {
        // Nothing in flight: write here, without waiting, and leave the worker only what the
        // socket does not take now.
        m_lastDirectSend = now;
        int result = frame ? m_socket.send(*frame, length, true)
                           : m_socket.send(bytes->start(), length, true);
        if (result >= 0 && (uint32_t)result == length)
            return;
        if (result < 0 && !wouldBlock(errno)) {
            cocos2d::CCLog("GameConnection: write failed (%s)", std::strerror(errno));
            endStream(m_state, CONNECTION_STATE_ERROR);
            m_writing = true;  // as after a failed write on the worker: nothing more is written
        }
        if (result > 0)
            sent = (uint32_t)result;
    }
    if (frame) {
        Buffer rest(*frame);
        rest.consume(sent);
        m_output.copyIn(rest);
    } else {
        m_output.append(bytes->slice(sent));
    }
    if (m_connected.load())
        armWriteLocked();
}

void GameConnection::armWriteLocked() {
    if (m_writing || !m_ioManager || !m_socket.valid() || m_shutDown)
        return;
    m_writing = true;
    m_ioManager->registerEvent(m_socket.fd(), IOManager::EVENT_WRITE, m_writeDelegate);
}

void GameConnection::handleWrite(int) {
    MutexLock lock(m_sendLock);
    while (m_output.readAvailable() > 0) {
        int sent = m_socket.send(m_output, m_output.readAvailable());
        if (sent < 0) {
            if (wouldBlock(errno))
                break;
            cocos2d::CCLog("GameConnection: write failed (%s)", std::strerror(errno));
            endStream(m_state, CONNECTION_STATE_ERROR);
            return;  // the writing flag stays set: nothing more is written
        }
        m_output.consume((uint32_t)sent);
    }
    if (m_output.readAvailable() > 0) {
        m_ioManager->registerEvent(m_socket.fd(), IOManager::EVENT_WRITE, m_writeDelegate);
    } else {
        m_writing = false;
    }
}

void GameConnection::handleRead(int) {
    uint32_t taken = 0;
    int error = 0;
    for (;;) {
        if (taken >= kMaxBytesPerReadRound) {
            error = EAGAIN;
            break;
        }
        int result = m_socket.receive(m_receive, kReceiveChunk);
        if (result == 0) {
            // The whole frames that came with the end of the stream (a kick reason, say) are
            // queued before the scripts can see the connection closed.
            endStream(m_state, cutFrames() ? CONNECTION_STATE_CLOSED : CONNECTION_STATE_ERROR);
            return;
        }
        if (result < 0) {
            error = errno;
            break;
        }
        taken += (uint32_t)result;
        m_input.copyIn(m_receive);
        m_receive.consume(m_receive.readAvailable());
    }
    if (!wouldBlock(error)) {
        cocos2d::CCLog("GameConnection: read failed (%s)", std::strerror(error));
        endStream(m_state, CONNECTION_STATE_ERROR);
        return;
    }
    m_roundPackets = 0;
    if (!cutFrames()) {
        endStream(m_state, CONNECTION_STATE_ERROR);
        return;
    }
    {
        // Too much waits for the scripts: leave reading disarmed until getPacket drains it.
        MutexLock lock(m_queueLock);
        if (m_queuedBytes > kMaxQueuedBytes || m_queue.size() > kMaxQueuedPackets) {
            m_readPaused = true;
            return;
        }
    }
    m_ioManager->registerEvent(m_socket.fd(), IOManager::EVENT_READ, m_readDelegate);
    // A round of one packet is a reply to a lone request, and the next one tends to follow at
    // once: the worker looks for it a little before it sleeps. Streams come many to a round.
    if (m_roundPackets == 1)
        m_ioManager->lookAgainSoon();
}

bool GameConnection::cutFrames() {
    // The read cipher is taken once per round, when the first flagged frame needs it.
    std::shared_ptr<AesCipher> cipher;
    bool taken = false;
    return cutServerFrames(
        m_input,
        [&]() -> AesCipher* {
            if (!taken) {
                MutexLock lock(m_keyLock);
                cipher = m_readCipher;
                taken = true;
            }
            return cipher.get();
        },
        [this](ProtocolPacket* packet) {
            ++m_roundPackets;
            queuePacket(packet);
        });
}

void GameConnection::queuePacket(ProtocolPacket* packet) {
    MutexLock queueLock(m_queueLock);
    Queued entry = {packet, packet->size() + 4};
    m_queue.push_back(entry);
    m_queueLength.store(m_queue.size());
    m_queuedBytes += entry.bytes;
    if (packet->type() == 4) {
        int64_t now = nowMilliseconds();
        MutexLock timeLock(m_timeLock);
        m_clock.reply(*packet->buffer(), now, steadyMicroseconds());
    }
}

double GameConnection::getServerTime() {
    int64_t now = nowMilliseconds();
    MutexLock lock(m_timeLock);
    return m_clock.read(now);
}

unsigned int GameConnection::sendRawData(Buffer* buffer) {
    if (!buffer)
        return (unsigned int)-1;
    return (unsigned int)m_socket.send(*buffer, buffer->readAvailable());
}

unsigned int GameConnection::readRawData(Buffer* buffer) {
    if (!buffer)
        return (unsigned int)-1;
    return (unsigned int)m_socket.receive(*buffer, kRawReceiveChunk);
}

ProtocolPacket* GameConnection::readRawPacket() {
    return readRawFrame([this](Buffer& into, uint32_t max) { return m_socket.receive(into, max); });
}

}  // namespace Tessel
