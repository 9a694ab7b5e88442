/*
 * Owns one GL texture: uploads pixels into it, keeps its size, format and texture coordinates, and
 * draws it as a quad. initWithImage picks a format, repacks the pixels if the image's layout
 * differs, and hands them to initWithData, which creates the GL object and resets the state. The
 * default alpha format and the PVR premultiplied flag are shared by the whole process and read
 * when an image is loaded, so they have to be set beforehand. Binding and deleting go through the
 * ccGL functions so that the state cache stays in step with GL.
 */
#include "CCTexture2D.h"

#include <cstring>
#include <memory>
#include <vector>

#include "CCCommon.h"
#include "CCScreenMetrics.h"
#include "CCGLProgram.h"
#include "CCImage.h"
#include "CCShaderCache.h"
#include "ccGLStateCache.h"

NS_CC_BEGIN

namespace {

CCTexture2DPixelFormat s_defaultAlphaPixelFormat = kCCTexture2DPixelFormat_Default;
bool s_pvrHavePremultipliedAlpha = false;

// Also keeps the size arithmetic small: the widest row is 8192 * 32 = 262144 bits, far inside an
// unsigned int.
const unsigned int kMaxTextureSide = 8192;

// Converts 8-bit RGB or RGBA pixels into the packed layout of a texture format.
std::vector<unsigned char> convertPixels(const unsigned char* in, size_t pixels, int inChannels,
                                         CCTexture2DPixelFormat format) {
    std::vector<unsigned char> out;
    // Three-channel input has no alpha byte to read, so it counts as opaque.
    auto alphaAt = [&](size_t i) -> unsigned {
        return inChannels == 4 ? in[i * inChannels + 3] : 255u;
    };
    switch (format) {
        case kCCTexture2DPixelFormat_RGBA8888:
            out.resize(pixels * 4);
            for (size_t i = 0; i < pixels; ++i) {
                // Copies just the three colour bytes, because reading four from RGB input would
                // run past the end at the last pixel.
                memcpy(&out[i * 4], in + i * inChannels, 3);
                out[i * 4 + 3] = (unsigned char)alphaAt(i);
            }
            break;
        case kCCTexture2DPixelFormat_RGB888:
            out.resize(pixels * 3);
            for (size_t i = 0; i < pixels; ++i)
                memcpy(&out[i * 3], in + i * inChannels, 3);
            break;
        case kCCTexture2DPixelFormat_RGB565:
        case kCCTexture2DPixelFormat_RGBA4444:
        case kCCTexture2DPixelFormat_RGB5A1:
            out.resize(pixels * 2);
            // Keeps the top bits of each channel, with red highest. For 255, 128, 0 and alpha 255,
            // RGB565 gives 31 << 11 | 32 << 5 = 0xFC00, RGBA4444 gives 0xF80F and RGB5A1 gives
            // 0xFC01. The single alpha bit is set from alpha 128 up.
            for (size_t i = 0; i < pixels; ++i) {
                const unsigned char* p = in + i * inChannels;
                unsigned a = alphaAt(i);
                uint16_t v;
                if (format == kCCTexture2DPixelFormat_RGB565)
                    v = (uint16_t)(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
                else if (format == kCCTexture2DPixelFormat_RGBA4444)
                    v = (uint16_t)(((p[0] >> 4) << 12) | ((p[1] >> 4) << 8) | ((p[2] >> 4) << 4) |
                                   (a >> 4));
                else
                    v = (uint16_t)(((p[0] >> 3) << 11) | ((p[1] >> 3) << 6) | ((p[2] >> 3) << 1) |
                                   (a >> 7));
                // Stored in native byte order, which is how GL reads its packed 16-bit types.
                memcpy(&out[i * 2], &v, 2);
            }
            break;
        case kCCTexture2DPixelFormat_A8:
            out.resize(pixels);
            for (size_t i = 0; i < pixels; ++i)
                out[i] = (unsigned char)alphaAt(i);
            break;
        case kCCTexture2DPixelFormat_I8:
            out.resize(pixels);
            // The intensity is the red channel alone, with no weighting of green and blue; AI88
            // below does the same.
            for (size_t i = 0; i < pixels; ++i)
                out[i] = in[i * inChannels];
            break;
        case kCCTexture2DPixelFormat_AI88:
            out.resize(pixels * 2);
            for (size_t i = 0; i < pixels; ++i) {
                out[i * 2] = in[i * inChannels];
                out[i * 2 + 1] = (unsigned char)alphaAt(i);
            }
            break;
        // Other formats leave the result empty, which initWithImage takes as failure.
        default:
            break;
    }
    return out;
}

}  // namespace

CCTexture2D::CCTexture2D()
    : m_ePixelFormat(kCCTexture2DPixelFormat_Default),
      m_uPixelsWide(0),
      m_uPixelsHigh(0),
      m_uName(0),
      m_fMaxS(0),
      m_fMaxT(0),
      m_bHasPremultipliedAlpha(false),
      m_bHasMipmaps(false),
      m_pShaderProgram(nullptr) {}

CCTexture2D::~CCTexture2D() {
    CC_SAFE_RELEASE(m_pShaderProgram);
    if (m_uName)
        ccGLDeleteTexture(m_uName);
}

void CCTexture2D::setShaderProgram(CCGLProgram* program) {
    // Retaining first matters when the same program is set again: releasing first could destroy
    // it.
    CC_SAFE_RETAIN(program);
    CC_SAFE_RELEASE(m_pShaderProgram);
    m_pShaderProgram = program;
}

// Converts the stored pixel size to points: 200 pixels at a scale factor of 2 give 100. A factor
// of zero or less counts as 1, which avoids a division by zero.
CCSize CCTexture2D::getContentSize() {
    float scale = CC_CONTENT_SCALE_FACTOR();
    if (scale <= 0)
        scale = 1;
    return CCSizeMake(m_tContentSize.width / scale, m_tContentSize.height / scale);
}

// Creates the texture from tightly packed rows, or from zeros when data is null. The size and
// format checks come before any GL call, so when they fail, a texture created earlier stays
// usable.
bool CCTexture2D::initWithData(const void* data, CCTexture2DPixelFormat pixelFormat,
                               unsigned int pixelsWide, unsigned int pixelsHigh,
                               const CCSize& contentSize) {
    if (pixelsWide == 0 || pixelsHigh == 0 || pixelsWide > kMaxTextureSide ||
        pixelsHigh > kMaxTextureSide)
        return false;
    unsigned int bpp = bitsPerPixelForFormat(pixelFormat);
    // Unknown formats report 0 bits, and PVRTC reports 4 or 2, which is not a whole number of
    // bytes per pixel; both are refused.
    if (bpp == 0 || bpp % 8 != 0) {
        CCLog("cocos2d: CCTexture2D: unsupported pixel format %d", (int)pixelFormat);
        return false;
    }
    unsigned int rowBytes = pixelsWide * bpp / 8;
    // Rows have no padding, so the alignment must divide the row length. An RGB888 row of 3 pixels
    // has 9 bytes and needs 1; with GL's default of 4, GL would step 12 bytes per row and skew the
    // image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, rowBytes % 8 == 0   ? 8
                                       : rowBytes % 4 == 0 ? 4
                                       : rowBytes % 2 == 0 ? 2
                                                           : 1);

    // Initialising again replaces the old texture, which would otherwise leak.
    if (m_uName)
        ccGLDeleteTexture(m_uName);
    glGenTextures(1, &m_uName);
    ccGLBindTexture2D(m_uName);
    // GL's default minifying filter expects mipmaps, and a texture without them would be
    // incomplete and not sample properly. Clamping is what OpenGL ES 2 demands for sides that are
    // not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Starts from the RGBA8888 pair; the cases change just the part that differs.
    GLenum glFormat = GL_RGBA, glType = GL_UNSIGNED_BYTE;
    switch (pixelFormat) {
        case kCCTexture2DPixelFormat_RGBA8888:
            break;
        case kCCTexture2DPixelFormat_RGB888:
            glFormat = GL_RGB;
            break;
        case kCCTexture2DPixelFormat_RGBA4444:
            glType = GL_UNSIGNED_SHORT_4_4_4_4;
            break;
        case kCCTexture2DPixelFormat_RGB5A1:
            glType = GL_UNSIGNED_SHORT_5_5_5_1;
            break;
        case kCCTexture2DPixelFormat_RGB565:
            glFormat = GL_RGB, glType = GL_UNSIGNED_SHORT_5_6_5;
            break;
        case kCCTexture2DPixelFormat_AI88:
            glFormat = GL_LUMINANCE_ALPHA;
            break;
        case kCCTexture2DPixelFormat_A8:
            glFormat = GL_ALPHA;
            break;
        case kCCTexture2DPixelFormat_I8:
            glFormat = GL_LUMINANCE;
            break;
        default:
            return false;
    }
    // Declared outside the if because data points into it until glTexImage2D has copied the
    // pixels. Passing null to GL instead would leave the contents undefined.
    std::vector<unsigned char> zeros;
    if (!data) {
        zeros.assign((size_t)rowBytes * pixelsHigh, 0);
        data = zeros.data();
    }
    // The internal format equals the pixel format, as OpenGL ES 2 requires.
    glTexImage2D(GL_TEXTURE_2D, 0, glFormat, (GLsizei)pixelsWide, (GLsizei)pixelsHigh, 0, glFormat,
                 glType, data);

    m_tContentSize = contentSize;
    m_uPixelsWide = pixelsWide;
    m_uPixelsHigh = pixelsHigh;
    m_ePixelFormat = pixelFormat;
    // The share of the texture that holds content: 100 pixels of content in a texture 128 wide
    // give 0.78125, the right edge when drawing.
    m_fMaxS = contentSize.width / (float)pixelsWide;
    m_fMaxT = contentSize.height / (float)pixelsHigh;
    // Raw data carries no premultiplied information, so the flag starts false; initWithImage sets
    // it after this call for that reason.
    m_bHasPremultipliedAlpha = false;
    m_bHasMipmaps = false;
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture));
    return true;
}

bool CCTexture2D::initWithImage(CCImage* image) {
    if (!image || !image->getData() || image->getWidth() == 0 || image->getHeight() == 0) {
        CCLog("cocos2d: CCTexture2D: cannot create a texture from an empty image");
        return false;
    }
    unsigned int w = image->getWidth(), h = image->getHeight();
    int channels = image->hasAlpha() ? 4 : 3;
    // The default alpha format applies just to images with alpha; others become RGB888.
    CCTexture2DPixelFormat format =
        image->hasAlpha() ? s_defaultAlphaPixelFormat : kCCTexture2DPixelFormat_RGB888;
    // convertPixels cannot produce compressed data, so a PVRTC default falls back to RGBA8888.
    if (format == kCCTexture2DPixelFormat_PVRTC2 || format == kCCTexture2DPixelFormat_PVRTC4)
        format = kCCTexture2DPixelFormat_RGBA8888;
    bool ok;
    // The image's bytes already have the texture's layout here, so they are uploaded without a
    // copy.
    if ((format == kCCTexture2DPixelFormat_RGBA8888 && channels == 4) ||
        (format == kCCTexture2DPixelFormat_RGB888 && channels == 3)) {
        ok = initWithData(image->getData(), format, w, h, CCSizeMake(w, h));
    } else {
        std::vector<unsigned char> packed =
            convertPixels(image->getData(), (size_t)w * h, channels, format);
        ok = !packed.empty() && initWithData(packed.data(), format, w, h, CCSizeMake(w, h));
    }
    // PVR images that do not report premultiplied alpha themselves follow the process-wide flag,
    // provided they have alpha.
    if (ok)
        m_bHasPremultipliedAlpha =
            image->isPremultipliedAlpha() ||
            (image->isPvr() && image->hasAlpha() && s_pvrHavePremultipliedAlpha);
    return ok;
}

void CCTexture2D::drawAtPoint(const CCPoint& point) {
    // Undoes the division in initWithData to get the content size: 128 * 0.78125 = 100.
    float width = (float)m_uPixelsWide * m_fMaxS, height = (float)m_uPixelsHigh * m_fMaxT;
    drawInRect(CCRectMake(point.x, point.y, width, height));
}

void CCTexture2D::drawInRect(const CCRect& rect) {
    if (!m_pShaderProgram || !m_uName)
        return;
    // Pairs match the vertices below: bottom left, bottom right, top left, top right, the order of
    // a triangle strip. The bottom corners take m_fMaxT because the first pixel row sits at t = 0
    // and is drawn at the top.
    GLfloat coordinates[] = {0.0f, m_fMaxT, m_fMaxS, m_fMaxT, 0.0f, 0.0f, m_fMaxS, 0.0f};
    GLfloat vertices[] = {rect.origin.x,
                          rect.origin.y,
                          rect.origin.x + rect.size.width,
                          rect.origin.y,
                          rect.origin.x,
                          rect.origin.y + rect.size.height,
                          rect.origin.x + rect.size.width,
                          rect.origin.y + rect.size.height};
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    ccGLBindTexture2D(m_uName);
    // The pointers below are addresses in client memory; with a buffer still bound, GL would read
    // them as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    CC_INCREMENT_GL_DRAWS(1);
}

void CCTexture2D::setTexParameters(ccTexParams* p) {
    if (!p || !m_uName)
        return;
    ccGLBindTexture2D(m_uName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, p->minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, p->magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, p->wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, p->wrapT);
}

void CCTexture2D::setAntiAliasTexParameters() {
    // A mipmap filter is chosen only once mipmaps exist, since without them the texture would be
    // incomplete.
    ccTexParams p = {m_bHasMipmaps ? (GLuint)GL_LINEAR_MIPMAP_NEAREST : (GLuint)GL_LINEAR,
                     GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    setTexParameters(&p);
}

void CCTexture2D::setAliasTexParameters() {
    ccTexParams p = {m_bHasMipmaps ? (GLuint)GL_NEAREST_MIPMAP_NEAREST : (GLuint)GL_NEAREST,
                     GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
    setTexParameters(&p);
}

// Builds the smaller levels from the uploaded one, so it comes after initialisation. The filter is
// not changed here: call setAntiAliasTexParameters or setAliasTexParameters afterwards to sample
// the new levels.
void CCTexture2D::generateMipmap() {
    if (!m_uName)
        return;
    ccGLBindTexture2D(m_uName);
    glGenerateMipmap(GL_TEXTURE_2D);
    m_bHasMipmaps = true;
}

const char* CCTexture2D::stringForFormat() {
    switch (m_ePixelFormat) {
        case kCCTexture2DPixelFormat_RGBA8888:
            return "RGBA8888";
        case kCCTexture2DPixelFormat_RGB888:
            return "RGB888";
        case kCCTexture2DPixelFormat_RGB565:
            return "RGB565";
        case kCCTexture2DPixelFormat_RGBA4444:
            return "RGBA4444";
        case kCCTexture2DPixelFormat_RGB5A1:
            return "RGB5A1";
        case kCCTexture2DPixelFormat_AI88:
            return "AI88";
        case kCCTexture2DPixelFormat_A8:
            return "A8";
        case kCCTexture2DPixelFormat_I8:
            return "I8";
        case kCCTexture2DPixelFormat_PVRTC4:
            return "PVRTC4";
        case kCCTexture2DPixelFormat_PVRTC2:
            return "PVRTC2";
        default:
            return "unrecognised";
    }
}

unsigned int CCTexture2D::bitsPerPixelForFormat() {
    return bitsPerPixelForFormat(m_ePixelFormat);
}

// Returns 0 for a format it does not know, which initWithData relies on to refuse it.
unsigned int CCTexture2D::bitsPerPixelForFormat(CCTexture2DPixelFormat format) {
    switch (format) {
        case kCCTexture2DPixelFormat_RGBA8888:
            return 32;
        case kCCTexture2DPixelFormat_RGB888:
            return 24;
        case kCCTexture2DPixelFormat_RGB565:
        case kCCTexture2DPixelFormat_RGBA4444:
        case kCCTexture2DPixelFormat_RGB5A1:
        case kCCTexture2DPixelFormat_AI88:
            return 16;
        case kCCTexture2DPixelFormat_A8:
        case kCCTexture2DPixelFormat_I8:
            return 8;
        case kCCTexture2DPixelFormat_PVRTC4:
            return 4;
        case kCCTexture2DPixelFormat_PVRTC2:
            return 2;
        default:
            return 0;
    }
}

// Affects images loaded from now on; existing textures keep their format.
void CCTexture2D::setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format) {
    s_defaultAlphaPixelFormat = format;
}

CCTexture2DPixelFormat CCTexture2D::defaultAlphaPixelFormat() {
    return s_defaultAlphaPixelFormat;
}

void CCTexture2D::PVRImagesHavePremultipliedAlpha(bool value) {
    s_pvrHavePremultipliedAlpha = value;
}

NS_CC_END
