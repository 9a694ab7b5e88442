// The segmented buffer: growth policy, placement of reserved space, merging of adjacent windows,
// the vectored views, coalescing, truncation and the precondition reports.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "buffer.h"

using Tessel::Buffer;
using Tessel::ByteSlice;

namespace {

std::string contents(const Buffer& buffer) {
    std::string out(buffer.readAvailable(), '\0');
    buffer.copyOut(&out[0], buffer.readAvailable());
    return out;
}

size_t total(const std::vector<iovec>& entries) {
    size_t sum = 0;
    for (const iovec& e : entries)
        sum += e.iov_len;
    return sum;
}

}  // namespace

TEST(Buffer, EachCopyInFromMemoryAddsOneExactSegment) {
    Buffer buffer;
    const char bytes[] = "abcdefghijklmnopqrs";
    size_t offset = 0;
    for (uint32_t n : {1u, 2u, 4u, 4u, 8u}) {
        buffer.copyIn(bytes + offset, n);
        offset += n;
    }
    EXPECT_EQ(buffer.segmentCount(), 5u);
    std::vector<iovec> entries = buffer.readBuffers();
    EXPECT_EQ(entries.size(), 5u);
    EXPECT_EQ(total(entries), 19u);
    EXPECT_EQ(contents(buffer), std::string(bytes, 19));
    EXPECT_EQ(buffer.writeAvailable(), 0u);
}

TEST(Buffer, ReserveOnEmptyBufferPutsDoubleSizedSegmentInFront) {
    Buffer buffer;
    buffer.reserve(10);
    EXPECT_EQ(buffer.writeAvailable(), 20u);
    EXPECT_EQ(buffer.segmentCount(), 1u);
    // The write iterator designates it: writing fills it, no new segment appears.
    buffer.copyIn("0123456789", 10);
    EXPECT_EQ(buffer.segmentCount(), 1u);
    EXPECT_EQ(buffer.writeAvailable(), 10u);
    // Reserving less than what is there changes nothing.
    buffer.reserve(5);
    EXPECT_EQ(buffer.writeAvailable(), 10u);
    EXPECT_EQ(buffer.segmentCount(), 1u);
}

TEST(Buffer, ReserveWithDataAppendsAndKeepsWriteIterator) {
    Buffer buffer;
    buffer.reserve(3);  // 6 bytes of write space
    buffer.copyIn("ab", 2);
    ASSERT_EQ(buffer.writeAvailable(), 4u);
    buffer.reserve(10);  // 2 * 10 - 4 = 16 more
    EXPECT_EQ(buffer.writeAvailable(), 20u);
    EXPECT_EQ(buffer.segmentCount(), 2u);
    // The next bytes still go into the first segment's space, then into the new one.
    buffer.copyIn("cdefgh", 6);
    EXPECT_EQ(contents(buffer), "abcdefgh");
    EXPECT_EQ(buffer.writeAvailable(), 14u);
    EXPECT_EQ(buffer.segmentCount(), 2u);
}

TEST(Buffer, CopyInFromBufferSharesAndMergesAdjacentWindows) {
    Buffer source;
    source.copyIn("0123456789", 10);
    Buffer target;
    target.copyIn(source, 4);  // a window on the first 4 bytes of the source's array
    ASSERT_EQ(target.segmentCount(), 1u);
    source.consume(4);
    // The source's data now starts where the target's data ends, in the same array.
    target.copyIn(source, 3);
    EXPECT_EQ(target.segmentCount(), 1u);
    EXPECT_EQ(contents(target), "0123456");
    // Shared, not copied: the array has the two buffers as owners.
    ByteSlice slice = source.readBuffer();
    EXPECT_GE(slice.m_array.useCount(), 3);
    // A copy of a buffer is independent in what it has consumed.
    Buffer copy(target);
    copy.consume(2);
    EXPECT_EQ(contents(target), "0123456");
    EXPECT_EQ(contents(copy), "23456");
}

TEST(Buffer, CopyInFromBufferSplitsMixedWriteSegment) {
    Buffer target;
    target.reserve(8);  // 16 bytes
    target.copyIn("ab", 2);
    Buffer other;
    other.copyIn("XYZ", 3);
    target.copyIn(other);
    // Data stays ahead of the write space: "ab", then "XYZ", then the remaining space.
    EXPECT_EQ(contents(target), "abXYZ");
    EXPECT_EQ(target.writeAvailable(), 14u);
    target.copyIn("!", 1);
    EXPECT_EQ(contents(target), "abXYZ!");
}

TEST(Buffer, ConsumingAllDataKeepsSegmentWithWriteSpace) {
    Buffer buffer;
    buffer.reserve(4);
    buffer.copyIn("abc", 3);
    buffer.consume(3);
    EXPECT_EQ(buffer.readAvailable(), 0u);
    EXPECT_EQ(buffer.writeAvailable(), 5u);
    EXPECT_EQ(buffer.segmentCount(), 1u);
    // Segments without write space disappear once consumed.
    Buffer plain;
    plain.copyIn("ab", 2);
    plain.copyIn("cd", 2);
    plain.consume(3);
    EXPECT_EQ(plain.segmentCount(), 1u);
    EXPECT_EQ(contents(plain), "d");
}

TEST(Buffer, ReadBuffersOfZero) {
    Buffer empty;
    EXPECT_TRUE(empty.readBuffers(0).empty());
    Buffer buffer;
    buffer.copyIn("ab", 2);
    buffer.copyIn("cd", 2);
    std::vector<iovec> entries = buffer.readBuffers(0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].iov_len, 0u);
    // A partial request ends with the segment that completes it.
    entries = buffer.readBuffers(3);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].iov_len, 1u);
}

TEST(Buffer, ReadBufferWithAndWithoutCoalescing) {
    Buffer buffer;
    buffer.copyIn("abc", 3);
    buffer.copyIn("defg", 4);
    ByteSlice partial = buffer.readBuffer(5, false);
    EXPECT_EQ(partial.length(), 3u);  // only the first segment's data
    EXPECT_EQ(buffer.segmentCount(), 2u);
    buffer.reserve(2);  // some write space that coalescing must drop
    ByteSlice whole = buffer.readBuffer(5, true);
    EXPECT_EQ(whole.length(), 5u);
    EXPECT_EQ(std::string(static_cast<const char*>(whole.start()), 5), "abcde");
    EXPECT_EQ(buffer.segmentCount(), 1u);
    EXPECT_EQ(buffer.writeAvailable(), 0u);
    EXPECT_EQ(buffer.readAvailable(), 7u);
    EXPECT_EQ(contents(buffer), "abcdefg");
}

TEST(Buffer, CoalescingUsesWriteSpaceThatIsLargeEnough) {
    Buffer buffer;
    buffer.copyIn("ab", 2);
    buffer.copyIn("cd", 2);
    buffer.reserve(8);  // 16 bytes at the end, enough for the 4 data bytes
    ByteSlice whole = buffer.readBuffer(Tessel::kAllBytes, true);
    EXPECT_EQ(std::string(static_cast<const char*>(whole.start()), 4), "abcd");
    EXPECT_EQ(buffer.segmentCount(), 1u);
    EXPECT_EQ(buffer.writeAvailable(), 0u);
}

TEST(Buffer, TruncateKeepsPrefixAndWriteOnlySegment) {
    Buffer buffer;
    buffer.copyIn("abc", 3);
    buffer.copyIn("def", 3);
    buffer.reserve(4);
    buffer.copyIn("gh", 2);  // a mixed write segment
    uint32_t space = buffer.writeAvailable();
    buffer.truncate(4);
    EXPECT_EQ(contents(buffer), "abcd");
    EXPECT_EQ(buffer.writeAvailable(), space);
    buffer.truncate(0);
    EXPECT_EQ(buffer.readAvailable(), 0u);
    EXPECT_EQ(buffer.segmentCount(), 1u);  // the write-only segment
    EXPECT_EQ(buffer.writeAvailable(), space);
    buffer.copyIn("z", 1);
    EXPECT_EQ(contents(buffer), "z");
}

// A mixed segment split by a copy from another buffer, whose copied bytes are then truncated
// away: the kept data and the write space are one window again, and writing more must not
// leave two data neighbours that the invariant forbids (it stopped the process here).
TEST(Buffer, TruncateBackToASplitMixedSegmentThenWriteMore) {
    Buffer buffer;
    buffer.reserve(10);
    buffer.copyIn("x", 1);  // mixed: 1 byte of data, 19 of write space
    Buffer other;
    other.copyIn("yy", 2);
    buffer.copyIn(other);  // split: [x][yy][write space]
    buffer.truncate(1);
    EXPECT_EQ(contents(buffer), "x");
    EXPECT_EQ(buffer.writeAvailable(), 19u);
    buffer.copyIn("z", 1);
    buffer.produce(0);
    ByteSlice space = buffer.writeBuffer(3, false);
    std::memcpy(space.start(), "123", 3);
    buffer.produce(3);
    EXPECT_EQ(contents(buffer), "xz123");
    EXPECT_EQ(buffer.writeAvailable(), 15u);
    EXPECT_EQ(buffer.segmentCount(), 1u);
    buffer.invariant();
}

// Copying a buffer's own data (or data of a buffer that shares its array) behind a mixed
// segment puts that data right before the write space it came in front of.
TEST(Buffer, CopyOfOwnMixedDataThenWriteMore) {
    Buffer buffer;
    buffer.reserve(8);
    buffer.copyIn("ab", 2);  // mixed: 2 bytes of data, 14 of write space
    buffer.copyIn(buffer);
    EXPECT_EQ(contents(buffer), "abab");
    buffer.copyIn("c", 1);
    EXPECT_EQ(contents(buffer), "ababc");
    Buffer sharer(buffer);
    buffer.copyIn(sharer, 5);
    buffer.copyIn("d", 1);
    EXPECT_EQ(contents(buffer), "ababcababcd");
    buffer.invariant();
}

// Two buffers that share arrays, driven through long random runs of every operation and
// compared with a plain byte string after each step; the invariant is checked throughout (it
// stops the process when broken). This is how the two join faults above were found.
TEST(Buffer, RandomOperationsMatchAByteStringModel) {
    std::mt19937 random(20261222);
    auto below = [&](uint32_t n) { return n ? (uint32_t)(random() % n) : 0u; };
    auto bytes = [&](uint32_t n) {
        std::string s;
        for (uint32_t i = 0; i < n; ++i)
            s += (char)random();
        return s;
    };
    for (int round = 0; round < 400; ++round) {
        Buffer buffers[2];
        std::string models[2];
        for (int step = 0; step < 60; ++step) {
            int which = (int)(random() & 1);
            Buffer& x = buffers[which];
            std::string& mx = models[which];
            Buffer& y = buffers[1 - which];
            const std::string& my = models[1 - which];
            uint32_t n = below(40);
            uint32_t k = below((uint32_t)mx.size() + 1);
            SCOPED_TRACE(::testing::Message() << "round " << round << " step " << step);
            switch (random() % 12) {
                case 0: {
                    std::string s = bytes(n);
                    x.copyIn(s.data(), n);
                    mx += s;
                    break;
                }
                case 1: {
                    uint32_t m = below((uint32_t)my.size() + 1);
                    x.copyIn(y, m);
                    mx += my.substr(0, m);
                    break;
                }
                case 2: {
                    std::string own = mx.substr(0, k);
                    x.copyIn(x, k);
                    mx += own;
                    break;
                }
                case 3:
                    x.reserve(n);
                    break;
                case 4:
                    x.consume(k);
                    mx.erase(0, k);
                    break;
                case 5:
                    x.truncate(k);
                    mx.resize(k);
                    break;
                case 6:
                    x.compact();
                    break;
                case 7: {
                    ByteSlice slice = x.readBuffer(k, random() & 1);
                    ASSERT_LE(slice.length(), k);
                    EXPECT_EQ(std::string((const char*)slice.start(), slice.length()),
                              mx.substr(0, slice.length()));
                    break;
                }
                case 8:
                case 9: {
                    ByteSlice space = x.writeBuffer(n, random() & 1);
                    std::string s = bytes(below(space.length() + 1));
                    if (!s.empty())
                        std::memcpy(space.start(), s.data(), s.size());
                    x.produce((uint32_t)s.size());
                    mx += s;
                    break;
                }
                case 10: {
                    std::vector<iovec> space = x.writeBuffers(n);
                    std::string s = bytes(below(n + 1));
                    size_t at = 0;
                    for (const iovec& e : space) {
                        size_t m = std::min(e.iov_len, s.size() - at);
                        std::memcpy(e.iov_base, s.data() + at, m);
                        at += m;
                    }
                    x.produce((uint32_t)s.size());
                    mx += s;
                    break;
                }
                case 11: {
                    uint32_t length = below((uint32_t)mx.size() - k + 1);
                    std::string out(length, '\0');
                    x.copyOut(&out[0], k, length);
                    EXPECT_EQ(out, mx.substr(k, length));
                    break;
                }
            }
            for (int i = 0; i < 2; ++i) {
                ASSERT_EQ(buffers[i].readAvailable(), models[i].size());
                ASSERT_EQ(contents(buffers[i]), models[i]);
                ASSERT_EQ(total(buffers[i].readBuffers()), models[i].size());
                buffers[i].invariant();
            }
        }
    }
}

TEST(Buffer, CopyOutAtOffsetAcrossSegments) {
    Buffer buffer;
    buffer.copyIn("abc", 3);
    buffer.copyIn("def", 3);
    buffer.copyIn("ghi", 3);
    char out[5] = {};
    buffer.copyOut(out, 2, 5);
    EXPECT_EQ(std::string(out, 5), "cdefg");
    EXPECT_EQ(buffer.readAvailable(), 9u);
}

TEST(Buffer, WriteBuffersAndProduce) {
    Buffer buffer;
    EXPECT_TRUE(buffer.writeBuffers(0).empty());
    std::vector<iovec> space = buffer.writeBuffers(6);
    ASSERT_EQ(total(space), 6u);
    std::memcpy(space[0].iov_base, "vector", 6);
    buffer.produce(6);
    EXPECT_EQ(contents(buffer), "vector");
    EXPECT_EQ(buffer.writeAvailable(), 6u);
}

TEST(Buffer, WriteBufferCases) {
    Buffer buffer;
    EXPECT_EQ(buffer.writeBuffer(0, true).length(), 0u);
    EXPECT_EQ(buffer.writeBuffer(0, false).length(), 0u);
    EXPECT_EQ(buffer.segmentCount(), 0u);
    ByteSlice first = buffer.writeBuffer(4, false);  // no space: reserves
    EXPECT_EQ(first.length(), 4u);
    EXPECT_EQ(buffer.writeAvailable(), 8u);
    buffer.produce(6);
    ByteSlice shortSpace = buffer.writeBuffer(5, false);
    EXPECT_EQ(shortSpace.length(), 2u);  // shorter than asked
    ByteSlice reserved = buffer.writeBuffer(5, true);
    EXPECT_EQ(reserved.length(), 5u);
    EXPECT_EQ(buffer.readAvailable(), 6u);
}

TEST(Buffer, CompactDropsWriteSpaceKeepsData) {
    Buffer buffer;
    buffer.reserve(4);
    buffer.copyIn("abc", 3);
    buffer.compact();
    EXPECT_EQ(buffer.writeAvailable(), 0u);
    EXPECT_EQ(contents(buffer), "abc");
    buffer.copyIn("d", 1);
    EXPECT_EQ(contents(buffer), "abcd");
}

// Broken preconditions are programming errors: the report names the operation, the file and
// the expression.
TEST(BufferDeathTest, PreconditionReports) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        void (*run)();
        const char* report;
    };
    const Case cases[] = {
        {"consume",
         [] {
             Buffer b;
             b.copyIn("ab", 2);
             b.consume(3);
         },
         "Classes/Tessel/buffer:[0-9]+: consume: Assertion `length <= readAvailable\\(\\)' failed"},
        {"produce",
         [] {
             Buffer b;
             b.reserve(2);
             b.produce(5);
         },
         "Classes/Tessel/buffer:[0-9]+: produce: Assertion `length <= writeAvailable\\(\\)' "
         "failed"},
        {"truncate",
         [] {
             Buffer b;
             b.truncate(1);
         },
         "truncate: Assertion `length <= readAvailable\\(\\)' failed"},
        {"copyIn",
         [] {
             Buffer a;
             a.copyIn("x", 1);
             Buffer b;
             b.copyIn(a, 2);
         },
         "copyIn: Assertion `buffer.readAvailable\\(\\) >= length' failed"},
        {"copyOut",
         [] {
             Buffer b;
             char c[4];
             b.copyOut(c, 4);
         },
         "copyOut: Assertion `length <= readAvailable\\(\\)' failed"},
        {"readBuffers",
         [] {
             Buffer b;
             b.readBuffers(1);
         },
         "readBuffers: Assertion `length <= readAvailable\\(\\)' failed"},
        {"readBuffer",
         [] {
             Buffer b;
             b.copyIn("a", 1);
             b.readBuffer(2, true);
         },
         "readBuffer: Assertion `length <= readAvailable\\(\\)' failed"},
        {"slice",
         [] {
             ByteSlice s(4);
             s.slice(5);
         },
         "slice: Assertion `start <= this->length\\(\\)' failed"},
        {"slice length",
         [] {
             ByteSlice s(4);
             s.slice(1, 4);
         },
         "slice: Assertion `length \\+ start <= this->length\\(\\)' failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(c.run(), c.report);
    }
}
