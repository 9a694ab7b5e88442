// SharedArray: the owner of a heap array, shared by an atomic reference count. Copies share the
// array; the last owner to go frees it with the deleter.
#ifndef __TESSEL_SHARED_ARRAY_H__
#define __TESSEL_SHARED_ARRAY_H__

#include <cstdint>

namespace Tessel {

// Atomic add with a full barrier; returns the new value.
inline int32_t atomicAdd(int32_t* counter, int32_t delta) {
    return __atomic_add_fetch(counter, delta, __ATOMIC_SEQ_CST);
}

template <typename T>
class SharedArray {
public:
    typedef void (*Deleter)(T*);

    static void __DELETOR(T* array) { delete[] array; }

    SharedArray() : m_ptr(nullptr), m_count(new int32_t(1)), m_deleter(&__DELETOR) {}
    explicit SharedArray(T* array, Deleter deleter = &__DELETOR)
        : m_ptr(array), m_count(new int32_t(1)), m_deleter(deleter) {}
    SharedArray(const SharedArray& other)
        : m_ptr(other.m_ptr), m_count(other.m_count), m_deleter(other.m_deleter) {
        atomicAdd(m_count, 1);
    }
    SharedArray& operator=(const SharedArray& other) {
        if (this != &other) {
            atomicAdd(other.m_count, 1);
            releaseReference();
            m_ptr = other.m_ptr;
            m_count = other.m_count;
            m_deleter = other.m_deleter;
        }
        return *this;
    }
    ~SharedArray() { releaseReference(); }

    T* get() const { return m_ptr; }
    // Number of owners sharing the array (for tests and diagnostics).
    int32_t useCount() const { return __atomic_load_n(m_count, __ATOMIC_SEQ_CST); }

private:
    void releaseReference() {
        if (atomicAdd(m_count, -1) < 1) {
            if (m_ptr)
                m_deleter(m_ptr);
            delete m_count;
        }
    }

    T* m_ptr;
    int32_t* m_count;
    Deleter m_deleter;
};

}  // namespace Tessel

#endif
