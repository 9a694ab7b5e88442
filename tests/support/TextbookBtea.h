// The published Corrected Block TEA, as printed (on host words): the reference the cipher's
// tests check against and the textbook baseline its benchmark measures. n > 1 encodes n
// words, n < -1 decodes -n words. Header-only, so it compiles with the includer's flags.
#ifndef BRIGHTMOOR_TESTS_TEXTBOOK_BTEA_H
#define BRIGHTMOOR_TESTS_TEXTBOOK_BTEA_H

#include <cstdint>

namespace textbook {

inline void btea(uint32_t* v, int n, const uint32_t key[4]) {
#define MX (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z)))
    const uint32_t DELTA = 0x9e3779b9;
    uint32_t y, z, sum;
    unsigned p, rounds, e;
    if (n > 1) {
        rounds = 6 + 52 / n;
        sum = 0;
        z = v[n - 1];
        do {
            sum += DELTA;
            e = (sum >> 2) & 3;
            for (p = 0; p < unsigned(n - 1); p++) {
                y = v[p + 1];
                z = v[p] += MX;
            }
            y = v[0];
            z = v[n - 1] += MX;
        } while (--rounds);
    } else if (n < -1) {
        n = -n;
        rounds = 6 + 52 / n;
        sum = rounds * DELTA;
        y = v[0];
        do {
            e = (sum >> 2) & 3;
            for (p = n - 1; p > 0; p--) {
                z = v[p - 1];
                y = v[p] -= MX;
            }
            z = v[n - 1];
            y = v[0] -= MX;
            sum -= DELTA;
        } while (--rounds);
    }
#undef MX
}

}  // namespace textbook

#endif
