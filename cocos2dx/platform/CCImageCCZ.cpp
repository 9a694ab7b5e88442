// CCZ: a PVR file deflated by zlib behind a 16-byte header.
#include <zlib.h>

#include <cstring>
#include <memory>

#include "CCCommon.h"
#include "CCImageCodecs.h"

NS_CC_BEGIN

using namespace image_codecs;

// CCZ: "CCZ!", compression type and version (big-endian 16-bit), a reserved word and the
// big-endian length of the zlib-compressed payload once inflated.
bool CCImage::initWithCczData(const unsigned char* d, unsigned long len) {
    const unsigned long kHeader = 16;
    if (len <= kHeader)
        return false;
    uint16_t compression = be16(d + 4);
    uint16_t version = be16(d + 6);
    uint32_t expected = be32(d + 12);
    if (compression != 0 || version > 2) {
        CCLog("cocos2d: unsupported CCZ compression %u version %u", compression, version);
        return false;
    }
    // zlib cannot inflate more than about 1032 bytes per input byte: a larger stated length is
    // a lie, refused before anything is allocated for it.
    const unsigned long kMaxInflateRatio = 1032;
    if (expected == 0 || expected > kMaxImageBytes || expected / kMaxInflateRatio > len - kHeader) {
        CCLog("cocos2d: CCZ length out of range");
        return false;
    }
    std::unique_ptr<unsigned char[]> out(new unsigned char[expected]);
    uLongf outLen = expected;
    int rc = uncompress(out.get(), &outLen, d + kHeader, len - kHeader);
    if (rc != Z_OK || outLen != expected) {
        CCLog("cocos2d: CCZ payload does not inflate to its stated length");
        return false;
    }
    if (memcmp(out.get(), "CCZ!", 4) == 0)
        return false;  // no nesting
    return detectFormat(out.get(), outLen) == kFmtPvr && initWithPvrData(out.get(), outLen);
}

NS_CC_END
