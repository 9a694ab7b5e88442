// What the image decoders and encoders of CCImage share: byte readers, size checks, the
// premultiplication of decoded alpha, and the row source the encoders read. Private to the
// CCImage*.cpp files.
#ifndef __CC_IMAGE_CODECS_H__
#define __CC_IMAGE_CODECS_H__

#include <cstdint>
#include <cstdio>
#include <functional>

#include "CCImage.h"

NS_CC_BEGIN

namespace image_codecs {

inline bool validSize(unsigned long w, unsigned long h) {
    return w > 0 && h > 0 && w <= (unsigned long)CCImage::kMaxImageSide &&
           h <= (unsigned long)CCImage::kMaxImageSide;
}

inline void premultiply(unsigned char* rgba, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, rgba += 4) {
        unsigned a = rgba[3];
        rgba[0] = (unsigned char)((rgba[0] * a + 127) / 255);
        rgba[1] = (unsigned char)((rgba[1] * a + 127) / 255);
        rgba[2] = (unsigned char)((rgba[2] * a + 127) / 255);
    }
}

inline uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24);
}
inline uint64_t le64(const unsigned char* p) {
    return le32(p) | ((uint64_t)le32(p + 4) << 32);
}
inline uint32_t be32(const unsigned char* p) {
    return ((uint32_t)p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
inline uint16_t be16(const unsigned char* p) {
    return (uint16_t)((p[0] << 8) | p[1]);
}

// Magic numbers the format detection and the decoders agree on.
const uint32_t kPvr3Magic = 0x03525650;

// One row of output pixels (RGB or RGBA) for row y, top first.
using RowSource = std::function<const unsigned char*(int y)>;

// The encoders keep setjmp apart from everything the caller computes, so that nothing the
// error path reads can be clobbered.
bool writeJpeg(FILE* f, int w, int h, const RowSource& row);
bool writePng(FILE* f, int w, int h, int channels, const RowSource& row);
bool isPngSignature(const unsigned char* d, unsigned long len);

}  // namespace image_codecs

NS_CC_END

#endif
