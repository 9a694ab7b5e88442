// IOManager: waits on worker threads for descriptors to become readable or writable and calls
// the delegate registered for that readiness, once per registration (one-shot arming).
//
// The wait is a poll(2) over the armed descriptors plus a wake-up pipe: arming an event from
// another thread writes one byte to the pipe, so the worker sees the new event at once, and an
// idle worker sleeps in poll instead of turning on a time-out. There is no descriptor limit.
// The worker keeps its poll set between turns: one entry per descriptor state, whose events it
// refreshes without taking any lock; it rebuilds the set only when states are made.
#ifndef __TESSEL_IOMANAGER_H__
#define __TESSEL_IOMANAGER_H__

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "function.h"
#include "mutex.h"
#include "shared_ptr.h"
#include "thread.h"

namespace Tessel {

class IOManager {
public:
    enum Event {
        EVENT_READ = 1,
        EVENT_WRITE = 4,
    };

    typedef SharedPtr<Function1<void, int> > Delegate;

    struct DescriptorState {
        explicit DescriptorState(int descriptor);
        ~DescriptorState();

        int fd;
        Delegate m_readDelegate;
        Delegate m_writeDelegate;
        // Changed only under `lock`; the worker reads it without the lock to refresh its poll
        // set, and fire() checks it again under the lock.
        std::atomic<uint32_t> m_events;
        Mutex lock;
        // Delegates of this descriptor running right now, and the condition that cancel waits on.
        int m_firing;
        pthread_cond_t m_idle;
        // Set while cancelEvents waits: nothing of this descriptor fires meanwhile.
        bool m_cancelling;
    };

    explicit IOManager(int threadCount);
    // Stops the manager (if it was not stopped) and frees it; see stop().
    ~IOManager();

    // Arms `event` for `fd`; `delegate` is called once, with fd, when it fires.
    void registerEvent(int fd, Event event, Delegate delegate);

    // Disarms every event of `fd` and drops its delegates; when called from another thread than
    // the workers, it returns only once no delegate of fd is running any more. Re-arming done
    // by a delegate that was running is undone too. Used before a descriptor is closed.
    void cancelEvents(int fd);

    // Called by a delegate that expects its descriptor to be ready again very soon (a reply to
    // a lone request): after this dispatch the worker keeps looking for about 50 µs before it
    // sleeps, so that readiness costs no wake-up. Does nothing on other threads.
    void lookAgainSoon();

    // Ends the workers' loops, waits until they have left them (unless called from a worker),
    // then destroys every descriptor state. No delegate is called afterwards.
    void stop();
    bool stopped() const { return m_stopping.load(); }

    // Queries for tests and diagnostics.
    size_t tableSize();
    // The events armed for fd, or -1 when it has no state.
    int armedEvents(int fd);
    // How many times the workers have come back from the readiness wait.
    uint64_t wakeups() const { return m_wakeups.load(); }
    // True on one of this manager's worker threads.
    bool onWorkerThread() const;

private:
    void waitLoop();
    void fire(DescriptorState* state, Event event);
    void wake();
    void drainWakePipe();
    void destroyStates();

    Mutex m_tableLock;
    std::vector<DescriptorState*> m_table;
    std::vector<Thread*> m_threads;
    // Counts the descriptor states made or destroyed: the worker rebuilds its poll set only
    // when it changes, and otherwise refreshes the events of the entries it has.
    std::atomic<uint64_t> m_tableVersion;
    std::atomic<bool> m_stopping;
    std::atomic<bool> m_wakePending;
    std::atomic<uint64_t> m_wakeups;
    int m_wakeRead;
    int m_wakeWrite;
};

}  // namespace Tessel

#endif
