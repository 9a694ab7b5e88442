// An offscreen target: nodes visited between begin() and end() are drawn into a texture
// (through a framebuffer object) that the render texture's sprite shows.
#ifndef __CC_RENDER_TEXTURE_H__
#define __CC_RENDER_TEXTURE_H__

#include "CCGL.h"
#include "CCImage.h"
#include "CCNode.h"
#include "CCSprite.h"
#include "CCTexture2D.h"

NS_CC_BEGIN

typedef enum eImageFormat {
    kCCImageFormatJPEG = 0,
    kCCImageFormatPNG = 1,
} tCCImageFormat;

class CCRenderTexture : public CCNode {
public:
    CCRenderTexture();
    virtual ~CCRenderTexture();

    // Size in points; uDepthStencilFormat 0 (none), GL_DEPTH_COMPONENT16 or GL_DEPTH24_STENCIL8.
    static CCRenderTexture* create(int w, int h, CCTexture2DPixelFormat eFormat,
                                   GLuint uDepthStencilFormat);
    static CCRenderTexture* create(int w, int h, CCTexture2DPixelFormat eFormat);
    static CCRenderTexture* create(int w, int h);

    bool initWithWidthAndHeight(int w, int h, CCTexture2DPixelFormat eFormat);
    bool initWithWidthAndHeight(int w, int h, CCTexture2DPixelFormat eFormat,
                                GLuint uDepthStencilFormat);

    // Redirects drawing into the texture, with the window's projection mapped onto it.
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(float r, float g, float b, float a, float depthValue);
    void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
    inline void endToLua() { end(); }
    // Back to the framebuffer and viewport that were current before begin().
    void end();

    void clear(float r, float g, float b, float a);
    void clearDepth(float depthValue);
    void clearStencil(int stencilValue);

    // The texture's pixels as an image, top row first; the caller releases it.
    CCImage* newCCImage(bool flipImage = true);
    // Writes the pixels as PNG (JPEG for a ".jpg" or ".jpeg" name) to a file of that name
    // inside the writable path (CCFileUtils::getWritablePath), creating its folders there. An
    // absolute name, a ".." part or a link leading out is refused with a log line.
    bool saveToFile(const char* szFilePath);
    // The same; kCCImageFormatJPEG drops the alpha channel.
    bool saveToFile(const char* name, tCCImageFormat format);

    virtual void visit();
    virtual void draw();

    CCSprite* getSprite() { return m_pSprite; }
    void setSprite(CCSprite* sprite);

    bool isAutoDraw() const { return m_bAutoDraw; }
    void setAutoDraw(bool bAutoDraw) { m_bAutoDraw = bAutoDraw; }
    unsigned int getClearFlags() const { return m_uClearFlags; }
    void setClearFlags(unsigned int uClearFlags) { m_uClearFlags = uClearFlags; }
    const ccColor4F& getClearColor() const { return m_sClearColor; }
    void setClearColor(const ccColor4F& clearColor) { m_sClearColor = clearColor; }
    float getClearDepth() const { return m_fClearDepth; }
    void setClearDepth(float fClearDepth) { m_fClearDepth = fClearDepth; }
    int getClearStencil() const { return m_nClearStencil; }
    void setClearStencil(int fClearStencil) { m_nClearStencil = fClearStencil; }

protected:
    void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                        GLbitfield flags);

    GLuint m_uFBO;
    GLuint m_uDepthRenderBufffer;
    GLint m_nOldFBO;
    GLint m_oldViewport[4];
    CCTexture2D* m_pTexture;
    CCSprite* m_pSprite;
    CCTexture2DPixelFormat m_ePixelFormat;
    GLbitfield m_uClearFlags;
    ccColor4F m_sClearColor;
    GLclampf m_fClearDepth;
    GLint m_nClearStencil;
    bool m_bAutoDraw;
};

NS_CC_END

#endif
