// Thread: a POSIX thread running a Function0 delegate. The thread keeps its own reference to the
// delegate, so the delegate lives exactly as long as the thread that runs it. Threads are
// joinable, so that an owner can wait until the body has returned before it frees what the
// body uses; a thread that is never joined is detached when its Thread object goes.
#ifndef __TESSEL_THREAD_H__
#define __TESSEL_THREAD_H__

#include <pthread.h>

#include "function.h"
#include "shared_ptr.h"

namespace Tessel {

class Thread {
public:
    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread; false when it could not be created.
    bool start(SharedPtr<Function0<void> > body);
    // Waits for the body to return (no-op when not started, already joined, or called from the
    // thread itself, which is then detached instead).
    void join();
    bool started() const { return m_started; }

private:
    static void* entry(void* argument);

    pthread_attr_t m_attributes;
    pthread_t m_thread;
    bool m_started;
};

}  // namespace Tessel

#endif
