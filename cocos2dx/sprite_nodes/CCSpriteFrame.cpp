/*
 * Builds sprite frames from a texture or an image file name and keeps their geometry in pixels and
 * in points side by side. The create functions end in one of two full initialisers, which take
 * pixels and derive the points by dividing by the content scale; the short forms convert from
 * points first. A frame made from a file name holds no texture of its own, so getTexture() asks
 * the shared texture cache. A texture set on the frame is held by one reference, given up in the
 * destructor.
 */
#include "CCSpriteFrame.h"

#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "ccSpriteUtils.h"

NS_CC_BEGIN

CCSpriteFrame::CCSpriteFrame() : m_bRotated(false), m_pobTexture(nullptr) {}

CCSpriteFrame::~CCSpriteFrame() {
    CC_SAFE_RELEASE(m_pobTexture);
}

CCSpriteFrame* CCSpriteFrame::create(const char* filename, const CCRect& rect) {
    CCSpriteFrame* f = new CCSpriteFrame();
    if (f->initWithTextureFilename(filename, rect)) {
        f->autorelease();
        return f;
    }
    delete f;
    return nullptr;
}

// The geometry goes unchanged to the full initialiser, which reads it as pixels; create() with a
// rectangle alone takes points.
CCSpriteFrame* CCSpriteFrame::create(const char* filename, const CCRect& rect, bool rotated,
                                     const CCPoint& offset, const CCSize& originalSize) {
    CCSpriteFrame* f = new CCSpriteFrame();
    if (f->initWithTextureFilename(filename, rect, rotated, offset, originalSize)) {
        f->autorelease();
        return f;
    }
    delete f;
    return nullptr;
}

CCSpriteFrame* CCSpriteFrame::createWithTexture(CCTexture2D* texture, const CCRect& rect) {
    CCSpriteFrame* f = new CCSpriteFrame();
    if (f->initWithTexture(texture, rect)) {
        f->autorelease();
        return f;
    }
    delete f;
    return nullptr;
}

CCSpriteFrame* CCSpriteFrame::createWithTexture(CCTexture2D* texture, const CCRect& rect,
                                                bool rotated, const CCPoint& offset,
                                                const CCSize& originalSize) {
    CCSpriteFrame* f = new CCSpriteFrame();
    if (f->initWithTexture(texture, rect, rotated, offset, originalSize)) {
        f->autorelease();
        return f;
    }
    delete f;
    return nullptr;
}

bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, const CCRect& rect) {
    // With a content scale of 2, a rectangle of (10, 20, 30, 40) points becomes (20, 40, 60, 80)
    // pixels. The untrimmed size is then 60 by 80 with no offset, so nothing counts as trimmed.
    CCRect pixels = ccRectPointsToPixels(rect);
    return initWithTexture(texture, pixels, false, CCPointZero, pixels.size);
}

bool CCSpriteFrame::initWithTextureFilename(const char* filename, const CCRect& rect) {
    CCRect pixels = ccRectPointsToPixels(rect);
    return initWithTextureFilename(filename, pixels, false, CCPointZero, pixels.size);
}

bool CCSpriteFrame::initWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated,
                                    const CCPoint& offset, const CCSize& originalSize) {
    setTexture(texture);
    m_obRectInPixels = rect;
    m_obRect = ccRectPixelsToPoints(rect);
    m_obOffsetInPixels = offset;
    m_obOffset = ccPointPixelsToPoints(offset);
    m_obOriginalSizeInPixels = originalSize;
    m_obOriginalSize = ccSizePixelsToPoints(originalSize);
    m_bRotated = rotated;
    return true;
}

bool CCSpriteFrame::initWithTextureFilename(const char* filename, const CCRect& rect, bool rotated,
                                            const CCPoint& offset, const CCSize& originalSize) {
    if (!filename)
        return false;
    // Drops an earlier texture, because getTexture() prefers a set texture to the file name.
    setTexture(nullptr);
    m_strTextureFilename = filename;
    m_obRectInPixels = rect;
    m_obRect = ccRectPixelsToPoints(rect);
    m_obOffsetInPixels = offset;
    m_obOffset = ccPointPixelsToPoints(offset);
    m_obOriginalSizeInPixels = originalSize;
    m_obOriginalSize = ccSizePixelsToPoints(originalSize);
    m_bRotated = rotated;
    return true;
}

void CCSpriteFrame::setRect(const CCRect& rect) {
    m_obRect = rect;
    m_obRectInPixels = ccRectPointsToPixels(rect);
}

void CCSpriteFrame::setRectInPixels(const CCRect& rectInPixels) {
    m_obRectInPixels = rectInPixels;
    m_obRect = ccRectPixelsToPoints(rectInPixels);
}

void CCSpriteFrame::setOffset(const CCPoint& offsets) {
    m_obOffset = offsets;
    m_obOffsetInPixels = ccPointPointsToPixels(offsets);
}

void CCSpriteFrame::setOffsetInPixels(const CCPoint& offsetInPixels) {
    m_obOffsetInPixels = offsetInPixels;
    m_obOffset = ccPointPixelsToPoints(offsetInPixels);
}

CCTexture2D* CCSpriteFrame::getTexture() {
    if (m_pobTexture)
        return m_pobTexture;
    // The result is not stored in m_pobTexture, so each call for such a frame goes to the texture
    // cache again.
    if (!m_strTextureFilename.empty())
        return CCTextureCache::sharedTextureCache()->addImage(m_strTextureFilename.c_str());
    return nullptr;
}

void CCSpriteFrame::setTexture(CCTexture2D* texture) {
    if (m_pobTexture == texture)
        return;
    // The new texture is retained before the old one is released, so it cannot be freed in
    // between.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pobTexture);
    m_pobTexture = texture;
}

CCObject* CCSpriteFrame::copyWithZone(CCZone*) {
    CCSpriteFrame* copy = new CCSpriteFrame();
    // Copies from the pixel values, from which the initialiser works out the points again. The
    // caller owns the copy, which is not autoreleased. When a texture is set, the copy does not
    // take over the file name.
    if (m_pobTexture)
        copy->initWithTexture(m_pobTexture, m_obRectInPixels, m_bRotated, m_obOffsetInPixels,
                              m_obOriginalSizeInPixels);
    else
        copy->initWithTextureFilename(m_strTextureFilename.c_str(), m_obRectInPixels, m_bRotated,
                                      m_obOffsetInPixels, m_obOriginalSizeInPixels);
    return copy;
}

NS_CC_END
