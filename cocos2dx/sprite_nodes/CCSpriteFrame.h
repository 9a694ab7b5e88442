// One picture of a sprite sheet: a texture (or the file it comes from), the rectangle inside
// it, whether that rectangle is stored rotated 90 degrees clockwise, and the trimmed offset
// and untrimmed size of the original picture.
#ifndef __CC_SPRITE_FRAME_H__
#define __CC_SPRITE_FRAME_H__

#include <string>

#include "CCGeometry.h"
#include "CCObject.h"

NS_CC_BEGIN

class CCTexture2D;

class CCSpriteFrame : public CCObject {
public:
    CCSpriteFrame();
    virtual ~CCSpriteFrame();

    // Rectangles and sizes in points.
    static CCSpriteFrame* create(const char* filename, const CCRect& rect);
    static CCSpriteFrame* create(const char* filename, const CCRect& rect, bool rotated,
                                 const CCPoint& offset, const CCSize& originalSize);
    static CCSpriteFrame* createWithTexture(CCTexture2D* pobTexture, const CCRect& rect);
    static CCSpriteFrame* createWithTexture(CCTexture2D* pobTexture, const CCRect& rect,
                                            bool rotated, const CCPoint& offset,
                                            const CCSize& originalSize);

    bool initWithTexture(CCTexture2D* pobTexture, const CCRect& rect);
    bool initWithTextureFilename(const char* filename, const CCRect& rect);
    // Rectangles and sizes in pixels.
    bool initWithTexture(CCTexture2D* pobTexture, const CCRect& rect, bool rotated,
                         const CCPoint& offset, const CCSize& originalSize);
    bool initWithTextureFilename(const char* filename, const CCRect& rect, bool rotated,
                                 const CCPoint& offset, const CCSize& originalSize);

    const CCRect& getRectInPixels() const { return m_obRectInPixels; }
    void setRectInPixels(const CCRect& rectInPixels);
    bool isRotated() const { return m_bRotated; }
    void setRotated(bool bRotated) { m_bRotated = bRotated; }
    const CCRect& getRect() const { return m_obRect; }
    void setRect(const CCRect& rect);
    const CCPoint& getOffsetInPixels() const { return m_obOffsetInPixels; }
    void setOffsetInPixels(const CCPoint& offsetInPixels);
    const CCSize& getOriginalSizeInPixels() const { return m_obOriginalSizeInPixels; }
    void setOriginalSizeInPixels(const CCSize& sizeInPixels) {
        m_obOriginalSizeInPixels = sizeInPixels;
    }
    const CCSize& getOriginalSize() const { return m_obOriginalSize; }
    void setOriginalSize(const CCSize& sizeInPoints) { m_obOriginalSize = sizeInPoints; }
    const CCPoint& getOffset() const { return m_obOffset; }
    void setOffset(const CCPoint& offsets);

    // The texture, loaded from the frame's file on first use when the frame was made from one.
    CCTexture2D* getTexture();
    void setTexture(CCTexture2D* pobTexture);
    const std::string& getTextureFilename() const { return m_strTextureFilename; }

    virtual CCObject* copyWithZone(CCZone* pZone);

protected:
    CCPoint m_obOffset;
    CCSize m_obOriginalSize;
    CCRect m_obRectInPixels;
    bool m_bRotated;
    CCRect m_obRect;
    CCPoint m_obOffsetInPixels;
    CCSize m_obOriginalSizeInPixels;
    CCTexture2D* m_pobTexture;
    std::string m_strTextureFilename;
};

NS_CC_END

#endif
