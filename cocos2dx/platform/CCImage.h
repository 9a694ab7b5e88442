// A decoded picture in memory: PNG (libpng), JPEG (libjpeg), uncompressed PVR v2/v3 and the
// zlib-wrapped CCZ form of PVR files, or raw RGBA bytes. Decoded pixels are 8 bits per
// component, RGB or RGBA, rows top first. Every size read from a file is checked before use;
// a malformed file makes the initialiser return false and leaves the image empty.
#ifndef __CC_IMAGE_H__
#define __CC_IMAGE_H__

#include <cstdio>
#include <string>

#include "CCObject.h"

NS_CC_BEGIN

class CCImage : public CCObject {
public:
    CCImage();
    virtual ~CCImage();

    typedef enum {
        kFmtJpg = 0,
        kFmtPng,
        kFmtTiff,
        kFmtWebp,
        kFmtRawData,
        kFmtPvr,
        kFmtUnKnown,
    } EImageFormat;

    typedef enum {
        kAlignCenter = 0x33,
        kAlignTop = 0x13,
        kAlignTopRight = 0x12,
        kAlignRight = 0x32,
        kAlignBottomRight = 0x22,
        kAlignBottom = 0x23,
        kAlignBottomLeft = 0x21,
        kAlignLeft = 0x31,
        kAlignTopLeft = 0x11,
    } ETextAlign;

    // Largest width or height accepted from any file.
    static const int kMaxImageSide = 8192;
    // Largest file or decompressed payload accepted, in bytes.
    static const unsigned long kMaxImageBytes = 256ul * 1024 * 1024;

    // Reads a file found through the engine's search paths and decodes it.
    bool initWithImageFile(const char* strPath, EImageFormat imageType = kFmtPng);
    // Same, for a full path, without touching shared state (for loader threads).
    bool initWithImageFileThreadSafe(const char* fullpath, EImageFormat imageType = kFmtPng);
    // Like initWithImageFile, but the bytes are read through the resource decryptor, so a
    // file carrying the image signature is deciphered first.
    bool initWithEncryptedImageFile(const char* strPath, EImageFormat imageType = kFmtPng);

    // Decodes encoded bytes; the format is recognised from the bytes themselves (PNG, JPEG,
    // PVR, CCZ). With kFmtRawData the bytes are nWidth x nHeight pixels of 4 components.
    bool initWithImageData(void* pData, int nDataLen, EImageFormat eFmt = kFmtUnKnown,
                           int nWidth = 0, int nHeight = 0, int nBitsPerComponent = 8);

    unsigned char* getData() { return m_pData; }
    int getDataLen() const { return m_nWidth * m_nHeight * (m_bHasAlpha ? 4 : 3); }
    bool hasAlpha() const { return m_bHasAlpha; }
    bool isPremultipliedAlpha() const { return m_bPreMulti; }
    // Decoded from a PVR file (whose alpha the texture may be told to treat as premultiplied).
    bool isPvr() const { return m_bPvr; }

    // Writes the image as PNG (or JPEG for a ".jpg"/".jpeg" name). With bIsToRGB the alpha
    // channel is dropped. False when the image is empty or the file cannot be written.
    bool saveToFile(const char* pszFilePath, bool bIsToRGB = true);
    // The same into a stream opened for writing, which it closes; JPEG when jpeg is set.
    bool saveToStream(FILE* file, bool jpeg, bool bIsToRGB = true);
    // True for a ".jpg" or ".jpeg" name (any case).
    static bool isJpegFileName(const char* name);

    unsigned short getWidth() const { return m_nWidth; }
    unsigned short getHeight() const { return m_nHeight; }
    int getBitsPerComponent() const { return m_nBitsPerComponent; }

    // Recognises an encoded format from the first bytes (kFmtUnKnown when none matches).
    static EImageFormat detectFormat(const unsigned char* data, unsigned long len);

protected:
    bool initWithPngData(const unsigned char* data, unsigned long len);
    bool initWithJpgData(const unsigned char* data, unsigned long len);
    bool initWithPvrData(const unsigned char* data, unsigned long len);
    bool initWithCczData(const unsigned char* data, unsigned long len);
    bool initWithRawData(const unsigned char* data, unsigned long len, int width, int height,
                         int bitsPerComponent);
    bool initWithFileBytes(unsigned char* bytes, unsigned long size);
    // Takes ownership of pixels (allocated with new[]).
    void adopt(unsigned char* pixels, int width, int height, bool hasAlpha, bool premultiplied);
    void clear();

    unsigned char* m_pData;
    unsigned short m_nWidth;
    unsigned short m_nHeight;
    int m_nBitsPerComponent;
    bool m_bHasAlpha;
    bool m_bPreMulti;
    bool m_bPvr;

private:
    CCImage(const CCImage&);
    CCImage& operator=(const CCImage&);
};

NS_CC_END

#endif
