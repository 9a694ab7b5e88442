#include "iomanager.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include "CCCommon.h"
#include "tessel_assert.h"

#define TESSEL_SOURCE_FILE "Classes/Tessel/iomanager"

namespace Tessel {

namespace {
// How long a worker keeps looking without sleeping after a delegate asked for it.
const int64_t kLookMicros = 50;

int64_t steadyMicros() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

// Set by a delegate running on this worker (lookAgainSoon).
thread_local bool t_lookAgain = false;

// The manager whose wait loop runs on this thread, if any.
thread_local const IOManager* t_workerOf = nullptr;
}  // namespace

IOManager::DescriptorState::DescriptorState(int descriptor)
    : fd(descriptor), m_events(0), m_firing(0), m_cancelling(false) {
    pthread_cond_init(&m_idle, nullptr);
}

IOManager::DescriptorState::~DescriptorState() {
    pthread_cond_destroy(&m_idle);
}

IOManager::IOManager(int threadCount)
    : m_tableVersion(0),
      m_stopping(false),
      m_wakePending(false),
      m_wakeups(0),
      m_wakeRead(-1),
      m_wakeWrite(-1) {
    int fds[2];
    if (pipe(fds) == 0) {
        m_wakeRead = fds[0];
        m_wakeWrite = fds[1];
        for (int fd : fds) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    } else {
        cocos2d::CCLog("IOManager: no wake-up pipe (%d); events wait for the next time-out", errno);
    }
    for (int i = 0; i < threadCount; ++i) {
        Thread* thread = new Thread();
        m_threads.push_back(thread);
        SharedPtr<Function0<void> > body(
            new MemFunction0<void, IOManager>(this, &IOManager::waitLoop));
        if (!thread->start(body))
            cocos2d::CCLog("IOManager: worker thread %d not started", i);
    }
}

IOManager::~IOManager() {
    stop();
    for (Thread* thread : m_threads)
        delete thread;
    if (m_wakeRead >= 0)
        close(m_wakeRead);
    if (m_wakeWrite >= 0)
        close(m_wakeWrite);
}

bool IOManager::onWorkerThread() const {
    return t_workerOf == this;
}

void IOManager::registerEvent(int fd, Event event, Delegate delegate) {
    TESSEL_ASSERT(fd > 0, "registerEvent", "fd > 0");
    DescriptorState* state;
    {
        MutexLock lock(m_tableLock);
        if ((size_t)fd >= m_table.size()) {
            size_t size = std::max<size_t>((size_t)fd * 3 / 2, (size_t)fd + 1);
            m_table.resize(size, nullptr);
        }
        if (!m_table[fd]) {
            m_table[fd] = new DescriptorState(fd);
            m_tableVersion.fetch_add(1);
        }
        state = m_table[fd];
    }
    {
        MutexLock lock(state->lock);
        uint32_t et = event;
        TESSEL_ASSERT(!(state->m_events & et), "registerEvent", "!(state.m_events & et)");
        if (event == EVENT_WRITE) {
            state->m_writeDelegate = delegate;
        } else if (event == EVENT_READ) {
            state->m_readDelegate = delegate;
        } else {
            TESSEL_ASSERT(false, "registerEvent", "false");
        }
        state->m_events |= et;
    }
    // A worker rebuilds its poll set after every dispatch, so only arming from outside needs
    // to interrupt the wait.
    if (!onWorkerThread())
        wake();
}

void IOManager::cancelEvents(int fd) {
    DescriptorState* state = nullptr;
    {
        MutexLock lock(m_tableLock);
        if (fd >= 0 && (size_t)fd < m_table.size())
            state = m_table[fd];
    }
    if (!state)
        return;
    Delegate readDelegate, writeDelegate;
    {
        MutexLock lock(state->lock);
        state->m_events = 0;
        if (!onWorkerThread()) {
            state->m_cancelling = true;
            while (state->m_firing > 0)
                pthread_cond_wait(&state->m_idle, state->lock.native());
            state->m_cancelling = false;
        }
        // Anything a running delegate armed again is undone here, under the same lock.
        state->m_events = 0;
        readDelegate = state->m_readDelegate;
        writeDelegate = state->m_writeDelegate;
        state->m_readDelegate = Delegate();
        state->m_writeDelegate = Delegate();
    }
    // readDelegate/writeDelegate are released here, outside the state's lock.
}

void IOManager::wake() {
    if (m_wakeWrite < 0)
        return;
    if (m_wakePending.exchange(true))
        return;
    char byte = 1;
    ssize_t ignored = write(m_wakeWrite, &byte, 1);
    (void)ignored;
}

// Empty the pipe first, then clear the flag: clearing it first would let a wake-up written in
// between be read here while the flag says one is still pending, and every later wake-up would
// then be skipped. Registrations made before the flag is cleared are seen by the rebuild of the
// poll set that follows.
void IOManager::drainWakePipe() {
    char bytes[64];
    while (read(m_wakeRead, bytes, sizeof bytes) > 0) {
    }
    m_wakePending.exchange(false);
    // The byte read may have been stop's: put one back, or a second worker that went back to
    // sleep after checking the flag would never wake. stop() sets the flag before it writes.
    if (m_stopping.load()) {
        char byte = 1;
        ssize_t ignored = write(m_wakeWrite, &byte, 1);
        (void)ignored;
    }
}

void IOManager::fire(DescriptorState* state, Event event) {
    Delegate delegate;
    {
        MutexLock lock(state->lock);
        if (state->m_cancelling || !(state->m_events & (uint32_t)event))
            return;
        state->m_events.fetch_and(~(uint32_t)event);
        // The call holds its own reference: the delegate may replace itself while it runs.
        delegate = event == EVENT_READ ? state->m_readDelegate : state->m_writeDelegate;
        ++state->m_firing;
    }
    if (delegate)
        (*delegate)(state->fd);
    {
        MutexLock lock(state->lock);
        if (--state->m_firing == 0)
            pthread_cond_broadcast(&state->m_idle);
    }
}

void IOManager::waitLoop() {
    t_workerOf = this;
    std::vector<pollfd> fds;
    std::vector<DescriptorState*> states;
    uint64_t builtVersion = m_tableVersion.load() + 1;
    int64_t lookUntil = 0;
    while (!m_stopping.load()) {
        uint64_t version = m_tableVersion.load();
        if (version != builtVersion) {
            fds.clear();
            states.clear();
            if (m_wakeRead >= 0) {
                pollfd wakeEntry = {m_wakeRead, POLLIN, 0};
                fds.push_back(wakeEntry);
                states.push_back(nullptr);
            }
            MutexLock lock(m_tableLock);
            for (DescriptorState* state : m_table) {
                if (!state)
                    continue;
                pollfd entry = {-1, 0, 0};
                fds.push_back(entry);
                states.push_back(state);
            }
            builtVersion = version;
        }
        // A state whose events are all disarmed takes no part: poll skips negative numbers.
        for (size_t i = 0; i < fds.size(); ++i) {
            fds[i].revents = 0;
            DescriptorState* state = states[i];
            if (!state)
                continue;
            uint32_t armed = state->m_events.load();
            short events = 0;
            if (armed & EVENT_READ)
                events |= POLLIN;
            if (armed & EVENT_WRITE)
                events |= POLLOUT;
            fds[i].fd = events ? state->fd : -1;
            fds[i].events = events;
        }
        // Without a wake-up pipe the loop falls back on the 600-microsecond turn; with one it
        // sleeps until a descriptor or the pipe is ready. After a delegate asked for it, it only
        // looks (a zero time-out) for a short while: a reply that follows within that time is
        // taken without the thread going to sleep and being woken again.
        const timespec turn = {0, 600 * 1000};
        const timespec look = {0, 0};
        const timespec* timeout = m_wakeRead >= 0 ? nullptr : &turn;
        if (lookUntil && steadyMicros() < lookUntil)
            timeout = &look;
        int ready = ppoll(fds.data(), fds.size(), timeout, nullptr);
        if (timeout != &look || ready != 0)
            m_wakeups.fetch_add(1);  // an empty look is not a wake-up
        if (ready < 0) {
            // EINTR, or a descriptor closed under us: an empty turn. Sleep a little on anything
            // but EINTR so a persistent failure cannot spin.
            if (errno != EINTR)
                usleep(600);
            continue;
        }
        if (ready == 0 || m_stopping.load())
            continue;
        for (size_t i = 0; i < fds.size(); ++i) {
            short revents = fds[i].revents;
            if (!revents)
                continue;
            DescriptorState* state = states[i];
            if (!state) {
                drainWakePipe();
                continue;
            }
            if (revents & POLLNVAL) {
                // The descriptor was closed while armed: nothing can ever become ready on it,
                // and polling it again would return at once. Disarm it, unless its number has
                // been reused (and maybe armed) since.
                MutexLock lock(state->lock);
                if (fcntl(state->fd, F_GETFD) < 0 && errno == EBADF) {
                    cocos2d::CCLog("IOManager: descriptor %d closed while armed", state->fd);
                    state->m_events = 0;
                }
                continue;
            }
            // Read first, then write. Errors and hang-ups wake both, so the delegate sees them.
            if (revents & (POLLIN | POLLERR | POLLHUP))
                fire(state, EVENT_READ);
            if (revents & (POLLOUT | POLLERR | POLLHUP))
                fire(state, EVENT_WRITE);
        }
        if (t_lookAgain) {
            t_lookAgain = false;
            lookUntil = steadyMicros() + kLookMicros;
        }
    }
    t_workerOf = nullptr;
}

void IOManager::lookAgainSoon() {
    if (onWorkerThread())
        t_lookAgain = true;
}

void IOManager::stop() {
    bool wasStopping = m_stopping.exchange(true);
    if (!wasStopping) {
        // Wake every worker: write directly, whatever the pending flag says.
        if (m_wakeWrite >= 0) {
            char byte = 1;
            ssize_t ignored = write(m_wakeWrite, &byte, 1);
            (void)ignored;
        }
    }
    for (Thread* thread : m_threads)
        thread->join();
    destroyStates();
}

void IOManager::destroyStates() {
    MutexLock lock(m_tableLock);
    if (onWorkerThread()) {
        // Called from a delegate: the state it runs from must outlive the call. The states
        // are freed by the destructor instead.
        return;
    }
    for (DescriptorState*& state : m_table) {
        delete state;
        state = nullptr;
    }
    m_table.clear();
    m_tableVersion.fetch_add(1);
}

size_t IOManager::tableSize() {
    MutexLock lock(m_tableLock);
    return m_table.size();
}

int IOManager::armedEvents(int fd) {
    DescriptorState* state = nullptr;
    {
        MutexLock lock(m_tableLock);
        if (fd >= 0 && (size_t)fd < m_table.size())
            state = m_table[fd];
    }
    if (!state)
        return -1;
    MutexLock lock(state->lock);
    return (int)state->m_events;
}

}  // namespace Tessel
