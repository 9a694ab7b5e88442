// Image decoding (PNG, JPEG, PVR, CCZ), malformed files, textures in their pixel formats, the
// texture cache and the encrypted loading path.
#include <png.h>  // colour type names
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CCCipher.h"
#include "CCImage.h"
#include "CCLayerColor.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "RenderFixture.h"
#include "ResourceDecryptor.h"

using namespace cocos2d;
using bmtest::near;
using bmtest::Pixel;

namespace {

using Bytes = std::vector<unsigned char>;

// Builds image files byte by byte in memory, decodes them with CCImage and checks single pixels,
// then follows the pictures into textures, the texture cache and drawn sprites. The builders take
// some header fields separately from the data, so the same code makes both sound files and files
// whose header contradicts their contents. PVR numbers are written lowest byte first, PNG and CCZ
// numbers highest byte first. The default pixel format, the PVR alpha setting, the texture cache
// and the decryptor's key are shared by the whole process, so the tests that change a setting or
// the key put it back at their end.
void put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back((unsigned char)(v >> (8 * i)));
}
// Highest byte first: 0x01020304 is appended as 1, 2, 3, 4.
void put32be(Bytes& b, uint32_t v) {
    for (int i = 3; i >= 0; --i)
        b.push_back((unsigned char)(v >> (8 * i)));
}

// A version 2 file: a header of 13 words, 52 bytes, with the height before the width, then the
// pixels. dataLength is written as given and not taken from pixels, so a test can claim more data
// than there is.
Bytes pvr2(uint32_t w, uint32_t h, uint32_t format, const Bytes& pixels, uint32_t dataLength) {
    Bytes b;
    put32(b, 52), put32(b, h), put32(b, w), put32(b, 0), put32(b, format), put32(b, dataLength);
    // The bit count stays 32 and the masks 0 for the 16-bit and 8-bit formats too, so a decoder
    // has to go by the format field.
    put32(b, 32), put32(b, 0), put32(b, 0), put32(b, 0), put32(b, 0);
    b.insert(b.end(), {'P', 'V', 'R', '!'});
    put32(b, 1);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// A version 3 file, again with a header of 52 bytes. The 64-bit format is written as two words,
// the low one first, and no data length is stored.
Bytes pvr3(uint32_t w, uint32_t h, uint64_t format, const Bytes& pixels, uint32_t metadata = 0) {
    Bytes b;
    put32(b, 0x03525650), put32(b, 0), put32(b, (uint32_t)format),
        put32(b, (uint32_t)(format >> 32));
    put32(b, 0), put32(b, 0), put32(b, h), put32(b, w), put32(b, 1), put32(b, 1), put32(b, 1),
        put32(b, 1);
    // States a metadata size without adding any such bytes; a value above 0 therefore makes the
    // header disagree with the file.
    put32(b, metadata);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

Bytes ccz(const Bytes& payload, uint32_t statedLength) {
    // bound goes in as the room in z and comes back as the compressed size, which is why z is cut
    // to it afterwards.
    uLongf bound = compressBound(payload.size());
    Bytes z(bound);
    compress2(z.data(), &bound, payload.data(), payload.size(), 9);
    z.resize(bound);
    Bytes b = {'C', 'C', 'Z', '!', 0, 0, 0, 2};
    put32be(b, 0);
    put32be(b, statedLength);
    b.insert(b.end(), z.begin(), z.end());
    return b;
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& b) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), (std::streamsize)b.size());
}

// Saves a w x h RGBA picture (straight alpha) as PNG through CCImage.
bool savePng(const std::string& path, int w, int h, const std::function<Pixel(int, int)>& at) {
    Bytes raw((size_t)w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Pixel p = at(x, y);
            for (int k = 0; k < 4; ++k)
                raw[((size_t)y * w + x) * 4 + k] = (unsigned char)p[k];
        }
    // The raw data is taken as 8 bits a channel. The false passed to saveToFile keeps the alpha
    // channel, which true would drop.
    CCImage image;
    return image.initWithImageData(raw.data(), (int)raw.size(), CCImage::kFmtRawData, w, h, 8) &&
           image.saveToFile(path.c_str(), false);
}

void putChunk(Bytes& png, const char* type, const Bytes& body) {
    put32be(png, (uint32_t)body.size());
    // The checksum covers the type and the body but not the length, so its start is noted after
    // the length is written. The type must have four characters.
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    put32be(png, (uint32_t)crc32(0, &png[start], (uInt)(png.size() - start)));
}

// A w x h PNG of the given colour type and bit depth, its rows deflated as tightly as zlib
// can: row(y, bytes) fills one stored (packed) row. A palette, when given, is RGB triples,
// with tRNS alphas in trns.
Bytes packedPng(int w, int h, int colorType, int depth, const std::function<void(int, Bytes&)>& row,
                const Bytes& palette = {}, const Bytes& trns = {}) {
    // Grey and palette rows hold one value per pixel. A type beyond the four handled here, such as
    // grey with alpha, would be counted as one channel too.
    int channels = colorType == PNG_COLOR_TYPE_RGB ? 3 : colorType == PNG_COLOR_TYPE_RGBA ? 4 : 1;
    // Rows are rounded up to whole bytes: 1024 pixels of 1 bit take 128 bytes, and 3 such pixels
    // would still take 1.
    Bytes raw, line(((size_t)w * channels * depth + 7) / 8);
    for (int y = 0; y < h; ++y) {
        // The same buffer serves all rows, so a callback that leaves a byte alone repeats it from
        // the row before.
        row(y, line);
        raw.push_back(0);  // filter type none
        raw.insert(raw.end(), line.begin(), line.end());
    }
    uLongf size = compressBound(raw.size());
    Bytes z(size);
    compress2(z.data(), &size, raw.data(), raw.size(), 9);
    z.resize(size);
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, ihdr;
    put32be(ihdr, (uint32_t)w), put32be(ihdr, (uint32_t)h);
    ihdr.insert(ihdr.end(), {(unsigned char)depth, (unsigned char)colorType, 0, 0, 0});
    putChunk(png, "IHDR", ihdr);
    // PNG wants the palette before its alphas, and both before the pixel data.
    if (!palette.empty())
        putChunk(png, "PLTE", palette);
    if (!trns.empty())
        putChunk(png, "tRNS", trns);
    putChunk(png, "IDAT", z);
    putChunk(png, "IEND", {});
    return png;
}

// Reads the stored bytes, so colours of a premultiplied image come back premultiplied. Without an
// alpha channel a pixel is 3 bytes and reported as opaque. The position is not checked.
Pixel imagePixel(CCImage& image, int x, int y) {
    int c = image.hasAlpha() ? 4 : 3;
    const unsigned char* p = image.getData() + ((size_t)y * image.getWidth() + x) * c;
    return Pixel{p[0], p[1], p[2], c == 4 ? p[3] : 255};
}

class ImageTest : public bmtest::RenderTest {};

TEST_F(ImageTest, PngRoundTripPremultipliesAlpha) {
    std::string path = tempDir() + "/a.png";
    // The last column is half transparent. At (2, 0) the straight colour (255, 200, 0) with alpha
    // 128 becomes 255 * 128 / 255 = 128 and 200 * 128 / 255 = 100; opaque pixels keep their
    // values.
    ASSERT_TRUE(savePng(path, 3, 2, [](int x, int y) {
        return Pixel{255, x * 100, y * 200, x == 2 ? 128 : 255};
    }));
    CCImage image;
    ASSERT_TRUE(image.initWithImageFileThreadSafe(path.c_str()));
    EXPECT_EQ(image.getWidth(), 3);
    EXPECT_EQ(image.getHeight(), 2);
    EXPECT_TRUE(image.hasAlpha());
    EXPECT_TRUE(image.isPremultipliedAlpha());
    EXPECT_TRUE(near(imagePixel(image, 1, 1), Pixel{255, 100, 200, 255}, 0));
    EXPECT_TRUE(near(imagePixel(image, 2, 0), Pixel{128, 100, 0, 128}, 1));
}

// Packed pixels expand far more than zlib's ratio would allow for 8-bit ones: a 1024 x 1024
// one-bit mask is a few hundred bytes.
TEST_F(ImageTest, PngsOfOneTwoAndFourBitsDecode) {
    struct Case {
        const char* name;
        int w, h, colorType, depth;
        std::function<void(int, Bytes&)> row;
        // In the 2-bit case 0x1B is 00 01 10 11, so the top row repeats the entries 0 to 3,
        // starting with red. 0xFF is entry 3 four times: white with alpha 0, which premultiplying
        // turns into (0, 0, 0, 0).
        Bytes palette, trns;
        // Grey levels are stretched to 8 bits: of 15 steps, level 3 becomes 3 * 17 = 51 and level
        // 12 becomes 204. The high half of a byte is the left pixel.
        Pixel first, last;  // the top left and the bottom right pixel
        bool alpha;
    } cases[] = {
        {"1-bit grey mask 1024 x 1024",
         1024,
         1024,
         PNG_COLOR_TYPE_GRAY,
         1,
         [](int y, Bytes& r) {
             std::fill(r.begin(), r.end(), 0);
             r[0] = y == 0 ? 0x80 : 0;
         },
         {},
         {},
         Pixel{255, 255, 255, 255},
         Pixel{0, 0, 0, 255},
         false},
        {"2-bit palette with transparency",
         1024,
         1024,
         PNG_COLOR_TYPE_PALETTE,
         2,
         [](int y, Bytes& r) { std::fill(r.begin(), r.end(), y == 0 ? 0x1B : 0xFF); },
         {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255},
         {255, 255, 255, 0},
         Pixel{255, 0, 0, 255},
         Pixel{0, 0, 0, 0},
         true},
        {"4-bit grey",
         512,
         512,
         PNG_COLOR_TYPE_GRAY,
         4,
         [](int, Bytes& r) { std::fill(r.begin(), r.end(), 0x3C); },  // levels 3 and 12
         {},
         {},
         Pixel{51, 51, 51, 255},
         Pixel{204, 204, 204, 255},
         false},
    };
    for (Case& c : cases) {
        Bytes png = packedPng(c.w, c.h, c.colorType, c.depth, c.row, c.palette, c.trns);
        CCImage image;
        ASSERT_TRUE(image.initWithImageData(png.data(), (int)png.size()))
            << c.name << " (" << png.size() << " bytes)";
        EXPECT_EQ(image.getWidth(), c.w) << c.name;
        EXPECT_EQ(image.hasAlpha(), c.alpha) << c.name;
        EXPECT_TRUE(near(imagePixel(image, 0, 0), c.first, 0)) << c.name;
        EXPECT_TRUE(near(imagePixel(image, c.w - 1, c.h - 1), c.last, 0)) << c.name;
    }
}

TEST_F(ImageTest, JpegRoundTrip) {
    std::string png = tempDir() + "/src.png";
    ASSERT_TRUE(savePng(png, 16, 16, [](int, int) { return Pixel{200, 40, 40, 255}; }));
    CCImage src;
    ASSERT_TRUE(src.initWithImageFileThreadSafe(png.c_str()));
    std::string jpg = tempDir() + "/b.jpg";
    // True saves without alpha, as JPEG has none. The compression is lossy, hence the tolerance of
    // 6 when the colour is read back.
    ASSERT_TRUE(src.saveToFile(jpg.c_str(), true));
    CCImage image;
    ASSERT_TRUE(image.initWithImageFileThreadSafe(jpg.c_str()));
    EXPECT_FALSE(image.hasAlpha());
    EXPECT_TRUE(near(imagePixel(image, 8, 8), Pixel{200, 40, 40, 255}, 6));
}

TEST_F(ImageTest, PvrUncompressedFormatsDecode) {
    struct Case {
        const char* name;
        Bytes file;
        Pixel first;
        bool alpha;
    };
    Bytes rgba8888 = {255, 0, 0, 255, 0, 255, 0, 128};
    Bytes rgba4444 = {0x0F, 0xF0, 0x0F, 0xF0};  // 0xF00F: red, opaque
    Bytes rgb565 = {0xE0, 0x07, 0xE0, 0x07};    // 0x07E0: green
    // The same bytes are read in two ways: as A8 they are the alpha of white pixels, as L8 the
    // grey level of opaque ones.
    Bytes a8 = {0x40, 0x80};
    // The CCZ case states the unpacked size: 52 bytes of header and two pixels of 4 bytes.
    Case cases[] = {
        {"v2 RGBA8888", pvr2(2, 1, 0x12, rgba8888, 8), Pixel{255, 0, 0, 255}, true},
        {"v2 RGBA4444", pvr2(2, 1, 0x10, rgba4444, 4), Pixel{255, 0, 0, 255}, true},
        {"v2 RGB565", pvr2(2, 1, 0x13, rgb565, 4), Pixel{0, 255, 0, 255}, false},
        {"v2 A8", pvr2(2, 1, 0x1B, a8, 2), Pixel{255, 255, 255, 0x40}, true},
        {"v2 L8", pvr2(2, 1, 0x16, a8, 2), Pixel{0x40, 0x40, 0x40, 255}, false},
        {"v3 RGBA8888", pvr3(2, 1, 0x0808080861626772ULL, rgba8888), Pixel{255, 0, 0, 255}, true},
        {"v3 RGB565", pvr3(2, 1, 0x0005060500626772ULL, rgb565), Pixel{0, 255, 0, 255}, false},
        {"ccz v3 RGBA8888", ccz(pvr3(2, 1, 0x0808080861626772ULL, rgba8888), 52 + 8),
         Pixel{255, 0, 0, 255}, true},
    };
    for (Case& c : cases) {
        // In a buffer of exactly the file's size, so that reading past the last pixel shows.
        std::unique_ptr<unsigned char[]> exact(new unsigned char[c.file.size()]);
        memcpy(exact.get(), c.file.data(), c.file.size());
        CCImage image;
        ASSERT_TRUE(image.initWithImageData(exact.get(), (int)c.file.size())) << c.name;
        EXPECT_EQ(image.getWidth(), 2) << c.name;
        EXPECT_EQ(image.hasAlpha(), c.alpha) << c.name;
        EXPECT_TRUE(near(imagePixel(image, 0, 0), c.first, 1)) << c.name;
    }
}

TEST_F(ImageTest, PvrAlphaIsStraightUnlessTheFileOrTheSettingSaysPremultiplied) {
    Bytes file = pvr2(2, 1, 0x12, Bytes{255, 0, 0, 128, 0, 255, 0, 255}, 8);
    for (bool setting : {false, true}) {
        // The setting belongs to the class, not to an image, so it is made before the file is
        // decoded and the texture built, and is switched off again after the loop.
        CCTexture2D::PVRImagesHavePremultipliedAlpha(setting);
        CCImage image;
        ASSERT_TRUE(image.initWithImageData(file.data(), (int)file.size()));
        EXPECT_TRUE(image.isPvr());
        CCTexture2D tex;
        ASSERT_TRUE(tex.initWithImage(&image));
        EXPECT_EQ(tex.hasPremultipliedAlpha(), setting);
    }
    CCTexture2D::PVRImagesHavePremultipliedAlpha(false);
    // Flag bit 0x8000 says the data has alpha; the alpha stays straight, so half-transparent
    // red over blue blends to half red and half blue, not to full red.
    Bytes halfRed;
    for (int i = 0; i < 8 * 8; ++i)
        halfRed.insert(halfRed.end(), {255, 0, 0, 128});
    // The flag shares a word with the format, whose low byte stays 0x12.
    Bytes flagged = pvr2(8, 8, 0x12 | 0x8000, halfRed, (uint32_t)halfRed.size());
    CCImage image;
    ASSERT_TRUE(image.initWithImageData(flagged.data(), (int)flagged.size()));
    EXPECT_FALSE(image.isPremultipliedAlpha());
    CCTexture2D* tex = new CCTexture2D();
    tex->autorelease();
    ASSERT_TRUE(tex->initWithImage(&image));
    CCNode* root = CCNode::create();
    // Added first, so it lies behind the sprite. Blending as if the red were premultiplied would
    // give (255, 0, 127) instead of (128, 0, 127).
    root->addChild(CCLayerColor::create(ccc4(0, 0, 255, 255)));
    CCSprite* sprite = CCSprite::createWithTexture(tex);
    sprite->setPosition(CCPoint(50, 50));
    root->addChild(sprite);
    drawFrame(root);
    EXPECT_TRUE(near(pixel(50, 50), Pixel{128, 0, 127, -1}, 3));
}

TEST_F(ImageTest, MalformedImagesFailCleanly) {
    std::string path = tempDir() + "/ok.png";
    ASSERT_TRUE(savePng(path, 8, 8, [](int, int) { return Pixel{1, 2, 3, 255}; }));
    Bytes png = readFile(path);
    ASSERT_GT(png.size(), 40u);
    // 16 bytes are exactly 2 x 2 RGBA pixels. The PVR cases claim more: 1000 x 1000 would need
    // 4,000,000 bytes, and a width of 0x7FFFFFFF times 4 no longer fits in 32 bits.
    Bytes pixels(16, 0x7F);
    Bytes headerOnly = pvr3(2, 2, 0x0808080861626772ULL, {});
    // The other CCZ cases lie by less: the payload of 52 + 16 = 68 bytes is stated as 78 or as 56.
    // Stating 200 MiB goes beyond deflate's limit of about 1032 to 1 for such a small file.
    Bytes hugeCcz = ccz(pvr3(2, 1, 0x0808080861626772ULL, pixels), 0xFFFFFFFFu);
    struct Case {
        const char* name;
        // The end of a PNG is a 12-byte IEND chunk, so taking off 20 bytes also cuts into the
        // chunk before it.
        Bytes data;
    } cases[] = {
        {"PNG cut in half", Bytes(png.begin(), png.begin() + png.size() / 2)},
        {"PNG signature only", Bytes(png.begin(), png.begin() + 8)},
        {"PNG without its end", Bytes(png.begin(), png.end() - 20)},
        {"PVR v2 impossible width", pvr2(0x7FFFFFFF, 1, 0x12, pixels, 16)},
        {"PVR v2 zero size", pvr2(0, 0, 0x12, pixels, 16)},
        {"PVR v2 data length beyond the file", pvr2(2, 2, 0x12, pixels, 1000)},
        {"PVR v2 pixels beyond the file", pvr2(1000, 1000, 0x12, pixels, 16)},
        {"PVR v2 compressed format", pvr2(4, 4, 0x19, pixels, 16)},
        {"PVR v3 metadata beyond the file", pvr3(2, 2, 0x0808080861626772ULL, pixels, 0x7FFFFFFF)},
        {"PVR v3 unknown format", pvr3(2, 2, 0x1234, pixels)},
        {"PVR v3 header only", Bytes(headerOnly.begin(), headerOnly.begin() + 30)},
        {"CCZ longer length than payload",
         ccz(pvr3(2, 2, 0x0808080861626772ULL, pixels), 52 + 16 + 10)},
        {"CCZ shorter length than payload", ccz(pvr3(2, 2, 0x0808080861626772ULL, pixels), 52 + 4)},
        {"CCZ enormous length", hugeCcz},
        {"CCZ length beyond what zlib can inflate",
         ccz(pvr3(2, 1, 0x0808080861626772ULL, pixels), 200u << 20)},
        {"CCZ header only", Bytes(hugeCcz.begin(), hugeCcz.begin() + 16)},
        {"JPEG start marker only", Bytes{0xFF, 0xD8, 0xFF}},
        {"random bytes", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
    };
    // A PNG header claiming 8000 x 8000 pixels over a few bytes of data.
    Bytes bigPng(png.begin(), png.begin() + 33);
    auto be = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bigPng[at + i] = (unsigned char)(v >> (24 - 8 * i));
    };
    // Width and height follow the 8-byte signature and the chunk's length and type, at 8 + 4 + 4 =
    // 16 and at 20.
    be(16, 8000), be(20, 8000);
    // The checksum is made anew over the 4 type bytes and 13 body bytes. With the old one the
    // header would be refused as damaged, before its size mattered.
    be(29, (uint32_t)crc32(0, &bigPng[12], 17));
    bigPng.insert(bigPng.end(), png.begin() + 33, png.end());
    for (Case& c : cases) {
        CCImage image;
        EXPECT_FALSE(image.initWithImageData(c.data.data(), (int)c.data.size())) << c.name;
        EXPECT_EQ(image.getData(), nullptr) << c.name;
    }
    CCImage image;
    EXPECT_FALSE(image.initWithImageData(bigPng.data(), (int)bigPng.size()))
        << "PNG larger than its data";
    // The same object again: a failed decode must leave it in a state in which the next one fails
    // just as well.
    EXPECT_FALSE(image.initWithImageData(bigPng.data(), (int)bigPng.size()))
        << "PNG larger than its data";
    EXPECT_FALSE(image.initWithImageData(nullptr, 10));
    EXPECT_FALSE(image.initWithImageFileThreadSafe((tempDir() + "/missing.png").c_str()));
    // A broken file gives no texture and no sprite.
    std::string bad = tempDir() + "/bad.png";
    writeFile(bad, Bytes(png.begin(), png.begin() + png.size() / 2));
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->addImage(bad.c_str()), nullptr);
    EXPECT_EQ(CCSprite::create(bad.c_str()), nullptr);
}

TEST_F(ImageTest, TexturesKeepTheDefaultAlphaFormat) {
    std::string path = tempDir() + "/red.png";
    // Opaque full red survives premultiplying and the 16-bit formats without loss, so one expected
    // colour serves them. The file still has an alpha channel, so the default alpha format applies
    // to it.
    ASSERT_TRUE(savePng(path, 4, 4, [](int, int) { return Pixel{255, 0, 0, 255}; }));
    struct Case {
        CCTexture2DPixelFormat format;
        unsigned bits;
    } cases[] = {{kCCTexture2DPixelFormat_RGBA8888, 32},
                 {kCCTexture2DPixelFormat_RGBA4444, 16},
                 {kCCTexture2DPixelFormat_RGB565, 16},
                 {kCCTexture2DPixelFormat_A8, 8}};
    for (const Case& c : cases) {
        // Shared by the whole process and read when a texture is made from an image, so it is set
        // before initWithImage and put back after the loop.
        CCTexture2D::setDefaultAlphaPixelFormat(c.format);
        CCImage image;
        ASSERT_TRUE(image.initWithImageFileThreadSafe(path.c_str()));
        CCTexture2D* tex = new CCTexture2D();
        ASSERT_TRUE(tex->initWithImage(&image));
        EXPECT_EQ(tex->getPixelFormat(), c.format);
        EXPECT_EQ(tex->bitsPerPixelForFormat(), c.bits);
        EXPECT_TRUE(tex->hasPremultipliedAlpha());
        EXPECT_EQ(tex->getContentSize().width, 4);
        // A8 stores no colour, so there is no red to look for.
        if (c.format != kCCTexture2DPixelFormat_A8) {
            CCSprite* s = CCSprite::createWithTexture(tex);
            s->setPosition(CCPoint(20, 20));
            drawFrame(s);
            EXPECT_TRUE(near(pixel(20, 20), Pixel{255, 0, 0, 255})) << tex->stringForFormat();
        }
        tex->release();
    }
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_Default);

    CCTexture2D t;
    EXPECT_FALSE(t.initWithData(nullptr, kCCTexture2DPixelFormat_RGBA8888, 0, 4, CCSizeMake(0, 4)));
    EXPECT_FALSE(t.initWithImage(nullptr));
}

TEST_F(ImageTest, TextureCacheSharesRemovesAndDropsUnused) {
    std::string dir = tempDir();
    ASSERT_TRUE(savePng(dir + "/one.png", 2, 2, [](int, int) { return Pixel{9, 9, 9, 255}; }));
    ASSERT_TRUE(savePng(dir + "/two.png", 2, 2, [](int, int) { return Pixel{9, 9, 9, 255}; }));
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    cache->removeAllTextures();
    CCTexture2D* one = cache->addImage((dir + "/one.png").c_str());
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(cache->addImage((dir + "/one.png").c_str()), one);
    // A path that is already cached is answered from the cache by the encrypted form too.
    EXPECT_EQ(cache->addEncryptedImage((dir + "/one.png").c_str()), one);
    EXPECT_EQ(cache->textureForKey((dir + "/one.png").c_str()), one);
    CCTexture2D* two = cache->addImage((dir + "/two.png").c_str());
    ASSERT_NE(two, nullptr);
    two->retain();  // someone still uses it
    // Drops textures that nothing but the cache holds. The pointer one is not valid from here on,
    // so the checks go by key.
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->textureForKey((dir + "/one.png").c_str()), nullptr);
    EXPECT_EQ(cache->textureForKey((dir + "/two.png").c_str()), two);
    // Gives up the cache's reference alone; the count of 1 left is the one retained above.
    cache->removeTexture(two);
    EXPECT_EQ(cache->textureForKey((dir + "/two.png").c_str()), nullptr);
    EXPECT_EQ(two->retainCount(), 1u);
    two->release();
    EXPECT_EQ(cache->textureCount(), 0u);
}

TEST_F(ImageTest, EncryptedPngLoadsThroughSpriteCreateButNotThroughARectangle) {
    const char key[] = "image-test-key";
    const char sign[] = "vrek-img";
    std::string plain = tempDir() + "/plain.png";
    ASSERT_TRUE(savePng(plain, 8, 4, [](int, int) { return Pixel{0, 255, 0, 255}; }));
    Bytes png = readFile(plain);
    Bytes sealed;
    ASSERT_TRUE(ccEncryptToSignedFile(png.data(), png.size(), (const unsigned char*)key,
                                      strlen(key), (const unsigned char*)sign, strlen(sign),
                                      sealed));
    std::string path = tempDir() + "/secret.png";
    writeFile(path, sealed);

    // Key and sign must match those used for sealing, and be set before the file is loaded.
    ResourceDecryptor::sharedDecryptor()->setCipherKeyAndSign(key, (int)strlen(key), sign,
                                                              (int)strlen(sign));
    CCTextureCache::sharedTextureCache()->removeAllTextures();

    // This form reads the file without decrypting it, so it finds no picture, and the failure must
    // not leave an entry in the cache.
    EXPECT_EQ(CCSprite::create(path.c_str(), CCRectMake(0, 0, 4, 4)), nullptr);
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey(path.c_str()), nullptr);
    CCSprite* s = CCSprite::create(path.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize().width, 8);
    s->setPosition(CCPoint(30, 30));
    drawFrame(s);
    EXPECT_TRUE(near(pixel(30, 30), Pixel{0, 255, 0, 255}));
    // Once cached, every form shares the texture.
    EXPECT_NE(CCSprite::create(path.c_str(), CCRectMake(0, 0, 4, 4)), nullptr);
    // Emptied so that the batch node has to decrypt the file itself and cannot take the sprite's
    // texture.
    CCTextureCache::sharedTextureCache()->removeAllTextures();
    EXPECT_NE(CCSpriteBatchNode::create(path.c_str(), 4), nullptr);

    // A wrong key: the file does not decrypt and nothing is created.
    CCTextureCache::sharedTextureCache()->removeAllTextures();
    // The sign is still right, so the key alone makes the difference. The cache was emptied first,
    // or the texture loaded earlier would be returned.
    ResourceDecryptor::sharedDecryptor()->setCipherKeyAndSign("other", 5, sign, (int)strlen(sign));
    EXPECT_EQ(CCSprite::create(path.c_str()), nullptr);
    // The decryptor is shared, so the key and sign are cleared for the tests that follow.
    ResourceDecryptor::sharedDecryptor()->setCipherKeyAndSign(nullptr, 0, nullptr, 0);
    CCTextureCache::sharedTextureCache()->removeAllTextures();
}

}  // namespace
