// The segmented byte buffer of the network client: a first-in, first-out run of bytes kept as a
// list of windows on shared arrays. Copying between buffers shares arrays instead of bytes, and
// vectored socket calls read into and write from the windows directly.
#ifndef __TESSEL_BUFFER_H__
#define __TESSEL_BUFFER_H__

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "shared_array.h"

namespace Tessel {

// A length of all bits set means "everything available".
static const uint32_t kAllBytes = 0xFFFFFFFFu;

// A window on a shared byte array.
class ByteSlice {
public:
    ByteSlice() : m_start(nullptr), m_length(0) {}
    // A window on `length` fresh bytes (contents undefined).
    explicit ByteSlice(uint32_t length);

    ByteSlice slice(uint32_t start, uint32_t length = kAllBytes) const;

    void* start() { return m_start; }
    const void* start() const { return m_start; }
    uint32_t length() const { return m_length; }

private:
    friend class Segment;
    friend class Buffer;
    ByteSlice(unsigned char* start, uint32_t length, const SharedArray<unsigned char>& array)
        : m_start(start), m_length(length), m_array(array) {}

    unsigned char* m_start;
    uint32_t m_length;

public:
    SharedArray<unsigned char> m_array;
};

// One element of a buffer: a window whose first m_writeIndex bytes hold data and whose rest is
// write space.
class Segment {
public:
    explicit Segment(uint32_t length);
    explicit Segment(const ByteSlice& slice);

    uint32_t readAvailable() const { return m_writeIndex; }
    uint32_t writeAvailable() const { return m_data.length() - m_writeIndex; }
    uint32_t length() const { return m_data.length(); }

    void produce(uint32_t length);
    void consume(uint32_t length);
    void truncate(uint32_t length);

    ByteSlice readBuffer() const { return m_data.slice(0, m_writeIndex); }
    ByteSlice writeBuffer() const { return m_data.slice(m_writeIndex); }

    // Raw pointers to the data and the write space, without taking an array reference.
    unsigned char* readStart() const { return m_data.m_start; }
    unsigned char* writeStart() const { return m_data.m_start + m_writeIndex; }

    void invariant() const;

private:
    friend class Buffer;
    // Grows both the window and the data by n bytes (the caller knows the array has them).
    void extend(uint32_t n);

    uint32_t m_writeIndex;

public:
    ByteSlice m_data;
};

class Buffer {
public:
    Buffer();
    Buffer(const Buffer& other);
    Buffer& operator=(const Buffer& other);
    ~Buffer();

    uint32_t readAvailable() const { return m_readAvailable; }
    uint32_t writeAvailable() const { return m_writeAvailable; }
    size_t segmentCount() const { return m_segments.size(); }

    void copyIn(const void* data, uint32_t length);
    void copyIn(const Buffer& buffer, uint32_t length = kAllBytes);
    // Appends the bytes of a window as data, sharing its array (nothing is copied).
    void append(const ByteSlice& data);
    void reserve(uint32_t length);
    std::vector<iovec> writeBuffers(uint32_t length = kAllBytes);
    ByteSlice writeBuffer(uint32_t length, bool reserve);
    // As writeBuffer(length, true), as a plain pointer (no array reference is taken): for a
    // caller that fills the space and produces it at once.
    unsigned char* writeSpace(uint32_t length);
    void produce(uint32_t length);

    void copyOut(void* destination, uint32_t length) const;
    void copyOut(void* destination, uint32_t offset, uint32_t length) const;
    void consume(uint32_t length);
    void truncate(uint32_t length);
    std::vector<iovec> readBuffers(uint32_t length = kAllBytes) const;
    // The first `length` data bytes when they lie in one window (no copy), else null.
    const unsigned char* contiguousData(uint32_t length) const;
    ByteSlice readBuffer(uint32_t length = kAllBytes, bool coalesce = false);
    void compact();

    // Drops every byte and all write space.
    void clear();

    void invariant() const;

private:
    typedef std::list<Segment> SegmentList;

    // Moves the data of a mixed write segment into a segment of its own, before it.
    void splitMixedWriteSegment();
    // Joins a write-only segment with the data segment before it when they are one window.
    void rejoinWriteSegment();

    SegmentList m_segments;
    uint32_t m_readAvailable;
    uint32_t m_writeAvailable;
    SegmentList::iterator m_writeIt;
};

}  // namespace Tessel

#endif
