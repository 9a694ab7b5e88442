/*
 * Keeps a byte queue as a list of segments, where a segment is a window on a reference-counted
 * array with data in front and write space behind. Raw bytes are copied into the write space, or
 * the caller fills the space from reserve, writeBuffers, writeBuffer or writeSpace and then calls
 * produce; data leaves through readBuffers, readBuffer or copyOut followed by consume. Copying
 * from one Buffer to another shares the arrays instead of the bytes. The two totals and m_writeIt
 * must follow each change to the list, and there is no locking, so callers serialize access.
 */
#include "buffer.h"

#include <algorithm>
#include <cstring>

#include "tessel_assert.h"

#define TESSEL_SOURCE_FILE "Classes/Tessel/buffer"

// The invariant walk costs time proportional to the number of segments at every operation; it
// runs in debug and sanitizer builds (tests, fuzzing) and is left out of release builds. The
// preconditions of each operation are checked in every build.
#if defined(__SANITIZE_ADDRESS__)
#define TESSEL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// This test has an #if of its own because a preprocessor without __has_feature could not parse the
// call on the same line as the defined() check.
#define TESSEL_SANITIZED 1
#endif
#endif
#if defined(NDEBUG) && !defined(TESSEL_SANITIZED)
// Expands to an expression, so the macro followed by a semicolon stays a valid statement when the
// check is off.
#define BUFFER_INVARIANT(buffer) ((void)0)
#else
#define BUFFER_INVARIANT(buffer) (buffer).invariant()
#endif

namespace Tessel {

// ---------------------------------------------------------------------------------------------
// ByteSlice

ByteSlice::ByteSlice(uint32_t length)
    : m_start(nullptr), m_length(length), m_array(new unsigned char[length ? length : 1]) {
    // Taken once the array exists. A length of 0 still allocates one byte, and the bytes are left
    // uninitialized, so they mean nothing until written.
    m_start = m_array.get();
}

// The result is a second window on the same array and keeps it alive; no bytes are copied. With
// kAllBytes it runs to the end: slice(4, kAllBytes) of 10 bytes gives the last 6.
ByteSlice ByteSlice::slice(uint32_t start, uint32_t length) const {
    TESSEL_ASSERT(start <= this->length(), "slice", "start <= this->length()");
    if (length == kAllBytes)
        length = this->length() - start;
    // Added in 64 bits so that a huge length cannot wrap past the check.
    TESSEL_ASSERT((uint64_t)length + start <= this->length(), "slice",
                  "length + start <= this->length()");
    return ByteSlice(m_start + start, length, m_array);
}

// ---------------------------------------------------------------------------------------------
// Segment

Segment::Segment(uint32_t length) : m_writeIndex(0), m_data(length) {
    invariant();
}

// A segment made from a slice is all data: the write index sits at the end, leaving no write
// space. One made from a length starts the other way round, as write space only.
Segment::Segment(const ByteSlice& slice) : m_writeIndex(slice.length()), m_data(slice) {
    invariant();
}

void Segment::invariant() const {
    TESSEL_ASSERT(m_writeIndex <= m_data.length(), "invariant", "m_writeIndex <= m_data.length()");
}

void Segment::produce(uint32_t length) {
    TESSEL_ASSERT(length <= writeAvailable(), "produce", "length <= writeAvailable()");
    m_writeIndex += length;
    invariant();
}

// Both the index and the window shrink from the front, so the write space is untouched: a 10-byte
// window with 6 bytes of data, after consuming 4, is a 6-byte window with 2 of data and still 4 to
// write.
void Segment::consume(uint32_t length) {
    TESSEL_ASSERT(length <= readAvailable(), "consume", "length <= readAvailable()");
    m_writeIndex -= length;
    // The window narrows on the same array: no new reference to take and drop.
    m_data.m_start += length;
    m_data.m_length -= length;
    invariant();
}

// Cuts the window itself to the data that stays, so any write space of the segment goes too.
// Buffer::truncate splits a mixed segment first for that reason.
void Segment::truncate(uint32_t length) {
    TESSEL_ASSERT(length <= readAvailable(), "truncate", "length <= readAvailable()");
    m_writeIndex = length;
    m_data.m_length = length;
    invariant();
}

// Widens the window over n bytes that already hold data. Nothing here checks the array's end: the
// caller must know that those bytes directly follow the window in the same array, as
// Buffer::copyIn does.
void Segment::extend(uint32_t n) {
    m_data.m_length += n;
    m_writeIndex += n;
    invariant();
}

// ---------------------------------------------------------------------------------------------
// Buffer

Buffer::Buffer() : m_readAvailable(0), m_writeAvailable(0), m_writeIt(m_segments.end()) {}

// A memberwise copy would leave m_writeIt pointing into the other buffer's list. Going through
// copyIn shares the data's arrays and leaves the other's write space behind, so the copy starts
// with none.
Buffer::Buffer(const Buffer& other)
    : m_readAvailable(0), m_writeAvailable(0), m_writeIt(m_segments.end()) {
    copyIn(other, kAllBytes);
}

Buffer& Buffer::operator=(const Buffer& other) {
    // Without this test, self-assignment would clear the data before copying it.
    if (this != &other) {
        clear();
        copyIn(other, kAllBytes);
    }
    return *this;
}

Buffer::~Buffer() {}

void Buffer::clear() {
    m_segments.clear();
    m_readAvailable = 0;
    m_writeAvailable = 0;
    // Emptying the list invalidates the old position; end() is the state that stands for no write
    // space.
    m_writeIt = m_segments.end();
}

// The buffer's shape: data before write space, m_writeIt on the first segment with write space,
// no two neighbours that could have been one window, and totals that match the segments.
void Buffer::invariant() const {
    uint32_t read = 0;
    uint32_t write = 0;
    bool seenWrite = false;
    for (SegmentList::const_iterator it = m_segments.begin(); it != m_segments.end(); ++it) {
        const Segment& segment = *it;
        segment.invariant();
        TESSEL_ASSERT(!seenWrite || (seenWrite && segment.readAvailable() == 0), "invariant",
                      "!seenWrite || (seenWrite && segment.readAvailable() == 0)");
        // Only the first segment with write space is compared, as m_writeIt must name exactly that
        // one.
        if (!seenWrite && segment.writeAvailable() != 0) {
            seenWrite = true;
            TESSEL_ASSERT(SegmentList::const_iterator(m_writeIt) == it, "invariant",
                          "m_writeIt == it");
        }
        read += segment.readAvailable();
        write += segment.writeAvailable();
        SegmentList::const_iterator nextIt = it;
        ++nextIt;
        if (nextIt == m_segments.end())
            continue;
        const Segment& next = *nextIt;
        // Neighbours are mergeable when one ends where the next starts and both use the same
        // array. The address alone is not enough, since two separate arrays may happen to touch.
        // Data followed by write space on one array is allowed, because splitMixedWriteSegment
        // produces that pair.
        if (segment.writeAvailable() == 0 && next.readAvailable() != 0) {
            TESSEL_ASSERT(segment.readStart() + segment.readAvailable() != next.readStart() ||
                              segment.m_data.m_array.get() != next.m_data.m_array.get(),
                          "invariant",
                          "(const unsigned char*)segment.readBuffer().start() + "
                          "segment.readAvailable() != next.readBuffer().start() || "
                          "segment.m_data.m_array.get() != next.m_data.m_array.get()");
        } else if (segment.writeAvailable() != 0 && next.readAvailable() == 0) {
            TESSEL_ASSERT(segment.writeStart() + segment.writeAvailable() != next.writeStart() ||
                              segment.m_data.m_array.get() != next.m_data.m_array.get(),
                          "invariant",
                          "(const unsigned char*)segment.writeBuffer().start() + "
                          "segment.writeAvailable() != next.writeBuffer().start() || "
                          "segment.m_data.m_array.get() != next.m_data.m_array.get()");
        }
    }
    TESSEL_ASSERT(read == m_readAvailable, "invariant", "read == m_readAvailable");
    TESSEL_ASSERT(write == m_writeAvailable, "invariant", "write == m_writeAvailable");
    TESSEL_ASSERT(
        write != 0 || (write == 0 && SegmentList::const_iterator(m_writeIt) == m_segments.end()),
        "invariant", "write != 0 || (write == 0 && m_writeIt == m_segments.end())");
}

// Fills the write space segment by segment, then puts the rest in one new segment of exactly that
// size: 10 bytes into 6 free ones leave 6 there and 4 in a new segment.
void Buffer::copyIn(const void* data, uint32_t length) {
    BUFFER_INVARIANT(*this);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    while (m_writeIt != m_segments.end() && length > 0) {
        uint32_t n = std::min(length, m_writeIt->writeAvailable());
        std::memcpy(m_writeIt->writeStart(), bytes, n);
        m_writeIt->produce(n);
        m_readAvailable += n;
        m_writeAvailable -= n;
        bytes += n;
        length -= n;
        // A filled segment has become pure data, so the position moves on, reaching end() when no
        // write space is left.
        if (m_writeIt->writeAvailable() == 0)
            ++m_writeIt;
    }
    if (length > 0) {
        Segment segment(length);
        std::memcpy(segment.writeStart(), bytes, length);
        segment.produce(length);
        // Adding at the back keeps data before write space, because the loop leaves bytes over
        // only once all write space is used up.
        m_segments.push_back(segment);
        m_readAvailable += length;
    }
    BUFFER_INVARIANT(*this);
}

// Turns a segment with 6 bytes of data and 4 free into a data segment of 6 followed by a write
// segment of 4, on the same array. Afterwards new data can be inserted at m_writeIt; before the
// split it would land ahead of the 6 older bytes. The position stays valid across the insertion,
// which the code relies on.
void Buffer::splitMixedWriteSegment() {
    if (m_writeIt != m_segments.end() && m_writeIt->readAvailable() > 0) {
        // The data window has to be taken before the next line narrows the segment past it.
        m_segments.insert(m_writeIt, Segment(m_writeIt->readBuffer()));
        m_writeIt->consume(m_writeIt->readAvailable());
    }
}

// A split mixed segment leaves its data and its write space as neighbours on one window. When
// data that ends exactly there comes to lie right before the write space again (the data
// between was truncated away, or the copied data is this buffer's own), the next produce would
// leave two mergeable data neighbours: join the two into one mixed segment instead.
void Buffer::rejoinWriteSegment() {
    if (m_writeIt == m_segments.end() || m_writeIt == m_segments.begin() ||
        m_writeIt->readAvailable() != 0)
        return;
    SegmentList::iterator previous = m_writeIt;
    --previous;
    if (previous->writeAvailable() != 0 ||
        previous->readStart() + previous->readAvailable() != m_writeIt->writeStart() ||
        previous->m_data.m_array.get() != m_writeIt->m_data.m_array.get())
        return;
    // The joined window starts at the older data and spans both parts: 6 bytes of data and 4 free
    // become one 10-byte window with its write index at 6. The previous segment is erased last,
    // since both lines read from it.
    m_writeIt->m_data = ByteSlice(previous->readStart(), previous->length() + m_writeIt->length(),
                                  m_writeIt->m_data.m_array);
    m_writeIt->m_writeIndex = previous->readAvailable();
    m_segments.erase(previous);
}

void Buffer::copyIn(const Buffer& buffer, uint32_t length) {
    // Inserting into the list being walked would mix new segments with the source. The temporary
    // copy shares the arrays, so this costs list nodes, not bytes.
    if (&buffer == this) {
        Buffer copy(buffer);
        copyIn(copy, length);
        return;
    }
    BUFFER_INVARIANT(*this);
    BUFFER_INVARIANT(buffer);
    if (length == kAllBytes)
        length = buffer.readAvailable();
    TESSEL_ASSERT(buffer.readAvailable() >= length, "copyIn", "buffer.readAvailable() >= length");
    if (length == 0)
        return;
    splitMixedWriteSegment();
    bool first = true;
    for (SegmentList::const_iterator it = buffer.m_segments.begin();
         it != buffer.m_segments.end() && length > 0; ++it) {
        uint32_t n = std::min(length, it->readAvailable());
        bool merged = false;
        // Only the first source segment can continue this buffer's last data; later ones were
        // already unmergeable neighbours in the source. With data present and the mixed segment
        // split, there is always a data segment before m_writeIt to step back to.
        if (first && m_readAvailable > 0) {
            SegmentList::iterator previousIt = m_writeIt;
            --previousIt;
            if (previousIt->readStart() + previousIt->readAvailable() == it->readStart() &&
                previousIt->m_data.m_array.get() == it->m_data.m_array.get()) {
                TESSEL_ASSERT(previousIt->writeAvailable() == 0, "copyIn",
                              "previousIt->writeAvailable() == 0");
                // Widening the existing window keeps the list short: bytes 0 to 99 followed by
                // bytes 100 to 149 of one array become a single segment of 150.
                previousIt->extend(n);
                merged = true;
            }
        }
        if (!merged)
            m_segments.insert(m_writeIt, Segment(it->readBuffer().slice(0, n)));
        first = false;
        m_readAvailable += n;
        length -= n;
    }
    TESSEL_ASSERT(length == 0, "copyIn", "length == 0");
    rejoinWriteSegment();
    BUFFER_INVARIANT(*this);
}

// Wraps the slice in a temporary one-segment buffer so that copyIn's merging applies: a slice that
// continues the last data in the same array extends that segment. The bytes are shared, so they
// must not be changed while the buffer holds them.
void Buffer::append(const ByteSlice& data) {
    if (data.length() == 0)
        return;
    Buffer window;
    window.m_segments.push_back(Segment(data));
    window.m_readAvailable = data.length();
    copyIn(window);
}

void Buffer::reserve(uint32_t length) {
    BUFFER_INVARIANT(*this);
    if (writeAvailable() >= length)
        return;
    // Brings the total write space to twice the request, so small requests do not each allocate:
    // asking for 100 with 30 free adds 170 and leaves 200. The new segment alone is longer than
    // the request.
    Segment segment(2 * length - writeAvailable());
    uint32_t added = segment.length();
    // Without data the new segment goes in front, so the first write window is the large one and
    // the older space follows it.
    if (readAvailable() == 0) {
        m_segments.push_front(segment);
        m_writeIt = m_segments.begin();
    } else {
        m_segments.push_back(segment);
        // Must be tested before the total grows below: if write space existed, m_writeIt already
        // names the first such segment and has to stay there.
        if (writeAvailable() == 0) {
            m_writeIt = m_segments.end();
            --m_writeIt;
        }
    }
    m_writeAvailable += added;
    BUFFER_INVARIANT(*this);
}

// Drops all write space and keeps the data where it is, without gathering it. A mixed segment
// leaves a data-only window on its array, so the array itself lives on as long as that data does.
void Buffer::compact() {
    BUFFER_INVARIANT(*this);
    if (m_writeIt != m_segments.end() && m_writeIt->readAvailable() > 0) {
        m_segments.insert(m_writeIt, Segment(m_writeIt->readBuffer()));
    }
    if (m_writeIt != m_segments.end()) {
        m_segments.erase(m_writeIt, m_segments.end());
        m_writeIt = m_segments.end();
        m_writeAvailable = 0;
    }
    TESSEL_ASSERT(writeAvailable() == 0, "compact", "writeAvailable() == 0");
    BUFFER_INVARIANT(*this);
}

// Turns the first bytes of the write space into data, which the caller must have written already.
// It follows the order of the windows from writeBuffers, so one scattered read can be accounted
// for with a single call.
void Buffer::produce(uint32_t length) {
    BUFFER_INVARIANT(*this);
    TESSEL_ASSERT(length <= writeAvailable(), "produce", "length <= writeAvailable()");
    m_readAvailable += length;
    m_writeAvailable -= length;
    // The comparison is strict because an exact fit fills the segment, and m_writeIt must then
    // advance, which the loop below does. Testing length first keeps a zero call from touching
    // m_writeIt at end().
    if (length > 0 && length < m_writeIt->writeAvailable()) {
        // The common case: the bytes fit the first write segment, which keeps write space.
        m_writeIt->m_writeIndex += length;
        BUFFER_INVARIANT(*this);
        return;
    }
    // With 6 and 10 bytes free, producing 8 fills the first segment, puts 2 in the second and
    // leaves m_writeIt on the second.
    while (length > 0) {
        uint32_t n = std::min(length, m_writeIt->writeAvailable());
        m_writeIt->produce(n);
        length -= n;
        if (m_writeIt->writeAvailable() == 0)
            ++m_writeIt;
    }
    BUFFER_INVARIANT(*this);
}

void Buffer::consume(uint32_t length) {
    BUFFER_INVARIANT(*this);
    TESSEL_ASSERT(length <= readAvailable(), "consume", "length <= readAvailable()");
    m_readAvailable -= length;
    while (length > 0) {
        Segment& segment = m_segments.front();
        uint32_t n = std::min(length, segment.readAvailable());
        segment.consume(n);
        length -= n;
        // The whole window is tested, not just its data: a mixed segment with its data used up
        // stays as write space. A removed segment had no write space, so m_writeIt never points at
        // it.
        if (segment.length() == 0)
            m_segments.pop_front();
    }
    BUFFER_INVARIANT(*this);
}

// Keeps the first length bytes of data and drops the rest, while the write space survives. With 10
// bytes of data and 6 free in one segment, truncating to 4 leaves a data segment of 4 and a write
// segment of 6.
void Buffer::truncate(uint32_t length) {
    BUFFER_INVARIANT(*this);
    TESSEL_ASSERT(length <= readAvailable(), "truncate", "length <= readAvailable()");
    if (length == readAvailable())
        return;
    splitMixedWriteSegment();
    m_readAvailable = length;
    SegmentList::iterator it = m_segments.begin();
    while (it != m_segments.end() && length > 0) {
        if (it->readAvailable() >= length) {
            it->truncate(length);
            length = 0;
        } else {
            length -= it->readAvailable();
        }
        ++it;
    }
    TESSEL_ASSERT(length == 0, "truncate", "length == 0");
    // Removes the data segments after the cut and stops at the first write segment, which
    // m_writeIt names and which must not be erased.
    while (it != m_segments.end() && it->readAvailable() > 0) {
        TESSEL_ASSERT(it->writeAvailable() == 0, "truncate", "it->writeAvailable() == 0");
        it = m_segments.erase(it);
    }
    rejoinWriteSegment();
    BUFFER_INVARIANT(*this);
}

// Lists the data windows in order for a gathering write. The entries own nothing and hold until
// the buffer changes, and the data stays until consume. A length of 0 gives one empty entry if
// there is a segment, otherwise none.
std::vector<iovec> Buffer::readBuffers(uint32_t length) const {
    BUFFER_INVARIANT(*this);
    if (length == kAllBytes)
        length = readAvailable();
    TESSEL_ASSERT(length <= readAvailable(), "readBuffers", "length <= readAvailable()");
    std::vector<iovec> result;
    result.reserve(m_segments.size());
    uint32_t remaining = length;
    for (SegmentList::const_iterator it = m_segments.begin(); it != m_segments.end(); ++it) {
        uint32_t n = std::min(remaining, it->readAvailable());
        iovec entry;
        entry.iov_base = it->readStart();
        entry.iov_len = n;
        result.push_back(entry);
        remaining -= n;
        if (remaining == 0)
            break;
    }
    TESSEL_ASSERT(remaining == 0, "readBuffers", "remaining == 0");
    return result;
}

// Lists write windows for a scattered read, allocating first if too little is free. With kAllBytes
// it offers only the space already there, which may be none. The bytes become data only when
// produce is called with the count actually written.
std::vector<iovec> Buffer::writeBuffers(uint32_t length) {
    BUFFER_INVARIANT(*this);
    if (length == kAllBytes)
        length = writeAvailable();
    reserve(length);
    std::vector<iovec> result;
    uint32_t remaining = length;
    for (SegmentList::iterator it = m_writeIt; it != m_segments.end() && remaining > 0; ++it) {
        uint32_t n = std::min(remaining, it->writeAvailable());
        iovec entry;
        entry.iov_base = it->writeStart();
        entry.iov_len = n;
        result.push_back(entry);
        remaining -= n;
    }
    return result;
}

// Returns the first bytes as one window without consuming them. With segments of 3 and 5 bytes and
// a length of 4, coalesce gathers all 8 into one segment and returns 4; without it the caller gets
// just the first 3 and must check the length.
ByteSlice Buffer::readBuffer(uint32_t length, bool coalesce) {
    BUFFER_INVARIANT(*this);
    if (length == kAllBytes)
        length = readAvailable();
    TESSEL_ASSERT(length <= readAvailable(), "readBuffer", "length <= readAvailable()");
    if (readAvailable() == 0)
        return ByteSlice();
    Segment& first = m_segments.front();
    if (first.readAvailable() >= length)
        return first.readBuffer().slice(0, length);
    if (!coalesce)
        return first.readBuffer();
    uint32_t total = readAvailable();
    // If the first write window can hold all the data, it is gathered there and no array is
    // allocated. The new segment refers to the array before the list is cleared, which keeps it
    // alive.
    if (m_writeIt != m_segments.end() && m_writeIt->writeAvailable() >= total) {
        copyOut(m_writeIt->writeStart(), total);
        Segment gathered(m_writeIt->writeBuffer().slice(0, total));
        m_segments.clear();
        m_segments.push_back(gathered);
    } else {
        Segment gathered(total);
        copyOut(gathered.writeStart(), total);
        gathered.produce(total);
        m_segments.clear();
        m_segments.push_back(gathered);
    }
    // Both branches leave a single data segment, so the remaining write space is given up; the
    // data total is unchanged.
    m_writeAvailable = 0;
    m_writeIt = m_segments.end();
    BUFFER_INVARIANT(*this);
    return m_segments.front().readBuffer().slice(0, length);
}

// Returns one contiguous write window. If some space exists but the first window is too short,
// reserve decides: false returns the shorter window, true guarantees the length. With no space at
// all it allocates either way. The parameter hides the method of the same name, hence
// this->reserve.
ByteSlice Buffer::writeBuffer(uint32_t length, bool reserve) {
    if (length == 0)
        return ByteSlice();
    BUFFER_INVARIANT(*this);
    if (writeAvailable() == 0) {
        this->reserve(length);
    } else if (m_writeIt->writeAvailable() >= length) {
        return m_writeIt->writeBuffer().slice(0, length);
    } else if (!reserve) {
        return m_writeIt->writeBuffer();
    } else {
        // The short leftover goes first; otherwise the new segment could be queued behind it and
        // the first window would still be too short.
        compact();
        this->reserve(length);
    }
    TESSEL_ASSERT(m_writeIt != m_segments.end(), "writeBuffer", "m_writeIt != m_segments.end()");
    TESSEL_ASSERT(m_writeIt->writeAvailable() >= length, "writeBuffer",
                  "m_writeIt->writeAvailable() >= length");
    return m_writeIt->writeBuffer().slice(0, length);
}

// Like writeBuffer with reserve set, but gives a bare pointer and takes no reference on the array,
// so the pointer is good only until the buffer changes. A length of 0 gives null.
unsigned char* Buffer::writeSpace(uint32_t length) {
    if (length == 0)
        return nullptr;
    BUFFER_INVARIANT(*this);
    if (writeAvailable() == 0) {
        reserve(length);
    } else if (m_writeIt->writeAvailable() < length) {
        compact();
        reserve(length);
    }
    return m_writeIt->writeStart();
}

// Never gathers: null means that the first segment holds fewer than length bytes, although the
// buffer as a whole may have enough, and the caller can use copyOut instead.
const unsigned char* Buffer::contiguousData(uint32_t length) const {
    if (m_segments.empty() || m_segments.front().readAvailable() < length)
        return nullptr;
    return m_segments.front().readStart();
}

// Copies from the front and leaves the data in place; a caller that wants it gone calls consume
// with the same length, as ProtocolPacket::take does.
void Buffer::copyOut(void* destination, uint32_t length) const {
    BUFFER_INVARIANT(*this);
    TESSEL_ASSERT(length <= readAvailable(), "copyOut", "length <= readAvailable()");
    unsigned char* out = static_cast<unsigned char*>(destination);
    for (SegmentList::const_iterator it = m_segments.begin(); it != m_segments.end() && length > 0;
         ++it) {
        uint32_t n = std::min(length, it->readAvailable());
        std::memcpy(out, it->readStart(), n);
        out += n;
        length -= n;
    }
    TESSEL_ASSERT(length == 0, "copyOut", "length == 0");
}

void Buffer::copyOut(void* destination, uint32_t offset, uint32_t length) const {
    BUFFER_INVARIANT(*this);
    TESSEL_ASSERT((uint64_t)offset + length <= readAvailable(), "copyOut",
                  "offset + length <= readAvailable()");
    unsigned char* out = static_cast<unsigned char*>(destination);
    for (SegmentList::const_iterator it = m_segments.begin(); it != m_segments.end() && length > 0;
         ++it) {
        uint32_t available = it->readAvailable();
        // Segments wholly before the offset are skipped. With segments of 4 and 6 bytes, offset 5
        // and length 3, the first is passed, the offset becomes 1 and bytes 1 to 3 of the second
        // are copied.
        if (offset >= available) {
            offset -= available;
            continue;
        }
        uint32_t n = std::min(length, available - offset);
        std::memcpy(out, it->readStart() + offset, n);
        // The offset applies only to the segment where copying begins; the following ones are read
        // from their start.
        offset = 0;
        out += n;
        length -= n;
    }
    TESSEL_ASSERT(length == 0, "copyOut", "length == 0");
}

}  // namespace Tessel
