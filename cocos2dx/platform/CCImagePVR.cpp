// PVR v2 and v3 files with uncompressed pixels, expanded to 8-bit RGB or RGBA.
#include <cstring>

#include "CCCommon.h"
#include "CCImageCodecs.h"

NS_CC_BEGIN

using namespace image_codecs;

namespace {

enum PixelLayout {
    kLayoutNone,
    kRGBA8888,
    kBGRA8888,
    kRGBA4444,
    kRGBA5551,
    kRGB565,
    kRGB888,
    kA8,
    kL8,
    kLA88
};

// Size of a pixel in the file, not of the expanded one; 0 marks a layout that cannot be read.
int layoutBytesPerPixel(PixelLayout l) {
    switch (l) {
        case kRGBA8888:
        case kBGRA8888:
            return 4;
        case kRGB888:
            return 3;
        case kRGBA4444:
        case kRGBA5551:
        case kRGB565:
        case kLA88:
            return 2;
        case kA8:
        case kL8:
            return 1;
        default:
            return 0;
    }
}

// Lists the layouts without alpha, so kLayoutNone counts as having it; callers must reject that
// value first.
bool layoutHasAlpha(PixelLayout l) {
    return l != kRGB565 && l != kRGB888 && l != kL8;
}

// Takes the low byte of the v2 flags word. Codes not listed, compressed formats among them, give
// kLayoutNone.
PixelLayout pvr2Layout(uint32_t format) {
    switch (format) {
        case 0x10:
            return kRGBA4444;
        case 0x11:
            return kRGBA5551;
        case 0x12:
            return kRGBA8888;
        case 0x13:
            return kRGB565;
        case 0x15:
            return kRGB888;
        case 0x16:
            return kL8;
        case 0x17:
            return kLA88;
        case 0x1A:
            return kBGRA8888;
        case 0x1B:
            return kA8;
        default:
            return kLayoutNone;
    }
}

// The low four bytes spell the channel names and the high four give their bit counts, lowest byte
// first. 0x0005060500626772 thus reads as r, g, b with 5, 6 and 5 bits.
PixelLayout pvr3Layout(uint64_t format) {
    switch (format) {
        case 0x0808080861626772ULL:
            return kRGBA8888;
        case 0x0808080861726762ULL:
            return kBGRA8888;
        case 0x0404040461626772ULL:
            return kRGBA4444;
        case 0x0105050561626772ULL:
            return kRGBA5551;
        case 0x0005060500626772ULL:
            return kRGB565;
        case 0x0008080800626772ULL:
            return kRGB888;
        case 0x0000000800000061ULL:
            return kA8;
        case 0x000000080000006cULL:
            return kL8;
        case 0x000008080000616cULL:
            return kLA88;
        default:
            return kLayoutNone;
    }
}

// Expands one pixel of a PVR layout into 8-bit RGB or RGBA.
// Reads only the pixel's own bytes: a one-byte pixel may be the last byte of the file.
void expandPixel(PixelLayout l, const unsigned char* in, unsigned char* out) {
    // Two-byte pixels are little-endian: bytes 0x0F 0xF8 make v = 0xF80F.
    uint16_t v = layoutBytesPerPixel(l) == 2 ? (uint16_t)(in[0] | (in[1] << 8)) : 0;
    switch (l) {
        case kRGBA8888:
            memcpy(out, in, 4);
            break;
        case kBGRA8888:
            out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = in[3];
            break;
        case kRGB888:
            memcpy(out, in, 3);
            break;
        case kRGBA4444:
            // Multiplying by 17 spreads 0..15 exactly over 0..255. For v = 0xF80F the result is
            // 255, 136, 0, 255.
            out[0] = (unsigned char)(((v >> 12) & 0xF) * 17);
            out[1] = (unsigned char)(((v >> 8) & 0xF) * 17);
            out[2] = (unsigned char)(((v >> 4) & 0xF) * 17);
            out[3] = (unsigned char)((v & 0xF) * 17);
            break;
        case kRGBA5551:
            // Scales 0..31 to 0..255, where adding 15, half the divisor, rounds to nearest: 16
            // gives (16 * 255 + 15) / 31 = 132, and 31 gives 255.
            out[0] = (unsigned char)((((v >> 11) & 0x1F) * 255 + 15) / 31);
            out[1] = (unsigned char)((((v >> 6) & 0x1F) * 255 + 15) / 31);
            out[2] = (unsigned char)((((v >> 1) & 0x1F) * 255 + 15) / 31);
            out[3] = (v & 1) ? 255 : 0;
            break;
        case kRGB565:
            out[0] = (unsigned char)((((v >> 11) & 0x1F) * 255 + 15) / 31);
            // Green has six bits here, so it is scaled by 63: 32 gives (32 * 255 + 31) / 63 = 130.
            out[1] = (unsigned char)((((v >> 5) & 0x3F) * 255 + 31) / 63);
            out[2] = (unsigned char)(((v & 0x1F) * 255 + 15) / 31);
            break;
        case kA8:
            // An alpha-only pixel becomes white with that alpha.
            out[0] = out[1] = out[2] = 255, out[3] = in[0];
            break;
        case kL8:
            out[0] = out[1] = out[2] = in[0];
            break;
        case kLA88:
            out[0] = out[1] = out[2] = in[0], out[3] = in[1];
            break;
        default:
            break;
    }
}

}  // namespace

// PVR v2 and v3 with uncompressed pixels: the first (largest) mipmap level becomes the image.
bool CCImage::initWithPvrData(const unsigned char* d, unsigned long len) {
    // Both versions have a 52-byte fixed header, so this one length check covers every header read
    // below.
    const unsigned long kHeader = 52;
    if (len < kHeader)
        return false;
    uint32_t width, height;
    PixelLayout layout;
    unsigned long offset;
    bool premultiplied;
    if (le32(d) == kPvr3Magic) {
        uint32_t flags = le32(d + 4);
        layout = pvr3Layout(le64(d + 8));
        height = le32(d + 24);
        width = le32(d + 28);
        uint32_t depth = le32(d + 32);
        uint32_t metadata = le32(d + 48);
        // Volume textures are refused. Metadata sits between header and pixels; bounding it by the
        // bytes after the header keeps offset within len, so the later len - offset cannot wrap.
        if (depth > 1 || metadata > len - kHeader) {
            CCLog("cocos2d: PVR header out of range");
            return false;
        }
        offset = kHeader + metadata;
        premultiplied = (flags & 0x02) != 0;
    } else {
        uint32_t headerLength = le32(d);
        height = le32(d + 4);
        width = le32(d + 8);
        uint32_t flags = le32(d + 16);
        uint32_t dataLength = le32(d + 20);
        // Anything without the v3 magic is taken for v2 and must prove it by its header length and
        // tag. The stated data length may be smaller than the file but not larger.
        if (headerLength != kHeader || memcmp(d + 44, "PVR!", 4) != 0 ||
            dataLength > len - kHeader) {
            CCLog("cocos2d: PVR header out of range");
            return false;
        }
        layout = pvr2Layout(flags & 0xFF);
        offset = kHeader;
        // Flag bit 0x8000 of a v2 header says the pixels carry alpha, not how: v2 files have
        // no premultiplied flag, so their alpha is straight unless the texture is told so.
        premultiplied = false;
    }
    if (layout == kLayoutNone) {
        CCLog("cocos2d: unsupported PVR pixel format");
        return false;
    }
    // Has to come before the multiplications below, which rely on both sides being at most 8192.
    if (!validSize(width, height)) {
        CCLog("cocos2d: PVR size out of range (%u x %u)", width, height);
        return false;
    }
    int bpp = layoutBytesPerPixel(layout);
    // Counts the first level only, so smaller mipmap levels may follow unread. A 100 x 50 kRGB565
    // image needs 10,000 bytes here and expands to 15,000.
    unsigned long need = (unsigned long)width * height * bpp;
    if (need > len - offset) {
        CCLog("cocos2d: PVR data is shorter than its header says");
        return false;
    }
    bool alpha = layoutHasAlpha(layout);
    int outChannels = alpha ? 4 : 3;
    unsigned char* pixels = new unsigned char[(size_t)width * height * outChannels];
    const unsigned char* in = d + offset;
    unsigned char* out = pixels;
    // Input and output advance by different strides, such as 2 bytes read and 4 written for kLA88.
    for (unsigned long i = 0, n = (unsigned long)width * height; i < n;
         ++i, in += bpp, out += outChannels)
        expandPixel(layout, in, out);
    adopt(pixels, (int)width, (int)height, alpha, premultiplied);
    // Must follow adopt(), whose call to clear() resets this flag.
    m_bPvr = true;
    return true;
}

NS_CC_END
