/*
 * Draws nodes into a texture instead of the window, and can show, clear, read back or save the
 * result. initWithWidthAndHeight() builds a framebuffer around a new texture, plus a sprite that
 * displays it; begin() and all that builds on it need that to have succeeded. begin() saves the
 * viewport, the framebuffer binding and both matrices, and end() restores them, so the two must be
 * paired. The clear methods and draw() are wrapped around this pair. Saving reads the pixels
 * through newCCImage() and then writes them to a file opened inside the writable path.
 */
#include "CCRenderTexture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CCCommon.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCPathGuard.h"
#include "ccGLStateCache.h"
#include "kazmath/GL/matrix.h"
#include "kazmath/kazmath.h"

NS_CC_BEGIN

namespace {
// Limit for each side in pixels, after scaling. At this size newCCImage() needs 8192 * 8192 * 4 =
// 268435456 bytes, which still fits the int it passes as the data length.
const int kMaxRenderTextureSide = 8192;
}

CCRenderTexture::CCRenderTexture()
    : m_uFBO(0),
      m_uDepthRenderBufffer(0),
      m_nOldFBO(0),
      m_pTexture(nullptr),
      m_pSprite(nullptr),
      m_ePixelFormat(kCCTexture2DPixelFormat_RGBA8888),
      m_uClearFlags(0),
      m_fClearDepth(0.0f),
      m_nClearStencil(0),
      m_bAutoDraw(false) {
    memset(m_oldViewport, 0, sizeof m_oldViewport);
    m_sClearColor = ccc4f(0, 0, 0, 0);
}

// Also cleans up after an init that stopped halfway: null pointers are skipped, and a GL id of 0
// means the object was not generated. Deleting the ids needs the GL context to be current.
CCRenderTexture::~CCRenderTexture() {
    CC_SAFE_RELEASE(m_pSprite);
    CC_SAFE_RELEASE(m_pTexture);
    if (m_uFBO)
        glDeleteFramebuffers(1, &m_uFBO);
    if (m_uDepthRenderBufffer)
        glDeleteRenderbuffers(1, &m_uDepthRenderBufffer);
}

CCRenderTexture* CCRenderTexture::create(int w, int h, CCTexture2DPixelFormat eFormat,
                                         GLuint uDepthStencilFormat) {
    CCRenderTexture* r = new CCRenderTexture();
    if (r->initWithWidthAndHeight(w, h, eFormat, uDepthStencilFormat)) {
        // The caller does not own the result and must retain it to keep it past the current
        // autorelease pool.
        r->autorelease();
        return r;
    }
    // Whatever the failed init had already created sits in the members, so the destructor frees
    // it.
    delete r;
    return nullptr;
}

CCRenderTexture* CCRenderTexture::create(int w, int h, CCTexture2DPixelFormat eFormat) {
    return create(w, h, eFormat, 0);
}

CCRenderTexture* CCRenderTexture::create(int w, int h) {
    return create(w, h, kCCTexture2DPixelFormat_RGBA8888, 0);
}

bool CCRenderTexture::initWithWidthAndHeight(int w, int h, CCTexture2DPixelFormat eFormat) {
    return initWithWidthAndHeight(w, h, eFormat, 0);
}

bool CCRenderTexture::initWithWidthAndHeight(int w, int h, CCTexture2DPixelFormat eFormat,
                                             GLuint uDepthStencilFormat) {
    if (!CCNode::init())
        return false;
    if (eFormat != kCCTexture2DPixelFormat_RGBA8888 &&
        eFormat != kCCTexture2DPixelFormat_RGBA4444 && eFormat != kCCTexture2DPixelFormat_RGB565 &&
        eFormat != kCCTexture2DPixelFormat_RGB5A1) {
        CCLog("cocos2d: CCRenderTexture: only RGB and RGBA formats are valid for a render texture");
        return false;
    }
    float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    if (scale <= 0)
        scale = 1;
    // Points become pixels, cut toward zero: 101 points at factor 1.5 give 151. The check is on
    // pixels, so 5000 points at factor 2 are refused as 10000, and 1 point at factor 0.5 as 0.
    int pw = (int)(w * scale), ph = (int)(h * scale);
    if (pw <= 0 || ph <= 0 || pw > kMaxRenderTextureSide || ph > kMaxRenderTextureSide) {
        CCLog("cocos2d: CCRenderTexture: invalid size %d x %d", w, h);
        return false;
    }
    // The current bindings are queried rather than assumed to be 0, so a render texture can be
    // created while another target is being drawn to.
    GLint oldRBO = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_nOldFBO);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRBO);

    // Starts with a reference count of 1, which this object holds until its destructor.
    m_pTexture = new CCTexture2D();
    if (!m_pTexture->initWithData(nullptr, eFormat, (unsigned)pw, (unsigned)ph, CCSizeMake(pw, ph)))
        return false;
    m_ePixelFormat = eFormat;

    glGenFramebuffers(1, &m_uFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           m_pTexture->getName(), 0);
    if (uDepthStencilFormat != 0) {
        glGenRenderbuffers(1, &m_uDepthRenderBufffer);
        glBindRenderbuffer(GL_RENDERBUFFER, m_uDepthRenderBufffer);
        glRenderbufferStorage(GL_RENDERBUFFER, uDepthStencilFormat, pw, ph);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  m_uDepthRenderBufffer);
        // This format packs depth and stencil together, so the same renderbuffer is attached a
        // second time; other formats get the depth attachment alone.
        if (uDepthStencilFormat == CC_GL_DEPTH24_STENCIL8)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                      m_uDepthRenderBufffer);
    }
    // The status describes the framebuffer bound now, so it is asked for before the old bindings
    // return. Those come back before the test, so a failure leaves the caller's bindings intact
    // too.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindRenderbuffer(GL_RENDERBUFFER, (GLuint)oldRBO);
    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)m_nOldFBO);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        CCLog("cocos2d: CCRenderTexture: could not attach the texture to the framebuffer (0x%x)",
              status);
        return false;
    }
    m_pTexture->setAliasTexParameters();
    // The texture holds premultiplied colours, as everything the engine draws blends them.
    m_pTexture->setHasPremultipliedAlpha(true);

    setSprite(CCSprite::createWithTexture(m_pTexture));
    if (!m_pSprite)
        return false;
    // GL keeps the bottom row first while the sprite takes the first row as the top, so without
    // the flip the picture would stand on its head.
    m_pSprite->setScaleY(-1);
    // The source factor is GL_ONE because the colours are already multiplied by alpha: red at half
    // opacity is stored as 0.5, and GL_SRC_ALPHA would darken it to 0.25.
    ccBlendFunc blend = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    m_pSprite->setBlendFunc(blend);
    // The node's size stays in points, while the texture was sized in pixels.
    setContentSize(CCSizeMake(w, h));
    return true;
}

void CCRenderTexture::setSprite(CCSprite* sprite) {
    if (sprite == m_pSprite)
        return;
    // Retain comes before release, since the old sprite may hold the last other reference to the
    // new one. Null is accepted and leaves the render texture without a sprite.
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(m_pSprite);
    m_pSprite = sprite;
}

void CCRenderTexture::begin() {
    CCDirector* director = CCDirector::sharedDirector();
    // Both matrices are pushed before setProjection() replaces the projection, so that end() can
    // pop back to the caller's. The mode is left at modelview for the nodes drawn next.
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPushMatrix();
    director->setProjection(director->getProjection());

    const CCSize& texSize = m_pTexture->getContentSizeInPixels();
    CCSize size = director->getWinSizeInPixels();
    // With a 960 pixel wide window and a 480 pixel wide texture the ratio is 2. The matrix below
    // then spans -0.5 to 0.5 and scales x by 2, so x = 480 lands where the window's right edge,
    // 960, would be.
    float widthRatio = size.width / texSize.width;
    float heightRatio = size.height / texSize.height;

    glGetIntegerv(GL_VIEWPORT, m_oldViewport);
    glViewport(0, 0, (GLsizei)texSize.width, (GLsizei)texSize.height);

    // Maps the window's coordinates onto the texture: a point at (w, h) of the texture size
    // lands on its top right corner.
    kmMat4 orthoMatrix;
    kmMat4OrthographicProjection(&orthoMatrix, (float)-1.0 / widthRatio, (float)1.0 / widthRatio,
                                 (float)-1.0 / heightRatio, (float)1.0 / heightRatio, -1, 1);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLMultMatrix(&orthoMatrix);
    kmGLMatrixMode(KM_GL_MODELVIEW);

    // Read again on each call, as the current target may differ from the one at init. There is one
    // slot per object, so begin() must not be repeated on the same object before end(); different
    // render textures can nest.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_nOldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFBO);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a) {
    // The zeros for depth and stencil are placeholders: without their bits in the flags those
    // values are not used.
    beginWithClear(r, g, b, a, 0, 0, GL_COLOR_BUFFER_BIT);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue) {
    beginWithClear(r, g, b, a, depthValue, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue,
                                     int stencilValue) {
    beginWithClear(r, g, b, a, depthValue, stencilValue,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue,
                                     int stencilValue, GLbitfield flags) {
    // The texture's framebuffer has to be bound first, or glClear would wipe the caller's target.
    // It stays bound on return, so the caller still has to call end().
    begin();
    GLfloat clearColor[4] = {0, 0, 0, 0};
    GLfloat depthClearValue = 0;
    GLint stencilClearValue = 0;
    if (flags & GL_COLOR_BUFFER_BIT) {
        // Clear values belong to the GL context and not to the framebuffer, so each one changed
        // here is saved and put back for the drawing that follows elsewhere.
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
        glClearColor(r, g, b, a);
    }
    if (flags & GL_DEPTH_BUFFER_BIT) {
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depthClearValue);
        glClearDepthf(depthValue);
    }
    if (flags & GL_STENCIL_BUFFER_BIT) {
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencilClearValue);
        glClearStencil(stencilValue);
    }
    glClear(flags);
    if (flags & GL_COLOR_BUFFER_BIT)
        glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    if (flags & GL_DEPTH_BUFFER_BIT)
        glClearDepthf(depthClearValue);
    if (flags & GL_STENCIL_BUFFER_BIT)
        glClearStencil(stencilClearValue);
}

void CCRenderTexture::end() {
    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)m_nOldFBO);
    glViewport(m_oldViewport[0], m_oldViewport[1], m_oldViewport[2], m_oldViewport[3]);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPopMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPopMatrix();
}

void CCRenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

void CCRenderTexture::clearDepth(float depthValue) {
    begin();
    GLfloat old = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &old);
    glClearDepthf(depthValue);
    // Has no effect when the render texture was created without a depth buffer.
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepthf(old);
    end();
}

void CCRenderTexture::clearStencil(int stencilValue) {
    GLint old = 0;
    // Reading this before begin() gives the same value as after it, because binding a framebuffer
    // does not change the clear values.
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &old);
    begin();
    glClearStencil(stencilValue);
    glClear(GL_STENCIL_BUFFER_BIT);
    glClearStencil(old);
    end();
}

void CCRenderTexture::visit() {
    if (!m_bVisible)
        return;
    kmGLPushMatrix();
    transform();
    // The sprite is visited before draw(), so with auto draw on it shows the texture as it stood
    // before this pass drew the children. Children are not visited here, so without auto draw they
    // do not appear.
    if (m_pSprite)
        m_pSprite->visit();
    draw();
    kmGLPopMatrix();
}

// With auto draw on, the children are drawn into the texture (cleared first when flags say so).
void CCRenderTexture::draw() {
    if (!m_bAutoDraw)
        return;
    begin();
    if (m_uClearFlags) {
        GLfloat oldColor[4] = {0, 0, 0, 0};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, oldColor);
        glClearColor(m_sClearColor.r, m_sClearColor.g, m_sClearColor.b, m_sClearColor.a);
        glClear(m_uClearFlags);
        glClearColor(oldColor[0], oldColor[1], oldColor[2], oldColor[3]);
    }
    // This class replaces CCNode::visit(), so the children must be put in z order here before they
    // are walked.
    sortAllChildren();
    if (m_pChildren) {
        for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
            CCNode* child = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
            // The sprite may have been added as a child as well; drawing it here would sample the
            // texture while it is being rendered to.
            if (child != m_pSprite)
                child->visit();
        }
    }
    end();
}

CCImage* CCRenderTexture::newCCImage(bool flipImage) {
    if (!m_pTexture)
        return nullptr;
    const CCSize& s = m_pTexture->getContentSizeInPixels();
    int w = (int)s.width, h = (int)s.height;
    std::vector<unsigned char> rows((size_t)w * h * 4);
    GLint old = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &old);
    glBindFramebuffer(GL_FRAMEBUFFER, m_uFBO);
    // The rows vector has no padding between rows, and alignment 1 tells GL to write it that way.
    // The read asks for RGBA bytes whatever the texture's own format, hence 4 bytes per pixel.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)old);
    std::vector<unsigned char> out(rows.size());
    for (int y = 0; y < h; ++y) {
        // GL delivers the bottom row first. With h = 3 and flipping on, output rows 0, 1, 2 come
        // from rows 2, 1, 0, which puts the top row first.
        int src = flipImage ? h - 1 - y : y;
        memcpy(&out[(size_t)y * w * 4], &rows[(size_t)src * w * 4], (size_t)w * 4);
    }
    CCImage* image = new CCImage();
    if (!image->initWithImageData(out.data(), (int)out.size(), CCImage::kFmtRawData, w, h, 8)) {
        delete image;
        return nullptr;
    }
    return image;
}

namespace {

// A file name from the scripts is taken relative to the writable path and must stay inside it:
// an absolute name, a ".." part or a link that leads out is refused with a log line. Folders
// of the name are created inside the writable path. Null when refused or not writable.
FILE* openInWritablePath(const char* name, std::string& path) {
    std::string root = CCFileUtils::sharedFileUtils()->getWritablePath();
    if (!CCPathGuard::join(root, name, &path)) {
        CCLog("cocos2d: CCRenderTexture: %s is refused: files are saved inside %s", name,
              root.c_str());
        return nullptr;
    }
    // Keeps the trailing slash: "/data/shots/a.png" gives "/data/shots/".
    std::string folder = path.substr(0, path.rfind('/') + 1);
    if (!CCFileUtils::createDirectories(folder) || !CCPathGuard::isInside(root, folder)) {
        CCLog("cocos2d: CCRenderTexture: cannot create the folder of %s", path.c_str());
        return nullptr;
    }
    // The log line below reads errno, so no other call may come between this one and that.
    FILE* f = CCPathGuard::fopenForWrite(root, path, "wb");
    if (!f)
        CCLog("cocos2d: CCRenderTexture: cannot write %s: %s", path.c_str(), strerror(errno));
    return f;
}

}  // namespace

// The picture is read back before the file is opened, so a failed read leaves a file that
// is already there as it was.
static bool saveImageInWritablePath(CCRenderTexture* texture, const char* name, bool toRGB) {
    if (!name)
        return false;
    // Flipped, because the image is to be written top row first.
    CCImage* image = texture->newCCImage(true);
    if (!image)
        return false;
    std::string path;
    FILE* f = openInWritablePath(name, path);
    // The encoding follows the name alone, while toRGB only decides about the alpha channel. When
    // the file was refused, f is null and the image is not touched.
    bool ok = f && image->saveToStream(f, CCImage::isJpegFileName(name), toRGB);
    image->release();
    return ok;
}

bool CCRenderTexture::saveToFile(const char* szFilePath) {
    return saveImageInWritablePath(this, szFilePath, false);
}

bool CCRenderTexture::saveToFile(const char* name, tCCImageFormat format) {
    // Asking for JPEG with a name such as "a.png" therefore still writes a PNG, but one without
    // alpha.
    return saveImageInWritablePath(this, name, format == kCCImageFormatJPEG);
}

NS_CC_END
