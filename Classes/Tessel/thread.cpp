/*
 * Runs a shared delegate on a POSIX thread. start() passes a heap copy of the pointer, which
 * entry() takes over and frees. m_started tells join() and the destructor whether the handle still
 * has to be released.
 */
#include "thread.h"

namespace Tessel {

Thread::Thread() : m_thread(), m_started(false) {
    pthread_attr_init(&m_attributes);
}

Thread::~Thread() {
    if (m_started)
        pthread_detach(m_thread);
    pthread_attr_destroy(&m_attributes);
}

bool Thread::start(SharedPtr<Function0<void> > body) {
    SharedPtr<Function0<void> >* argument = new SharedPtr<Function0<void> >(body);
    if (pthread_create(&m_thread, &m_attributes, &Thread::entry, argument) != 0) {
        // No thread exists to free the copy.
        delete argument;
        return false;
    }
    m_started = true;
    return true;
}

void Thread::join() {
    if (!m_started)
        return;
    // Cleared first, so the destructor does not detach a handle released here.
    m_started = false;
    if (pthread_equal(pthread_self(), m_thread)) {
        pthread_detach(m_thread);
        return;
    }
    pthread_join(m_thread, nullptr);
}

void* Thread::entry(void* argument) {
    SharedPtr<Function0<void> >* heapCopy = static_cast<SharedPtr<Function0<void> >*>(argument);
    SharedPtr<Function0<void> > body(*heapCopy);
    delete heapCopy;
    (*body)();
    return nullptr;
}

}  // namespace Tessel
