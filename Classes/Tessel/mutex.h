// A plain (non-recursive) POSIX mutex, and a scope guard for it.
#ifndef __TESSEL_MUTEX_H__
#define __TESSEL_MUTEX_H__

#include <pthread.h>

namespace Tessel {

class Mutex {
public:
    // The constructor and destructor already pair initialise() with destroy(), so calling either
    // by hand on a live mutex breaks that pairing.
    Mutex() { initialise(); }
    ~Mutex() { destroy(); }
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void initialise() { pthread_mutex_init(&m_mutex, nullptr); }
    void lock() { pthread_mutex_lock(&m_mutex); }
    void unlock() { pthread_mutex_unlock(&m_mutex); }
    void destroy() { pthread_mutex_destroy(&m_mutex); }
    // Gives the raw handle that pthread_cond_wait needs to release and retake the mutex.
    pthread_mutex_t* native() { return &m_mutex; }

private:
    pthread_mutex_t m_mutex;
};

// The guard keeps a reference, so the mutex must outlive it.
class MutexLock {
public:
    explicit MutexLock(Mutex& mutex) : m_mutex(mutex) { m_mutex.lock(); }
    ~MutexLock() { m_mutex.unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& m_mutex;
};

}  // namespace Tessel

#endif
