#include "server_clock.h"

#include <algorithm>

#include "CCCommon.h"

namespace Tessel {

namespace {
// Stamps are bounded to what a clock in milliseconds can mean (about ±285,000 years), so the
// arithmetic on them never overflows whatever a server sends.
const double kClockBound = 9.0e15;
}  // namespace

void ServerClock::request(int64_t now, int64_t steadyMicros) {
    m_lastRequest = now;
    m_lastRequestSteady = steadyMicros;
}

bool ServerClock::reply(Buffer& body, int64_t now, int64_t steadyMicros) {
    if (m_lastRequest == 0)
        return false;
    double roundTrip = std::max((double)now - (double)m_lastRequest,
                                ((double)steadyMicros - (double)m_lastRequestSteady) / 1000.0);
    if (roundTrip < 1)
        return false;
    if (body.readAvailable() < 8) {
        cocos2d::CCLog("GameConnection: time reply without a time stamp");
        return false;
    }
    unsigned char stampBytes[8];
    body.copyOut(stampBytes, 8);
    body.consume(8);
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | stampBytes[i];
    double serverTime = (double)(int64_t)bits - 0.5 * std::min(roundTrip, kClockBound);
    m_serverTime = (int64_t)std::max(-kClockBound, std::min(kClockBound, serverTime));
    m_lastReply = now;
    return true;
}

double ServerClock::read(int64_t now) const {
    return (double)now - (double)m_lastReply + (double)m_serverTime;
}

}  // namespace Tessel
