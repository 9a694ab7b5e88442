// A GL texture made from an image or raw pixels, in one of the engine's pixel formats.
#ifndef __CC_TEXTURE2D_H__
#define __CC_TEXTURE2D_H__

#include "CCGL.h"
#include "CCGeometry.h"
#include "CCObject.h"

NS_CC_BEGIN

class CCImage;
class CCGLProgram;

typedef enum {
    kCCTexture2DPixelFormat_RGBA8888,
    kCCTexture2DPixelFormat_RGB888,
    kCCTexture2DPixelFormat_RGB565,
    kCCTexture2DPixelFormat_A8,
    kCCTexture2DPixelFormat_I8,
    kCCTexture2DPixelFormat_AI88,
    kCCTexture2DPixelFormat_RGBA4444,
    kCCTexture2DPixelFormat_RGB5A1,
    kCCTexture2DPixelFormat_PVRTC4,
    kCCTexture2DPixelFormat_PVRTC2,
    kCCTexture2DPixelFormat_Default = kCCTexture2DPixelFormat_RGBA8888,
} CCTexture2DPixelFormat;

typedef struct _ccTexParams {
    GLuint minFilter;
    GLuint magFilter;
    GLuint wrapS;
    GLuint wrapT;
} ccTexParams;

class CCTexture2D : public CCObject {
public:
    CCTexture2D();
    virtual ~CCTexture2D();

    // Uploads pixels (already in pixelFormat, rows top first, tightly packed) of
    // pixelsWide x pixelsHigh; contentSize is in pixels. Null data gives a cleared texture.
    bool initWithData(const void* data, CCTexture2DPixelFormat pixelFormat, unsigned int pixelsWide,
                      unsigned int pixelsHigh, const CCSize& contentSize);
    // Uploads a decoded image, converted to the default alpha format (opaque images to RGB888).
    bool initWithImage(CCImage* uiImage);

    // Draws the whole texture with its lower left corner at point, or stretched over rect.
    void drawAtPoint(const CCPoint& point);
    void drawInRect(const CCRect& rect);

    void setTexParameters(ccTexParams* texParams);
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    void generateMipmap();

    const char* stringForFormat();
    unsigned int bitsPerPixelForFormat();
    unsigned int bitsPerPixelForFormat(CCTexture2DPixelFormat format);

    static void setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format);
    static CCTexture2DPixelFormat defaultAlphaPixelFormat();
    static void PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);

    const CCSize& getContentSizeInPixels() { return m_tContentSize; }
    // Content size in points (pixels divided by the content scale factor).
    CCSize getContentSize();
    bool hasPremultipliedAlpha() const { return m_bHasPremultipliedAlpha; }
    bool hasMipmaps() const { return m_bHasMipmaps; }

    CCTexture2DPixelFormat getPixelFormat() const { return m_ePixelFormat; }
    unsigned int getPixelsWide() const { return m_uPixelsWide; }
    unsigned int getPixelsHigh() const { return m_uPixelsHigh; }
    GLuint getName() const { return m_uName; }
    GLfloat getMaxS() const { return m_fMaxS; }
    void setMaxS(GLfloat maxS) { m_fMaxS = maxS; }
    GLfloat getMaxT() const { return m_fMaxT; }
    void setMaxT(GLfloat maxT) { m_fMaxT = maxT; }
    CCGLProgram* getShaderProgram() const { return m_pShaderProgram; }
    void setShaderProgram(CCGLProgram* program);

    // For the render texture: the texture it draws into carries straight or premultiplied alpha.
    void setHasPremultipliedAlpha(bool value) { m_bHasPremultipliedAlpha = value; }

private:
    CCTexture2DPixelFormat m_ePixelFormat;
    unsigned int m_uPixelsWide;
    unsigned int m_uPixelsHigh;
    GLuint m_uName;
    GLfloat m_fMaxS;
    GLfloat m_fMaxT;
    CCSize m_tContentSize;
    bool m_bHasPremultipliedAlpha;
    bool m_bHasMipmaps;
    CCGLProgram* m_pShaderProgram;
};

NS_CC_END

#endif
