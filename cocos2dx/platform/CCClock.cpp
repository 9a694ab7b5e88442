/*
 * Supplies the current time from one of three places: a frozen value if set, else an installed
 * source, else the system clock.
 */
#include "CCClock.h"

#include <atomic>
#include <chrono>
#include <mutex>

NS_CC_BEGIN

namespace {
std::mutex g_clockMutex;
std::function<int64_t()> g_source;
std::atomic<bool> g_frozen{false};
std::atomic<int64_t> g_frozenNow{0};

int64_t systemMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

int64_t CCClock::nowMicroseconds() {
    if (g_frozen.load(std::memory_order_acquire))
        return g_frozenNow.load();
    std::function<int64_t()> source;
    {
        std::lock_guard<std::mutex> lock(g_clockMutex);
        // Copied so that the source runs outside the lock; a slow source then blocks nobody, and
        // one that calls back into the clock cannot deadlock.
        source = g_source;
    }
    return source ? source() : systemMicros();
}

int64_t CCClock::nowMilliseconds() {
    return nowMicroseconds() / 1000;
}

void CCClock::setSource(std::function<int64_t()> microsecondsSource) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_source = std::move(microsecondsSource);
    // Installing a source also ends a freeze, which would otherwise hide it.
    g_frozen.store(false, std::memory_order_release);
}

void CCClock::freezeAt(int64_t microseconds) {
    // The value is stored before the flag, so a thread that sees the flag also sees the value.
    g_frozenNow.store(microseconds);
    g_frozen.store(true, std::memory_order_release);
}

void CCClock::advanceMilliseconds(int64_t ms) {
    if (!g_frozen.load())
        freezeAt(systemMicros());
    g_frozenNow.fetch_add(ms * 1000);
}

bool CCClock::isFrozen() {
    return g_frozen.load();
}

NS_CC_END
