// The I/O manager: its table, one-shot arming, read-before-write dispatch, the wake-up channel,
// cancelling and stopping.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "iomanager.h"

using Tessel::IOManager;

namespace {

// A delegate that runs a std::function, so tests can record what the worker does.
class Probe : public Tessel::Function1<void, int> {
public:
    explicit Probe(std::function<void(int)> body) : m_body(std::move(body)) {}
    void operator()(int fd) override { m_body(fd); }

private:
    std::function<void(int)> m_body;
};

IOManager::Delegate probe(std::function<void(int)> body) {
    return IOManager::Delegate(new Probe(std::move(body)));
}

// A connected pair of stream sockets: a byte written to b() makes a() readable, and a() of a fresh
// pair is writable at once. Both ends are closed with the object, so no worker should still be
// using them by then.
struct SocketPair {
    SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
    ~SocketPair() {
        close(fds[0]);
        close(fds[1]);
    }
    int a() const { return fds[0]; }
    int b() const { return fds[1]; }
    int fds[2];
};

// Waits until pred() holds or two seconds have passed.
bool eventually(const std::function<bool()>& pred) {
    for (int i = 0; i < 2000; ++i) {
        if (pred())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last look catches a condition that came true during the final sleep.
    return pred();
}

}  // namespace

TEST(IOManager, TableGrowsByHalfAgainAndKeepsOneStatePerDescriptor) {
    IOManager five(0);  // no workers: only the table is looked at
    // Half again of 5 is 7, rounded down. For descriptor 1 below the same rule would give 1, too
    // small to hold index 1, so 2 is expected there.
    five.registerEvent(5, IOManager::EVENT_READ, probe([](int) {}));
    EXPECT_EQ(five.tableSize(), 7u);
    five.registerEvent(5, IOManager::EVENT_WRITE, probe([](int) {}));
    EXPECT_EQ(five.tableSize(), 7u);
    // Armed events are flags in one value: 5 is 1 and 4 together. A descriptor without a state
    // gives -1, unlike the 0 of one whose events have all fired.
    EXPECT_EQ(five.armedEvents(5), 5);
    EXPECT_EQ(five.armedEvents(4), -1);
    IOManager one(0);
    one.registerEvent(1, IOManager::EVENT_READ, probe([](int) {}));
    EXPECT_EQ(one.tableSize(), 2u);
    one.stop();
    EXPECT_EQ(one.tableSize(), 0u);
}

TEST(IOManager, BothEventsArmedBeforeAPollFireReadThenWrite) {
    SocketPair pair;
    ASSERT_EQ(write(pair.b(), "x", 1), 1);
    std::mutex lock;
    std::vector<std::string> order;
    std::atomic<bool> release(false);
    IOManager manager(1);
    // Hold the worker inside a delegate of another descriptor while both events are armed,
    // so its next poll sees them together.
    SocketPair gate;
    ASSERT_EQ(write(gate.b(), "g", 1), 1);
    std::atomic<bool> inGate(false);
    manager.registerEvent(gate.a(), IOManager::EVENT_READ, probe([&](int) {
                              inGate = true;
                              while (!release.load())
                                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
                          }));
    // The worker must be inside the gate before anything is armed on `pair`. Otherwise it could
    // poll between the two registrations and run the write delegate alone.
    ASSERT_TRUE(eventually([&] { return inGate.load(); }));
    // Write is armed first on purpose, so that the expected order can come only from the dispatch
    // and not from the order of arming.
    manager.registerEvent(pair.a(), IOManager::EVENT_WRITE, probe([&](int) {
                              std::lock_guard<std::mutex> g(lock);
                              order.push_back("write");
                          }));
    manager.registerEvent(pair.a(), IOManager::EVENT_READ, probe([&](int) {
                              std::lock_guard<std::mutex> g(lock);
                              order.push_back("read");
                          }));
    release = true;
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> g(lock);
        return order.size() >= 2;
    }));
    // Stopping comes before taking the lock: stop() waits for a running delegate, and that
    // delegate may itself be waiting for the lock. It also ends the worker's use of `gate` and
    // `inGate`, which are destroyed before the manager.
    manager.stop();
    std::lock_guard<std::mutex> g(lock);
    EXPECT_EQ(order, (std::vector<std::string>{"read", "write"}));
}

TEST(IOManager, OneShotUntilArmedAgainAndIdleWorkerSleeps) {
    SocketPair pair;
    ASSERT_EQ(write(pair.b(), "x", 1), 1);  // stays readable: nobody reads it
    std::atomic<int> calls(0);
    IOManager manager(1);
    manager.registerEvent(pair.a(), IOManager::EVENT_READ, probe([&](int) { ++calls; }));
    ASSERT_TRUE(eventually([&] { return calls.load() == 1; }));
    // The delegate may still be returning at this point, so the event must have been disarmed
    // before the delegate was called, not after.
    EXPECT_EQ(manager.armedEvents(pair.a()), 0);
    uint64_t wakeups = manager.wakeups();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Still readable, but disarmed: no further call, and the worker does not turn.
    EXPECT_EQ(calls.load(), 1);
    // One wake-up is allowed because the count was taken while the worker may still have been on
    // its way back to sleep. A worker spinning on the readable socket would add far more in 100
    // ms.
    EXPECT_LE(manager.wakeups() - wakeups, 1u);
    // The byte is still unread, so arming again is enough to fire, without a new write.
    manager.registerEvent(pair.a(), IOManager::EVENT_READ, probe([&](int) { ++calls; }));
    EXPECT_TRUE(eventually([&] { return calls.load() == 2; }));
    manager.stop();
}

TEST(IOManager, DelegateThatReArmsItselfIsCalledAgain) {
    SocketPair pair;
    ASSERT_EQ(write(pair.b(), "x", 1), 1);
    std::atomic<int> calls(0);
    IOManager manager(1);
    // Declared before it is assigned so that the lambda can refer to itself. Each probe copies the
    // function, but the copy still refers to this variable, so the manager must be stopped before
    // it goes out of scope.
    std::function<void(int)> body;
    body = [&](int fd) {
        // Calls 1 and 2 arm the event again and call 3 does not. Arming from inside the delegate
        // works only because the event is already disarmed by then; arming an armed event is an
        // assertion failure.
        if (++calls < 3)
            manager.registerEvent(fd, IOManager::EVENT_READ, probe(body));
    };
    manager.registerEvent(pair.a(), IOManager::EVENT_READ, probe(body));
    EXPECT_TRUE(eventually([&] { return calls.load() == 3; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls.load(), 3);
    manager.stop();
}

TEST(IOManager, EventArmedFromOutsideWakesTheSleepingWorker) {
    SocketPair pair;
    std::atomic<int> calls(0);
    IOManager manager(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the worker is asleep in poll
    // A fresh socket is writable, so the only thing in doubt is whether the new event interrupts a
    // poll that began without it.
    manager.registerEvent(pair.a(), IOManager::EVENT_WRITE, probe([&](int) { ++calls; }));
    EXPECT_TRUE(eventually([&] { return calls.load() == 1; }));
    manager.stop();
}

// Several threads arm events from outside at once, so wake-ups overlap with the worker
// draining the wake-up channel: not one arming may be lost (each must fire within 2 s).
TEST(IOManager, ConcurrentArmingFromOutsideIsNeverLost) {
    IOManager manager(1);
    const int kThreads = 3, kRounds = 3000;
    std::atomic<int> lost(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            SocketPair pair;
            std::mutex lock;
            std::condition_variable fired;
            int count = 0;
            // A lost arming in one thread ends the rounds of the others too, so a failure doesn't
            // cost a two-second wait per round.
            for (int round = 0; round < kRounds && lost.load() == 0; ++round) {
                manager.registerEvent(pair.a(), IOManager::EVENT_WRITE, probe([&](int) {
                                          std::lock_guard<std::mutex> g(lock);
                                          ++count;
                                          // Notifying under the lock keeps the waiting thread from
                                          // going on, and destroying `fired` after its last round,
                                          // while the call still uses it.
                                          fired.notify_one();
                                      }));
                std::unique_lock<std::mutex> g(lock);
                // The delegate may have run before this wait begins. The count is therefore
                // checked first, and a notification that came early isn't missed.
                if (!fired.wait_for(g, std::chrono::seconds(2), [&] { return count == round + 1; }))
                    ++lost;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    manager.stop();
    EXPECT_EQ(lost.load(), 0);
}

TEST(IOManager, NothingFiresAfterStop) {
    SocketPair pair;
    std::atomic<int> calls(0);
    IOManager manager(1);
    // Nothing has been written yet, so the delegate can't run before stop(); the byte that would
    // trigger it arrives only afterwards.
    manager.registerEvent(pair.a(), IOManager::EVENT_READ, probe([&](int) { ++calls; }));
    manager.stop();
    ASSERT_EQ(write(pair.b(), "x", 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(calls.load(), 0);
    EXPECT_EQ(manager.tableSize(), 0u);
    // Registering after stop creates a state nobody watches.
    manager.registerEvent(pair.a(), IOManager::EVENT_READ, probe([&](int) { ++calls; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(calls.load(), 0);
}

TEST(IOManager, StopWaitsForARunningDelegate) {
    SocketPair pair;
    ASSERT_EQ(write(pair.b(), "x", 1), 1);
    std::atomic<bool> entered(false), finished(false);
    IOManager manager(1);
    manager.registerEvent(pair.a(), IOManager::EVENT_READ, probe([&](int) {
                              entered = true;
                              std::this_thread::sleep_for(std::chrono::milliseconds(50));
                              finished = true;
                          }));
    // stop() must be called while the delegate is in its 50 ms sleep, so that `finished` can be
    // true afterwards only if stop() waited.
    ASSERT_TRUE(eventually([&] { return entered.load(); }));
    manager.stop();
    EXPECT_TRUE(finished.load());
}

TEST(IOManager, CancelWaitsForTheDelegateAndUndoesItsReArming) {
    SocketPair pair;
    ASSERT_EQ(write(pair.b(), "x", 1), 1);
    std::atomic<bool> entered(false), finished(false);
    std::atomic<int> calls(0);
    IOManager manager(1);
    std::function<void(int)> body = [&](int fd) {
        ++calls;
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        // The byte is never read, so this new event would fire at once if it outlived the
        // cancelling. It would then raise `calls` to 2.
        manager.registerEvent(fd, IOManager::EVENT_READ, probe([&](int) { ++calls; }));
        finished = true;
    };
    manager.registerEvent(pair.a(), IOManager::EVENT_READ, probe(body));
    ASSERT_TRUE(eventually([&] { return entered.load(); }));
    // Called during the delegate's sleep, before it arms again. Clearing the events without
    // waiting would leave that later arming in place.
    manager.cancelEvents(pair.a());
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(manager.armedEvents(pair.a()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(calls.load(), 1);
    manager.stop();
}

TEST(IOManagerDeathTest, ProgrammingErrorsAreReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The manager is built inside the statement, so it exists only in the child process that dies.
    // Descriptor 0 is refused, even though the system regards it as valid.
    EXPECT_DEATH(
        {
            IOManager m(0);
            m.registerEvent(0, IOManager::EVENT_READ, probe([](int) {}));
        },
        "Classes/Tessel/iomanager:[0-9]+: registerEvent: Assertion `fd > 0' failed");
    // Arming an event that is already armed is an error and doesn't replace the first delegate.
    // The parentheses in the pattern are escaped because it is a regular expression.
    EXPECT_DEATH(
        {
            IOManager m(0);
            m.registerEvent(3, IOManager::EVENT_READ, probe([](int) {}));
            m.registerEvent(3, IOManager::EVENT_READ, probe([](int) {}));
        },
        "registerEvent: Assertion `!\\(state.m_events & et\\)' failed");
    // 2 is neither of the two event flags, and the cast gets it past the compiler.
    EXPECT_DEATH(
        {
            IOManager m(0);
            m.registerEvent(3, (IOManager::Event)2, probe([](int) {}));
        },
        "registerEvent: Assertion `false' failed");
}
