// The segmented buffer: two buffers that share arrays, driven by the input through every
// operation (copies in both directions and from themselves, reserve, consume, truncate, compact,
// coalescing reads, contiguous and vectored writes), each compared with a byte-string model
// after every step. The invariant walk runs in this build, so a broken shape stops the run.
#include <sys/uio.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "buffer.h"

namespace {

// Hands out the fuzz input byte by byte without owning it. Past the end next() gives 0, so a step
// that starts on the last byte still completes. upTo spends one byte, or none when n is 0, so its
// result never exceeds 255.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_at >= m_size; }
    uint32_t next() { return m_at < m_size ? m_data[m_at++] : 0; }
    // A number from 0 to n (inclusive).
    uint32_t upTo(uint32_t n) { return n ? next() % (n + 1) : 0; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

std::string contents(const Tessel::Buffer& buffer) {
    std::string out(buffer.readAvailable(), '\0');
    if (!out.empty())
        buffer.copyOut(&out[0], (uint32_t)out.size());
    return out;
}

// abort also works in builds where NDEBUG removes assert.
void check(bool condition) {
    if (!condition)
        std::abort();
}

// Bytes rise by 7 from the seed (seed 10 gives 10, 17, 24). As 7 is odd, no value repeats within
// 256 bytes, so shifted or swapped bytes show up in the comparison.
std::string filler(uint32_t n, uint32_t seed) {
    std::string s(n, '\0');
    for (uint32_t i = 0; i < n; ++i)
        s[i] = (char)(seed + i * 7);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    Tessel::Buffer buffers[2];
    std::string models[2];
    int steps = 0;
    while (!in.empty() && steps++ < 256) {
        uint32_t op = in.next();
        // One byte steers the step: bit 0 picks the buffer, the bits above it modulo 11 the
        // operation, and bit 7 is also the flag for cases 7 and 8. For example 146 picks buffer 0,
        // then 73 % 11 = 7, a read with the flag set.
        int which = op & 1;
        Tessel::Buffer& x = buffers[which];
        std::string& mx = models[which];
        Tessel::Buffer& y = buffers[1 - which];
        const std::string& my = models[1 - which];
        uint32_t n = in.next() % 64;
        // k stays within x's model, so consume, truncate and the copies get a length that exists.
        uint32_t k = in.upTo((uint32_t)mx.size());
        switch ((op >> 1) % 11) {
            case 0: {
                std::string s = filler(n, op);
                x.copyIn(s.data(), n);
                mx += s;
                break;
            }
            case 1: {
                uint32_t m = in.upTo((uint32_t)my.size());
                x.copyIn(y, m);
                mx += my.substr(0, m);
                break;
            }
            case 2: {
                // Source and target are the same buffer: "abcd" with k = 2 must become "abcdab".
                std::string own = mx.substr(0, k);
                x.copyIn(x, k);
                mx += own;
                break;
            }
            case 3:
                // Neither reserve nor compact touches the model: the contents must stay as they
                // were.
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
                Tessel::ByteSlice slice = x.readBuffer(k, op & 0x80);
                // A slice shorter than k is accepted, but what it holds must be the front of the
                // data.
                check(slice.length() <= k);
                check(slice.length() == 0 ||
                      std::memcmp(slice.start(), mx.data(), slice.length()) == 0);
                break;
            }
            case 8: {
                Tessel::ByteSlice space = x.writeBuffer(n, op & 0x80);
                std::string s = filler(in.upTo(space.length()), op);
                if (!s.empty())
                    std::memcpy(space.start(), s.data(), s.size());
                // Bytes written into the space join the contents only through produce, which gets
                // the count really written.
                x.produce((uint32_t)s.size());
                mx += s;
                break;
            }
            case 9: {
                std::vector<iovec> space = x.writeBuffers(n);
                std::string s = filler(in.upTo(n), op);
                size_t at = 0;
                for (const iovec& e : space) {
                    // Spreads s over the spaces: 10 bytes into spaces of 6 and 8 go as 6 and 4,
                    // and later spaces get 0. This relies on the spaces holding at least n bytes
                    // together.
                    size_t m = std::min(e.iov_len, s.size() - at);
                    std::memcpy(e.iov_base, s.data() + at, m);
                    at += m;
                }
                x.produce((uint32_t)s.size());
                mx += s;
                break;
            }
            case 10: {
                // Bounded so that k + length never passes the end.
                uint32_t length = in.upTo((uint32_t)mx.size() - k);
                std::string out(length, '\0');
                if (length)
                    x.copyOut(&out[0], k, length);
                check(out == mx.substr(k, length));
                break;
            }
        }
        // Both buffers are checked although only x was changed, because they may share arrays and
        // a write through one must not show in the other.
        for (int i = 0; i < 2; ++i) {
            check(contents(buffers[i]) == models[i]);
            size_t total = 0;
            for (const iovec& e : buffers[i].readBuffers())
                total += e.iov_len;
            check(total == models[i].size());
            buffers[i].invariant();
        }
    }
    return 0;
}
