// SharedPtr: a reference-counted pointer to one object, counted like SharedArray. The default
// deleter destroys the object through its virtual destructor.
#ifndef __TESSEL_SHARED_PTR_H__
#define __TESSEL_SHARED_PTR_H__

#include "shared_array.h"

namespace Tessel {

template <typename T>
class SharedPtr {
public:
    typedef void (*Deleter)(T*);

    // Deletes through T, so an object of a derived class held as its base needs a virtual
    // destructor in T.
    static void __DELETOR(T* object) { delete object; }

    // Even an empty pointer owns a counter, so m_count is never null and copying or releasing
    // needs no test for it.
    SharedPtr() : m_ptr(nullptr), m_count(new int32_t(1)), m_deleter(&__DELETOR) {}
    // Takes ownership. A second SharedPtr built from the same raw pointer would have its own
    // counter and delete the object twice.
    explicit SharedPtr(T* object, Deleter deleter = &__DELETOR)
        : m_ptr(object), m_count(new int32_t(1)), m_deleter(deleter) {}
    SharedPtr(const SharedPtr& other)
        : m_ptr(other.m_ptr), m_count(other.m_count), m_deleter(other.m_deleter) {
        atomicAdd(m_count, 1);
    }
    SharedPtr& operator=(const SharedPtr& other) {
        if (this != &other) {
            // With two pointers sharing one object the count goes 2, 3, 2 and never touches zero.
            atomicAdd(other.m_count, 1);
            releaseReference();
            m_ptr = other.m_ptr;
            m_count = other.m_count;
            m_deleter = other.m_deleter;
        }
        return *this;
    }
    ~SharedPtr() { releaseReference(); }

    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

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
