// A textured quad node: a rectangle of a texture (possibly stored rotated in a sheet), flipped,
// tinted and faded, drawn on its own or as part of a CCSpriteBatchNode.
#ifndef __CC_SPRITE_H__
#define __CC_SPRITE_H__

#include <string>

#include "CCNode.h"
#include "CCProtocols.h"
#include "ccTypes.h"

NS_CC_BEGIN

class CCSpriteBatchNode;
class CCSpriteFrame;
class CCTexture2D;
class CCTextureAtlas;

#define CCSpriteIndexNotInitialized 0xffffffff

class CCSprite : public CCNodeRGBA, public CCTextureProtocol {
public:
    CCSprite();
    virtual ~CCSprite();

    // An empty sprite (no texture: nothing shows until a frame or texture is given).
    static CCSprite* create();
    // From an image file; an image carrying the image signature is deciphered first.
    static CCSprite* create(const char* pszFileName);
    // From a rectangle of an image file, read as it is.
    static CCSprite* create(const char* pszFileName, const CCRect& rect);
    static CCSprite* createWithTexture(CCTexture2D* pTexture);
    static CCSprite* createWithTexture(CCTexture2D* pTexture, const CCRect& rect);
    static CCSprite* createWithSpriteFrame(CCSpriteFrame* pSpriteFrame);
    // Null (with a log line) when no frame of that name is cached.
    static CCSprite* createWithSpriteFrameName(const char* pszSpriteFrameName);

    virtual bool init();
    virtual bool initWithTexture(CCTexture2D* pTexture);
    virtual bool initWithTexture(CCTexture2D* pTexture, const CCRect& rect);
    virtual bool initWithTexture(CCTexture2D* pTexture, const CCRect& rect, bool rotated);
    virtual bool initWithSpriteFrame(CCSpriteFrame* pSpriteFrame);
    virtual bool initWithSpriteFrameName(const char* pszSpriteFrameName);
    virtual bool initWithFile(const char* pszFilename);
    virtual bool initWithFile(const char* pszFilename, const CCRect& rect);

    // CCTextureProtocol
    virtual void setTexture(CCTexture2D* texture);
    virtual CCTexture2D* getTexture(void);
    inline void setBlendFunc(ccBlendFunc blendFunc) { m_sBlendFunc = blendFunc; }
    inline ccBlendFunc getBlendFunc(void) { return m_sBlendFunc; }

    // CCNode
    virtual void setScaleX(float fScaleX);
    virtual void setScaleY(float fScaleY);
    virtual void setPosition(const CCPoint& pos);
    virtual void setPosition(float x, float y) { setPosition(CCPoint(x, y)); }
    virtual void setRotation(float fRotation);
    virtual void setRotationX(float fRotationX);
    virtual void setRotationY(float fRotationY);
    virtual void setSkewX(float sx);
    virtual void setSkewY(float sy);
    virtual void removeChild(CCNode* pChild, bool bCleanup);
    using CCNode::removeChild;
    virtual void removeAllChildrenWithCleanup(bool bCleanup);
    virtual void reorderChild(CCNode* pChild, int zOrder);
    virtual void addChild(CCNode* pChild);
    virtual void addChild(CCNode* pChild, int zOrder);
    virtual void addChild(CCNode* pChild, int zOrder, int tag);
    virtual void sortAllChildren();
    virtual void setScale(float fScale);
    virtual void setScale(float fScaleX, float fScaleY);
    virtual void setVertexZ(float fVertexZ);
    virtual void setAnchorPoint(const CCPoint& anchor);
    virtual void ignoreAnchorPointForPosition(bool value);
    virtual void setVisible(bool bVisible);
    virtual void draw(void);

    // CCRGBAProtocol
    virtual void setColor(const ccColor3B& color3);
    virtual void updateDisplayedColor(const ccColor3B& parentColor);
    virtual void setOpacity(GLubyte opacity);
    virtual void setOpacityModifyRGB(bool modify);
    virtual bool isOpacityModifyRGB(void);
    virtual void updateDisplayedOpacity(GLubyte parentOpacity);

    // Batch support: the sprite writes its quad into the batch's atlas.
    virtual void updateTransform(void);
    virtual CCSpriteBatchNode* getBatchNode(void) { return m_pobBatchNode; }
    virtual void setBatchNode(CCSpriteBatchNode* pobSpriteBatchNode);

    // Frames.
    virtual void setTextureRect(const CCRect& rect);
    virtual void setTextureRect(const CCRect& rect, bool rotated, const CCSize& untrimmedSize);
    virtual void setVertexRect(const CCRect& rect);
    virtual void setDisplayFrame(CCSpriteFrame* pNewFrame);
    virtual bool isFrameDisplayed(CCSpriteFrame* pFrame);
    // A new autoreleased frame describing what the sprite shows now.
    virtual CCSpriteFrame* displayFrame(void);
    // Shows frame number frameIndex of a cached animation.
    virtual void setDisplayFrameWithAnimationName(const char* animationName, int frameIndex);

    virtual bool isDirty(void) { return m_bDirty; }
    virtual void setDirty(bool bDirty) { m_bDirty = bDirty; }
    inline ccV3F_C4B_T2F_Quad getQuad(void) { return m_sQuad; }
    inline bool isTextureRectRotated(void) { return m_bRectRotated; }
    inline unsigned int getAtlasIndex(void) { return m_uAtlasIndex; }
    inline void setAtlasIndex(unsigned int uAtlasIndex) { m_uAtlasIndex = uAtlasIndex; }
    inline const CCRect& getTextureRect(void) { return m_obRect; }
    inline CCTextureAtlas* getTextureAtlas(void) { return m_pobTextureAtlas; }
    inline void setTextureAtlas(CCTextureAtlas* pobTextureAtlas) {
        m_pobTextureAtlas = pobTextureAtlas;
    }
    inline const CCPoint& getOffsetPosition(void) { return m_obOffsetPosition; }

    bool isFlipX(void) { return m_bFlipX; }
    void setFlipX(bool bFlipX);
    bool isFlipY(void) { return m_bFlipY; }
    void setFlipY(bool bFlipY);

    // Marks the sprite and its sprite children for a quad update in the batch.
    virtual void setDirtyRecursively(bool bValue);

protected:
    void updateColor(void);
    virtual void setTextureCoords(const CCRect& rect);
    virtual void updateBlendFunc(void);
    virtual void setReorderChildDirtyRecursively(void);
    void setDirtyIfBatched();
    void writeLocalVertices();

    CCTextureAtlas* m_pobTextureAtlas;
    unsigned int m_uAtlasIndex;
    CCSpriteBatchNode* m_pobBatchNode;

    bool m_bDirty;
    bool m_bRecursiveDirty;
    bool m_bHasChildren;
    bool m_bShouldBeHidden;
    CCAffineTransform m_transformToBatch;

    ccBlendFunc m_sBlendFunc;
    CCTexture2D* m_pobTexture;

    CCRect m_obRect;
    bool m_bRectRotated;

    CCPoint m_obOffsetPosition;
    CCPoint m_obUnflippedOffsetPositionFromCenter;

    ccV3F_C4B_T2F_Quad m_sQuad;

    bool m_bOpacityModifyRGB;
    bool m_bFlipX;
    bool m_bFlipY;

    friend class CCSpriteBatchNode;
};

NS_CC_END

#endif
