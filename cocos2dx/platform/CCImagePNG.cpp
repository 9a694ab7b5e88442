// PNG through libpng: decoding (palette, grey and packed pixels expanded to 8-bit RGB or RGBA,
// alpha premultiplied) and writing.
#include <png.h>

#include <cstring>

#include "CCCommon.h"
#include "CCImageCodecs.h"

NS_CC_BEGIN

using namespace image_codecs;

namespace {

// A read cursor over the encoded bytes; offset never passes size.
struct PngSource {
    const unsigned char* data;
    unsigned long size;
    unsigned long offset;
};

void pngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // Comparing with the remainder avoids a sum that could wrap. With size 100 and offset 90, a
    // request for 20 exceeds the 10 left and ends the decode.
    if (length > src->size - src->offset)
        png_error(png, "truncated PNG");
    memcpy(out, src->data + src->offset, length);
    src->offset += length;
}

// libpng does not allow an error handler to return, so control goes to the setjmp of the running
// decoder or encoder.
void pngError(png_structp png, png_const_charp message) {
    CCLog("cocos2d: PNG error: %s", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

}  // namespace

bool image_codecs::isPngSignature(const unsigned char* d, unsigned long len) {
    // png_sig_cmp returns 0 on a match; the length test comes first because it reads eight bytes.
    return len >= 8 && png_sig_cmp(const_cast<png_bytep>(d), 0, 8) == 0;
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
    // Both pointers change after setjmp and are freed after a jump, so they must be volatile to
    // keep their latest values. Null is fine for either if the error comes before allocation.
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
    // These describe the file as stored, and the tests below rely on that even after earlier
    // transformations have been requested.
    int colorType = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    // Transparency kept in a separate chunk becomes a real alpha channel, turning three channels
    // into four.
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Must precede png_read_update_info; it lets png_read_image run all passes of an interlaced
    // file.
    png_set_interlace_handling(png);
    // Applies the requested transformations to info, so the channel count and row size read next
    // describe the output. A palette image 100 pixels wide without transparency now reports 3
    // channels and 300 bytes per row.
    png_read_update_info(png, info);
    int channels = png_get_channels(png, info);
    if (channels != 3 && channels != 4)
        png_error(png, "unsupported channel count");
    size_t rowBytes = png_get_rowbytes(png, info);
    if (rowBytes != (size_t)w * channels)
        png_error(png, "unexpected row size");
    pixels = new unsigned char[rowBytes * h];
    rows = new png_bytep[h];
    // The row pointers all lead into one contiguous block, which is the layout adopt() expects.
    for (png_uint_32 i = 0; i < h; ++i)
        rows[i] = pixels + i * rowBytes;
    png_read_image(png, rows);
    // Reads through to the end chunk, so damage reported after the pixels still fails the decode.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] rows;
    bool alpha = channels == 4;
    // Colour 200 at alpha 128 becomes (200 * 128 + 127) / 255 = 100. The flag given to adopt()
    // must match this step.
    if (alpha)
        premultiply(pixels, (size_t)w * h);
    adopt(pixels, (int)w, (int)h, alpha, alpha);
    return true;
}

bool image_codecs::writePng(FILE* f, int w, int h, int channels, const RowSource& row) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // setjmp is reached only when info exists. Either failure shares one cleanup, and f stays open
    // for the caller.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Each row is consumed before the next is requested, which lets the source reuse a single
    // buffer.
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(row(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

NS_CC_END
