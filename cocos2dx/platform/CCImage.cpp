#include "CCImage.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "CCCommon.h"
#include "CCFileUtils.h"
#include "ResourceDecryptor.h"

NS_CC_BEGIN

namespace {

bool validSize(unsigned long w, unsigned long h) {
    return w > 0 && h > 0 && w <= (unsigned long)CCImage::kMaxImageSide &&
           h <= (unsigned long)CCImage::kMaxImageSide;
}

void premultiply(unsigned char* rgba, size_t pixels) {
    for (size_t i = 0; i < pixels; ++i, rgba += 4) {
        unsigned a = rgba[3];
        rgba[0] = (unsigned char)((rgba[0] * a + 127) / 255);
        rgba[1] = (unsigned char)((rgba[1] * a + 127) / 255);
        rgba[2] = (unsigned char)((rgba[2] * a + 127) / 255);
    }
}

uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24);
}
uint64_t le64(const unsigned char* p) {
    return le32(p) | ((uint64_t)le32(p + 4) << 32);
}
uint32_t be32(const unsigned char* p) {
    return ((uint32_t)p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
uint16_t be16(const unsigned char* p) {
    return (uint16_t)((p[0] << 8) | p[1]);
}

// ---- PNG -------------------------------------------------------------------------------------

struct PngSource {
    const unsigned char* data;
    unsigned long size;
    unsigned long offset;
};

void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > src->size - src->offset)
        png_error(png, "truncated PNG");
    memcpy(out, src->data + src->offset, length);
    src->offset += length;
}

void pngError(png_structp png, png_const_charp message) {
    CCLog("cocos2d: PNG error: %s", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// ---- JPEG ------------------------------------------------------------------------------------

struct JpegError {
    jpeg_error_mgr base;
    jmp_buf jump;
};

void jpegErrorExit(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    CCLog("cocos2d: JPEG error: %s", message);
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void jpegSilence(j_common_ptr, int) {}

// ---- PVR -------------------------------------------------------------------------------------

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

bool layoutHasAlpha(PixelLayout l) {
    return l != kRGB565 && l != kRGB888 && l != kL8;
}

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
            out[0] = (unsigned char)(((v >> 12) & 0xF) * 17);
            out[1] = (unsigned char)(((v >> 8) & 0xF) * 17);
            out[2] = (unsigned char)(((v >> 4) & 0xF) * 17);
            out[3] = (unsigned char)((v & 0xF) * 17);
            break;
        case kRGBA5551:
            out[0] = (unsigned char)((((v >> 11) & 0x1F) * 255 + 15) / 31);
            out[1] = (unsigned char)((((v >> 6) & 0x1F) * 255 + 15) / 31);
            out[2] = (unsigned char)((((v >> 1) & 0x1F) * 255 + 15) / 31);
            out[3] = (v & 1) ? 255 : 0;
            break;
        case kRGB565:
            out[0] = (unsigned char)((((v >> 11) & 0x1F) * 255 + 15) / 31);
            out[1] = (unsigned char)((((v >> 5) & 0x3F) * 255 + 31) / 63);
            out[2] = (unsigned char)(((v & 0x1F) * 255 + 15) / 31);
            break;
        case kA8:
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

CCImage::CCImage()
    : m_pData(nullptr),
      m_nWidth(0),
      m_nHeight(0),
      m_nBitsPerComponent(0),
      m_bHasAlpha(false),
      m_bPreMulti(false),
      m_bPvr(false) {}

CCImage::~CCImage() {
    clear();
}

void CCImage::clear() {
    delete[] m_pData;
    m_pData = nullptr;
    m_nWidth = m_nHeight = 0;
    m_nBitsPerComponent = 0;
    m_bHasAlpha = m_bPreMulti = m_bPvr = false;
}

void CCImage::adopt(unsigned char* pixels, int width, int height, bool hasAlpha,
                    bool premultiplied) {
    clear();
    m_pData = pixels;
    m_nWidth = (unsigned short)width;
    m_nHeight = (unsigned short)height;
    m_nBitsPerComponent = 8;
    m_bHasAlpha = hasAlpha;
    m_bPreMulti = premultiplied;
}

CCImage::EImageFormat CCImage::detectFormat(const unsigned char* d, unsigned long len) {
    if (!d)
        return kFmtUnKnown;
    if (len >= 8 && png_sig_cmp(const_cast<png_bytep>(d), 0, 8) == 0)
        return kFmtPng;
    if (len >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF)
        return kFmtJpg;
    if (len >= 4 && memcmp(d, "CCZ!", 4) == 0)
        return kFmtPvr;
    if (len >= 4 && le32(d) == 0x03525650)
        return kFmtPvr;
    if (len >= 52 && memcmp(d + 44, "PVR!", 4) == 0)
        return kFmtPvr;
    return kFmtUnKnown;
}

bool CCImage::initWithImageFile(const char* strPath, EImageFormat imageType) {
    if (!strPath)
        return false;
    std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(strPath);
    return initWithImageFileThreadSafe(fullPath.c_str(), imageType);
}

bool CCImage::initWithImageFileThreadSafe(const char* fullpath, EImageFormat imageType) {
    (void)imageType;
    if (!fullpath)
        return false;
    FILE* f = fopen(fullpath, "rb");
    if (!f)
        return false;
    std::unique_ptr<FILE, int (*)(FILE*)> closer(f, fclose);
    if (fseek(f, 0, SEEK_END) != 0)
        return false;
    long size = ftell(f);
    if (size <= 0 || (unsigned long)size > kMaxImageBytes || fseek(f, 0, SEEK_SET) != 0)
        return false;
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
    if (fread(bytes.get(), 1, size, f) != (size_t)size)
        return false;
    return initWithImageData(bytes.get(), (int)size, kFmtUnKnown);
}

bool CCImage::initWithEncryptedImageFile(const char* strPath, EImageFormat imageType) {
    if (!strPath)
        return false;
    std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(strPath);
    unsigned long size = 0;
    unsigned char* bytes =
        ResourceDecryptor::sharedDecryptor()->getFileData(fullPath.c_str(), "rb", &size);
    if (!bytes)
        return false;
    bool ok = size > 0 && size <= kMaxImageBytes && initWithImageData(bytes, (int)size, imageType);
    free(bytes);  // ResourceDecryptor's buffers are malloc'ed, like CCFileUtils::getFileData's
    return ok;
}

bool CCImage::initWithImageData(void* pData, int nDataLen, EImageFormat eFmt, int nWidth,
                                int nHeight, int nBitsPerComponent) {
    if (!pData || nDataLen <= 0)
        return false;
    const unsigned char* d = static_cast<const unsigned char*>(pData);
    unsigned long len = (unsigned long)nDataLen;
    if (eFmt == kFmtRawData)
        return initWithRawData(d, len, nWidth, nHeight, nBitsPerComponent);
    switch (detectFormat(d, len)) {
        case kFmtPng:
            return initWithPngData(d, len);
        case kFmtJpg:
            return initWithJpgData(d, len);
        case kFmtPvr:
            return memcmp(d, "CCZ!", 4) == 0 ? initWithCczData(d, len) : initWithPvrData(d, len);
        default:
            CCLog("cocos2d: unrecognised image data (%lu bytes)", len);
            return false;
    }
}

bool CCImage::initWithRawData(const unsigned char* data, unsigned long len, int width, int height,
                              int bitsPerComponent) {
    if (bitsPerComponent != 8 || width <= 0 || height <= 0 || !validSize(width, height))
        return false;
    unsigned long need = (unsigned long)width * height * 4;
    if (len < need)
        return false;
    unsigned char* pixels = new unsigned char[need];
    memcpy(pixels, data, need);
    adopt(pixels, width, height, true, false);
    return true;
}

bool CCImage::initWithPngData(const unsigned char* data, unsigned long len) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PngSource src = {data, len, 0};
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        delete[] pixels;
        delete[] rows;
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, pngRead);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    if (!validSize(w, h))
        png_error(png, "image size out of range");
    // The rows as stored (bit depth and channels of the file, before any expansion) come out
    // of zlib, which inflates at most about 1032 bytes per input byte: a picture whose stored
    // rows could not fit in the file is refused before its buffer is allocated. Expanding
    // them afterwards (palette, 1/2/4-bit grey, tRNS) is bounded by the side limit.
    if ((double)png_get_rowbytes(png, info) * h > (double)len * 1032.0 + 4096.0)
        png_error(png, "image larger than its data");
    int colorType = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    int channels = png_get_channels(png, info);
    if (channels != 3 && channels != 4)
        png_error(png, "unsupported channel count");
    size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != (size_t)w * channels)
        png_error(png, "unexpected row size");
    pixels = new unsigned char[rowBytes * h];
    rows = new png_bytep[h];
    for (png_uint_32 i = 0; i < h; ++i)
        rows[i] = pixels + i * rowBytes;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] rows;
    bool alpha = channels == 4;
    if (alpha)
        premultiply(pixels, (size_t)w * h);
    adopt(pixels, (int)w, (int)h, alpha, alpha);
    return true;
}

bool CCImage::initWithJpgData(const unsigned char* data, unsigned long len) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = jpegErrorExit;
    err.base.emit_message = jpegSilence;
    unsigned char* volatile pixels = nullptr;
    if (setjmp(err.jump)) {
        delete[] pixels;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), len);
    jpeg_read_header(&cinfo, TRUE);
    if (!validSize(cinfo.image_width, cinfo.image_height)) {
        CCLog("cocos2d: JPEG size out of range");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    size_t rowBytes = (size_t)cinfo.output_width * 3;
    pixels = new unsigned char[rowBytes * cinfo.output_height];
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + rowBytes * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    int w = (int)cinfo.output_width, h = (int)cinfo.output_height;
    jpeg_destroy_decompress(&cinfo);
    adopt(pixels, w, h, false, false);
    return true;
}

// PVR v2 and v3 with uncompressed pixels: the first (largest) mipmap level becomes the image.
bool CCImage::initWithPvrData(const unsigned char* d, unsigned long len) {
    const unsigned long kHeader = 52;
    if (len < kHeader)
        return false;
    uint32_t width, height;
    PixelLayout layout;
    unsigned long offset;
    bool premultiplied;
    if (le32(d) == 0x03525650) {
        uint32_t flags = le32(d + 4);
        layout = pvr3Layout(le64(d + 8));
        height = le32(d + 24);
        width = le32(d + 28);
        uint32_t depth = le32(d + 32);
        uint32_t metadata = le32(d + 48);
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
    if (!validSize(width, height)) {
        CCLog("cocos2d: PVR size out of range (%u x %u)", width, height);
        return false;
    }
    int bpp = layoutBytesPerPixel(layout);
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
    for (unsigned long i = 0, n = (unsigned long)width * height; i < n;
         ++i, in += bpp, out += outChannels)
        expandPixel(layout, in, out);
    adopt(pixels, (int)width, (int)height, alpha, premultiplied);
    m_bPvr = true;
    return true;
}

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

namespace {

// One row of output pixels (RGB or RGBA) for row y, top first.
using RowSource = std::function<const unsigned char*(int y)>;

// The writers keep setjmp apart from everything the caller computes, so that nothing the
// error path reads can be clobbered.
bool writeJpeg(FILE* f, int w, int h, const RowSource& row) {
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = jpegErrorExit;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = w;
    cinfo.image_height = h;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < h; ++y) {
        JSAMPROW r = const_cast<JSAMPROW>(row(y));
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

bool writePng(FILE* f, int w, int h, int channels, const RowSource& row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(row(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool CCImage::saveToFile(const char* pszFilePath, bool bIsToRGB) {
    if (!pszFilePath || !m_pData || m_nWidth == 0 || m_nHeight == 0)
        return false;
    std::string lower(pszFilePath);
    for (char& c : lower)
        c = (char)tolower((unsigned char)c);
    auto endsWith = [&](const char* ext) {
        size_t n = strlen(ext);
        return lower.size() >= n && lower.compare(lower.size() - n, n, ext) == 0;
    };
    bool jpeg = endsWith(".jpg") || endsWith(".jpeg");
    int inChannels = m_bHasAlpha ? 4 : 3;
    int outChannels = (bIsToRGB || !m_bHasAlpha || jpeg) ? 3 : 4;
    std::vector<unsigned char> rowBuf((size_t)m_nWidth * 4);
    RowSource row = [&](int y) -> const unsigned char* {
        const unsigned char* in = m_pData + (size_t)y * m_nWidth * inChannels;
        unsigned char* out = rowBuf.data();
        for (int x = 0; x < m_nWidth; ++x, in += inChannels, out += outChannels) {
            out[0] = in[0], out[1] = in[1], out[2] = in[2];
            if (outChannels == 4)
                out[3] = in[3];
        }
        return rowBuf.data();
    };
    FILE* f = fopen(pszFilePath, "wb");
    if (!f)
        return false;
    bool ok = jpeg ? writeJpeg(f, m_nWidth, m_nHeight, row)
                   : writePng(f, m_nWidth, m_nHeight, outChannels, row);
    ok = (fclose(f) == 0) && ok;
    return ok;
}

NS_CC_END
