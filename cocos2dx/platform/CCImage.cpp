/*
 * Owns one decoded picture and routes encoded bytes to the decoder that fits them. Loading from a
 * file reads it whole and ends in initWithImageData, which chooses by the leading bytes rather
 * than by the file name or the caller's hint. The PNG, JPEG, PVR and raw decoders fill a buffer of
 * their own and hand it over through adopt(), the step that replaces the picture held before.
 * Saving runs the other way: rows are taken from m_pData one at a time and pulled by the PNG or
 * JPEG encoder through a callback.
 */
#include "CCImage.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "CCCommon.h"
#include "CCFileUtils.h"
#include "CCImageCodecs.h"

NS_CC_BEGIN

using namespace image_codecs;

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

// Works on an empty image too, since delete[] accepts null; resetting the pointer keeps the
// destructor from freeing the buffer a second time.
void CCImage::clear() {
    delete[] m_pData;
    m_pData = nullptr;
    m_nWidth = m_nHeight = 0;
    m_nBitsPerComponent = 0;
    m_bHasAlpha = m_bPreMulti = m_bPvr = false;
}

// The buffer must not be the current m_pData, because clear() frees that first. Callers have
// already held both sides to kMaxImageSide, so the casts to unsigned short lose nothing.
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

// Each test checks the length before it reads, so short input falls through to kFmtUnKnown.
CCImage::EImageFormat CCImage::detectFormat(const unsigned char* d, unsigned long len) {
    if (!d)
        return kFmtUnKnown;
    if (isPngSignature(d, len))
        return kFmtPng;
    if (len >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF)
        return kFmtJpg;
    if (len >= 4 && memcmp(d, "CCZ!", 4) == 0)
        return kFmtPvr;
    if (len >= 4 && le32(d) == kPvr3Magic)
        return kFmtPvr;
    // A v2 header has its tag at byte 44, near the end of its 52 bytes, while v3 starts with its
    // magic number.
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
    // ftell gives -1 on failure, so the test for size <= 0 covers that as well as an empty file.
    // The upper limit also keeps the later cast to int exact.
    long size = ftell(f);
    if (size <= 0 || (unsigned long)size > kMaxImageBytes || fseek(f, 0, SEEK_SET) != 0)
        return false;
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
    if (fread(bytes.get(), 1, size, f) != (size_t)size)
        return false;
    return initWithImageData(bytes.get(), (int)size, kFmtUnKnown);
}

bool CCImage::initWithImageData(void* pData, int nDataLen, EImageFormat eFmt, int nWidth,
                                int nHeight, int nBitsPerComponent) {
    if (!pData || nDataLen <= 0)
        return false;
    const unsigned char* d = static_cast<const unsigned char*>(pData);
    unsigned long len = (unsigned long)nDataLen;
    // Raw pixels have no signature to recognise, so this is the one format the caller must name;
    // other values of eFmt do not affect the choice.
    if (eFmt == kFmtRawData)
        return initWithRawData(d, len, nWidth, nHeight, nBitsPerComponent);
    switch (detectFormat(d, len)) {
        case kFmtPng:
            return initWithPngData(d, len);
        case kFmtJpg:
            return initWithJpgData(d, len);
        case kFmtPvr:
            // detectFormat reports CCZ and plain PVR alike, so the wrapper is told apart here. At
            // least four bytes are present, or neither would have matched.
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
    // A 2 x 2 picture needs 16 bytes; surplus input is ignored. At the largest accepted size the
    // product is 268,435,456, which fits even a 32-bit unsigned long.
    unsigned long need = (unsigned long)width * height * 4;
    if (len < need)
        return false;
    unsigned char* pixels = new unsigned char[need];
    memcpy(pixels, data, need);
    adopt(pixels, width, height, true, false);
    return true;
}

bool CCImage::isJpegFileName(const char* name) {
    std::string lower(name ? name : "");
    for (char& c : lower)
        c = (char)tolower((unsigned char)c);
    auto endsWith = [&](const char* ext) {
        size_t n = strlen(ext);
        return lower.size() >= n && lower.compare(lower.size() - n, n, ext) == 0;
    };
    return endsWith(".jpg") || endsWith(".jpeg");
}

bool CCImage::saveToFile(const char* pszFilePath, bool bIsToRGB) {
    if (!pszFilePath || !m_pData || m_nWidth == 0 || m_nHeight == 0)
        return false;
    FILE* f = fopen(pszFilePath, "wb");
    return f && saveToStream(f, isJpegFileName(pszFilePath), bIsToRGB);
}

bool CCImage::saveToStream(FILE* f, bool jpeg, bool bIsToRGB) {
    if (!f)
        return false;
    if (!m_pData || m_nWidth == 0 || m_nHeight == 0) {
        fclose(f);
        return false;
    }
    int inChannels = m_bHasAlpha ? 4 : 3;
    // JPEG has no alpha channel, so it gets three channels even when the caller asked to keep
    // alpha.
    int outChannels = (bIsToRGB || !m_bHasAlpha || jpeg) ? 3 : 4;
    std::vector<unsigned char> rowBuf((size_t)m_nWidth * 4);
    // All rows share rowBuf, so a returned pointer holds its row only until the next call. For an
    // RGBA image 100 pixels wide, row 2 starts at byte 2 * 100 * 4 = 800.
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
    bool ok = jpeg ? writeJpeg(f, m_nWidth, m_nHeight, row)
                   : writePng(f, m_nWidth, m_nHeight, outChannels, row);
    // fclose comes first in the expression so that the stream is closed even after a failed
    // encode, and a failed final flush turns success into false.
    ok = (fclose(f) == 0) && ok;
    return ok;
}

NS_CC_END
