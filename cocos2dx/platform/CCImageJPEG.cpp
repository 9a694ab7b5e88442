// JPEG through libjpeg: decoding to 8-bit RGB and writing at quality 90.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "CCCommon.h"
#include "CCImageCodecs.h"

NS_CC_BEGIN

using namespace image_codecs;

namespace {

// base must stay the first member: libjpeg hands back a pointer to it, which jpegErrorExit casts
// to the whole struct to reach jump.
struct JpegError {
    jpeg_error_mgr base;
    jmp_buf jump;
};

// libjpeg requires that this handler never return, so it jumps back to the setjmp of the function
// that is decoding or encoding.
void jpegErrorExit(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    CCLog("cocos2d: JPEG error: %s", message);
    longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Drops warnings and trace messages; decoding goes on after them.
void jpegSilence(j_common_ptr, int) {}

}  // namespace

bool CCImage::initWithJpgData(const unsigned char* data, unsigned long len) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = jpegErrorExit;
    err.base.emit_message = jpegSilence;
    // Assigned after setjmp and read after longjmp; without volatile its value there would be
    // indeterminate.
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
    // Set after the header is read, which picks the defaults, and before decompression starts.
    // Grey files then also come out with three components.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    size_t rowBytes = (size_t)cinfo.output_width * 3;
    pixels = new unsigned char[rowBytes * cinfo.output_height];
    while (cinfo.output_scanline < cinfo.output_height) {
        // output_scanline advances inside jpeg_read_scanlines, so it serves as both loop counter
        // and row index.
        JSAMPROW row = pixels + rowBytes * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    // The size is copied out before the struct that holds it is destroyed.
    int w = (int)cinfo.output_width, h = (int)cinfo.output_height;
    jpeg_destroy_decompress(&cinfo);
    adopt(pixels, w, h, false, false);
    return true;
}

bool image_codecs::writeJpeg(FILE* f, int w, int h, const RowSource& row) {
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
    // The defaults depend on in_color_space, so that is set earlier; quality comes later because
    // the defaults would overwrite it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < h; ++y) {
        JSAMPROW r = const_cast<JSAMPROW>(row(y));
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    // Writes out what libjpeg still buffers but leaves f open for the caller to close.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

NS_CC_END
