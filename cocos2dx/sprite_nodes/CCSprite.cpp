/*
 * Shows a rectangle of a texture, either by its own draw call or as one quad in the atlas of a
 * batch node. Texture, rectangle, flip and colour setters all end in m_sQuad. Unbatched, the quad
 * holds vertices in the sprite's own space and draw sends it to GL. Batched, draw does nothing:
 * transform setters mark the sprite and its descendants dirty, and updateTransform later writes
 * vertices in the batch's space to the atlas slot. setBatchNode moves a sprite and its subtree
 * between the two modes.
 */
#include "CCSprite.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "CCAnimation.h"
#include "CCAnimationCache.h"
#include "CCCommon.h"
#include "CCGLProgram.h"
#include "CCImage.h"
#include "CCShaderCache.h"
#include "CCSpriteBatchNode.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "CCTexture2D.h"
#include "CCTextureAtlas.h"
#include "CCTextureCache.h"
#include "ccGLStateCache.h"
#include "ccSpriteUtils.h"
#include "kazmath/GL/matrix.h"

NS_CC_BEGIN

namespace {

// Key of the texture of sprites made without one: 2 x 2 opaque white pixels.
const char* kWhiteTextureKey = "/cc_2x2_white_image";

// White texels leave the vertex colour unchanged, so a sprite without a texture shows as a plain
// coloured rectangle. The texture cache keeps the result under the key, and later calls find it
// there.
CCTexture2D* whiteTexture() {
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    if (CCTexture2D* t = cache->textureForKey(kWhiteTextureKey))
        return t;
    // 2 x 2 pixels of 4 bytes are 16 bytes, with 8 bits per component.
    static unsigned char white[2 * 2 * 4];
    memset(white, 0xFF, sizeof white);
    CCImage* image = new CCImage();
    CCTexture2D* texture = nullptr;
    if (image->initWithImageData(white, sizeof white, CCImage::kFmtRawData, 2, 2, 8))
        texture = cache->addUIImage(image, kWhiteTextureKey);
    image->release();
    return texture;
}

}  // namespace

// The create methods share one pattern: a sprite that initialises is autoreleased, so the caller
// retains it to keep it; one that fails is deleted at once and null is returned.
CCSprite* CCSprite::create() {
    CCSprite* s = new CCSprite();
    if (s->init()) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

CCSprite* CCSprite::create(const char* pszFileName) {
    CCSprite* s = new CCSprite();
    if (s->initWithFile(pszFileName)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

CCSprite* CCSprite::create(const char* pszFileName, const CCRect& rect) {
    CCSprite* s = new CCSprite();
    if (s->initWithFile(pszFileName, rect)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

// A null texture gives null here, while the overload with a rectangle accepts it and uses the
// white texture.
CCSprite* CCSprite::createWithTexture(CCTexture2D* pTexture) {
    CCSprite* s = new CCSprite();
    if (s->initWithTexture(pTexture)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

CCSprite* CCSprite::createWithTexture(CCTexture2D* pTexture, const CCRect& rect) {
    CCSprite* s = new CCSprite();
    if (s->initWithTexture(pTexture, rect)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

CCSprite* CCSprite::createWithSpriteFrame(CCSpriteFrame* pSpriteFrame) {
    CCSprite* s = new CCSprite();
    if (pSpriteFrame && s->initWithSpriteFrame(pSpriteFrame)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

// The frame has to be in the sprite frame cache already; no sheet is loaded here.
CCSprite* CCSprite::createWithSpriteFrameName(const char* pszSpriteFrameName) {
    CCSpriteFrame* frame =
        CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(pszSpriteFrameName);
    if (!frame) {
        CCLog("cocos2d: Invalid spriteFrameName: %s",
              pszSpriteFrameName ? pszSpriteFrameName : "(null)");
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

// Leaves the sprite without texture and shader program; one of the init methods must follow before
// it can be drawn.
CCSprite::CCSprite()
    : m_pobTextureAtlas(nullptr),
      m_uAtlasIndex(CCSpriteIndexNotInitialized),
      m_pobBatchNode(nullptr),
      m_bDirty(false),
      m_bRecursiveDirty(false),
      m_bHasChildren(false),
      m_bShouldBeHidden(false),
      m_transformToBatch(CCAffineTransformIdentity),
      m_pobTexture(nullptr),
      m_bRectRotated(false),
      m_bOpacityModifyRGB(true),
      m_bFlipX(false),
      m_bFlipY(false) {
    m_sBlendFunc.src = CC_BLEND_SRC;
    m_sBlendFunc.dst = CC_BLEND_DST;
    memset(&m_sQuad, 0, sizeof m_sQuad);
}

// The texture is retained by setTexture. The batch node is a plain pointer, which
// setBatchNode(nullptr) clears when the sprite leaves the batch.
CCSprite::~CCSprite() {
    CC_SAFE_RELEASE(m_pobTexture);
}

// Gives a sprite of size 0 x 0 with the white texture; setTextureRect gives it an extent.
bool CCSprite::init() {
    return initWithTexture(nullptr, CCRectZero);
}

bool CCSprite::initWithTexture(CCTexture2D* pTexture) {
    if (!pTexture)
        return false;
    CCRect rect = CCRectZero;
    // Covers the whole texture, in points.
    rect.size = pTexture->getContentSize();
    return initWithTexture(pTexture, rect);
}

bool CCSprite::initWithTexture(CCTexture2D* pTexture, const CCRect& rect) {
    return initWithTexture(pTexture, rect, false);
}

// The other init methods end here. The order matters: the batch pointer is cleared first so that
// setTexture stores the texture, and the texture is set before the rectangle because the texture
// coordinates are fractions of its size.
bool CCSprite::initWithTexture(CCTexture2D* pTexture, const CCRect& rect, bool rotated) {
    if (!CCNodeRGBA::init())
        return false;
    m_pobBatchNode = nullptr;
    m_bRecursiveDirty = false;
    setDirty(false);
    m_bOpacityModifyRGB = true;
    m_sBlendFunc.src = CC_BLEND_SRC;
    m_sBlendFunc.dst = CC_BLEND_DST;
    m_bFlipX = m_bFlipY = false;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_obOffsetPosition = CCPointZero;
    m_bHasChildren = false;

    memset(&m_sQuad, 0, sizeof(m_sQuad));
    ccColor4B white = {255, 255, 255, 255};
    // Full white until setTexture or a colour setter recomputes the colours.
    m_sQuad.bl.colors = m_sQuad.br.colors = m_sQuad.tl.colors = m_sQuad.tr.colors = white;

    setShaderProgram(
        CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    setTexture(pTexture);
    setTextureRect(rect, rotated, rect.size);
    // Resets the atlas index and the atlas as well.
    setBatchNode(nullptr);
    return true;
}

bool CCSprite::initWithFile(const char* pszFilename) {
    if (!pszFilename)
        return false;
    // This overload loads through addEncryptedImage, the one with a rectangle through addImage.
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addEncryptedImage(pszFilename);
    if (!texture)
        return false;
    CCRect rect = CCRectZero;
    rect.size = texture->getContentSize();
    return initWithTexture(texture, rect);
}

bool CCSprite::initWithFile(const char* pszFilename, const CCRect& rect) {
    if (!pszFilename)
        return false;
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(pszFilename);
    if (!texture)
        return false;
    return initWithTexture(texture, rect);
}

bool CCSprite::initWithSpriteFrame(CCSpriteFrame* pSpriteFrame) {
    if (!pSpriteFrame)
        return false;
    // Sets the sprite up with an unrotated rectangle first; setDisplayFrame then applies the
    // rotation, trim offset and original size of the frame.
    bool ok = initWithTexture(pSpriteFrame->getTexture(), pSpriteFrame->getRect());
    if (ok)
        setDisplayFrame(pSpriteFrame);
    return ok;
}

bool CCSprite::initWithSpriteFrameName(const char* pszSpriteFrameName) {
    if (!pszSpriteFrameName)
        return false;
    // An unknown name yields a null frame, which initWithSpriteFrame refuses.
    return initWithSpriteFrame(
        CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(pszSpriteFrameName));
}

void CCSprite::setTextureRect(const CCRect& rect) {
    setTextureRect(rect, false, rect.size);
}

// rect is the trimmed part stored in the texture, untrimmedSize the size the sprite counts as. The
// rotation flag, content size and m_obRect are set first because the steps after them read these.
void CCSprite::setTextureRect(const CCRect& rect, bool rotated, const CCSize& untrimmedSize) {
    m_bRectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    // The offset is measured between the centres of trimmed and full image and becomes the lower
    // left corner. With a content of 100 x 80, a rectangle of 60 x 40 and an offset of (5, -10),
    // the corner is (5 + 20, -10 + 20) = (25, 10); flipped in x it is (-5 + 20, 10) = (15, 10).
    CCPoint relativeOffset = m_obUnflippedOffsetPositionFromCenter;
    if (m_bFlipX)
        relativeOffset.x = -relativeOffset.x;
    if (m_bFlipY)
        relativeOffset.y = -relativeOffset.y;
    m_obOffsetPosition.x = relativeOffset.x + (m_obContentSize.width - m_obRect.size.width) / 2;
    m_obOffsetPosition.y = relativeOffset.y + (m_obContentSize.height - m_obRect.size.height) / 2;

    // A batched sprite needs its transform for the vertices, so they wait for updateTransform.
    if (m_pobBatchNode)
        setDirty(true);
    else
        writeLocalVertices();
}

// Vertices in the sprite's own space: a corner at (25, 10) and a rectangle of 60 x 40 span x 25 to
// 85 and y 10 to 50.
void CCSprite::writeLocalVertices() {
    float x1 = m_obOffsetPosition.x, y1 = m_obOffsetPosition.y;
    float x2 = x1 + m_obRect.size.width, y2 = y1 + m_obRect.size.height;
    m_sQuad.bl.vertices = vertex3(x1, y1, 0);
    m_sQuad.br.vertices = vertex3(x2, y1, 0);
    m_sQuad.tl.vertices = vertex3(x1, y2, 0);
    m_sQuad.tr.vertices = vertex3(x2, y2, 0);
}

void CCSprite::setVertexRect(const CCRect& rect) {
    m_obRect = rect;
}

// Texture coordinates of the rectangle; a rotated rectangle is stored turned 90 degrees
// clockwise in its sheet, so its width runs down the texture.
void CCSprite::setTextureCoords(const CCRect& rectInPoints) {
    // The texture is measured in pixels below, so the rectangle has to be too.
    CCRect rect = ccRectPointsToPixels(rectInPoints);
    CCTexture2D* tex = m_pobBatchNode ? m_pobTextureAtlas->getTexture() : m_pobTexture;
    // Without a texture size there is nothing to divide by, and the old coordinates stay.
    if (!tex || tex->getPixelsWide() == 0 || tex->getPixelsHigh() == 0)
        return;
    float atlasWidth = (float)tex->getPixelsWide();
    float atlasHeight = (float)tex->getPixelsHigh();
    float left, right, top, bottom;
    // Width and height change places on the sheet. A 60 x 40 rectangle at (10, 20) of a 200 x 200
    // texture spans 10 to 50 across and 20 to 80 down, so left is 0.05, right 0.25, top 0.1 and
    // bottom 0.4.
    if (m_bRectRotated) {
        left = rect.origin.x / atlasWidth;
        right = (rect.origin.x + rect.size.height) / atlasWidth;
        top = rect.origin.y / atlasHeight;
        bottom = (rect.origin.y + rect.size.width) / atlasHeight;
        // The sprite's x axis runs down the texture here, so a flip in x swaps top and bottom, and
        // a flip in y swaps left and right.
        if (m_bFlipX)
            std::swap(top, bottom);
        if (m_bFlipY)
            std::swap(left, right);
        m_sQuad.bl.texCoords = tex2(left, top);
        m_sQuad.br.texCoords = tex2(left, bottom);
        m_sQuad.tl.texCoords = tex2(right, top);
        m_sQuad.tr.texCoords = tex2(right, bottom);
    } else {
        // The same rectangle unrotated gives left 0.05, right 0.35, top 0.1 and bottom 0.3. The
        // lower corners take the larger value because texture rows count down from the top of the
        // image.
        left = rect.origin.x / atlasWidth;
        right = (rect.origin.x + rect.size.width) / atlasWidth;
        top = rect.origin.y / atlasHeight;
        bottom = (rect.origin.y + rect.size.height) / atlasHeight;
        if (m_bFlipX)
            std::swap(left, right);
        if (m_bFlipY)
            std::swap(top, bottom);
        m_sQuad.bl.texCoords = tex2(left, bottom);
        m_sQuad.br.texCoords = tex2(right, bottom);
        m_sQuad.tl.texCoords = tex2(left, top);
        m_sQuad.tr.texCoords = tex2(right, top);
    }
}

// Writes the quad, in the batch node's space, into the batch's atlas when anything changed.
void CCSprite::updateTransform(void) {
    if (isDirty()) {
        // Null for a sprite directly under the batch node, whose own transform already leads into
        // the batch's space.
        CCSprite* parentSprite = (m_pParent && m_pParent != (CCNode*)m_pobBatchNode)
                                     ? dynamic_cast<CCSprite*>(m_pParent)
                                     : nullptr;
        // A hidden sprite keeps its atlas slot but shrinks to a point, which covers no pixels. The
        // flag passes the hiding on to child sprites, which test it on their parent.
        if (!m_bVisible || (parentSprite && parentSprite->m_bShouldBeHidden)) {
            m_sQuad.br.vertices = m_sQuad.tl.vertices = m_sQuad.tr.vertices = m_sQuad.bl.vertices =
                vertex3(0, 0, 0);
            m_bShouldBeHidden = true;
        } else {
            m_bShouldBeHidden = false;
            // The parent's matrix is current, because a parent updates itself before it descends
            // to its children.
            if (!parentSprite)
                m_transformToBatch = nodeToParentTransform();
            else
                m_transformToBatch = CCAffineTransformConcat(nodeToParentTransform(),
                                                             parentSprite->m_transformToBatch);

            const CCSize& size = m_obRect.size;
            float x1 = m_obOffsetPosition.x, y1 = m_obOffsetPosition.y;
            float x2 = x1 + size.width, y2 = y1 + size.height;
            // Applies x' = a*x + c*y + tx and y' = b*x + d*y + ty to the four corners; sr2 is -c,
            // hence the minus signs. With a = 0, b = 1, c = -1, d = 0 and a translation of (100,
            // 50), the corner (10, 0) lands on (100, 60).
            float x = m_transformToBatch.tx, y = m_transformToBatch.ty;
            float cr = m_transformToBatch.a, sr = m_transformToBatch.b;
            float cr2 = m_transformToBatch.d, sr2 = -m_transformToBatch.c;
            float ax = x1 * cr - y1 * sr2 + x, ay = x1 * sr + y1 * cr2 + y;
            float bx = x2 * cr - y1 * sr2 + x, by = x2 * sr + y1 * cr2 + y;
            float cx = x2 * cr - y2 * sr2 + x, cy = x2 * sr + y2 * cr2 + y;
            float dx = x1 * cr - y2 * sr2 + x, dy = x1 * sr + y2 * cr2 + y;
            // The corners a, b, c, d run bottom left, bottom right, top right, top left.
            m_sQuad.bl.vertices = vertex3(ax, ay, m_fVertexZ);
            m_sQuad.br.vertices = vertex3(bx, by, m_fVertexZ);
            m_sQuad.tl.vertices = vertex3(dx, dy, m_fVertexZ);
            m_sQuad.tr.vertices = vertex3(cx, cy, m_fVertexZ);
        }
        // Without an assigned slot the result stays in m_sQuad alone.
        if (m_pobTextureAtlas && m_uAtlasIndex != CCSpriteIndexNotInitialized)
            m_pobTextureAtlas->updateQuad(&m_sQuad, m_uAtlasIndex);
        m_bRecursiveDirty = false;
        setDirty(false);
    }
    // Descends even when this sprite was clean, since a child can be dirty by its own change.
    if (m_bHasChildren && m_pChildren) {
        for (unsigned int i = 0, n = m_pChildren->count(); i < n; ++i) {
            CCSprite* child = dynamic_cast<CCSprite*>(m_pChildren->objectAtIndex(i));
            if (child)
                child->updateTransform();
        }
    }
}

void CCSprite::draw(void) {
    // The batch's atlas holds this quad, so drawing it here would show it twice.
    if (m_pobBatchNode)
        return;
    CC_NODE_DRAW_SETUP();
    ccGLBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
    ccGLBindTexture2D(m_pobTexture ? m_pobTexture->getName() : 0);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    // With no buffer bound, GL takes the pointers below as addresses in memory and reads m_sQuad
    // directly.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const GLsizei stride = sizeof(m_sQuad.bl);
    const char* base = reinterpret_cast<const char*>(&m_sQuad);
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV3F_C4B_T2F, vertices));
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV3F_C4B_T2F, texCoords));
    // Colour bytes are normalised, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(ccV3F_C4B_T2F, colors));
    // The strip builds two triangles from the four vertices in the order m_sQuad stores them.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    CC_INCREMENT_GL_DRAWS(1);
}

// ---- children ----------------------------------------------------------------------------------

void CCSprite::addChild(CCNode* pChild) {
    // The shorter overloads fill in the z order and tag the child already has.
    addChild(pChild, pChild ? pChild->getZOrder() : 0);
}

void CCSprite::addChild(CCNode* pChild, int zOrder) {
    addChild(pChild, zOrder, pChild ? pChild->getTag() : -1);
}

void CCSprite::addChild(CCNode* pChild, int zOrder, int tag) {
    if (!pChild)
        return;
    // An atlas is drawn with one texture, so a batched sprite accepts only sprites of that
    // texture. Anything else is logged and not added.
    if (m_pobBatchNode) {
        CCSprite* childSprite = dynamic_cast<CCSprite*>(pChild);
        if (!childSprite || childSprite->getTexture() != m_pobTextureAtlas->getTexture()) {
            CCLog(
                "cocos2d: CCSprite: a child of a batched sprite must be a sprite of the batch's "
                "texture");
            return;
        }
        CCNode::addChild(pChild, zOrder, tag);
        if (pChild->getParent() != this)
            return;  // refused: a sprite with a parent keeps its own batch
        // Reaches the child's own descendants too, so a whole subtree joins the batch at once.
        childSprite->setBatchNode(m_pobBatchNode);
        m_pobBatchNode->setOrderDirty();
    } else {
        CCNode::addChild(pChild, zOrder, tag);
    }
    // Lets the recursive walks skip sprites that have no children.
    m_bHasChildren = true;
}

void CCSprite::reorderChild(CCNode* pChild, int zOrder) {
    // setZOrder stores the new z before asking the parent, so an equal z still reorders.
    if (!pChild)
        return;
    CCNode::reorderChild(pChild, zOrder);
    if (m_pobBatchNode)
        m_pobBatchNode->setOrderDirty();
}

void CCSprite::removeChild(CCNode* pChild, bool bCleanup) {
    // Ignores nodes that are not children of this sprite, so their batch is left alone.
    if (!pChild || pChild->getParent() != this)
        return;
    // The batch is left before CCNode::removeChild, which may drop the last reference to the
    // child. Leaving it also gives the child local vertices again, so that it can be drawn on its
    // own.
    if (m_pobBatchNode) {
        if (CCSprite* s = dynamic_cast<CCSprite*>(pChild))
            s->setBatchNode(nullptr);
        m_pobBatchNode->setOrderDirty();
    }
    CCNode::removeChild(pChild, bCleanup);
    m_bHasChildren = m_pChildren && m_pChildren->count() > 0;
}

void CCSprite::removeAllChildrenWithCleanup(bool bCleanup) {
    // Detaches the child sprites while the list still holds them; the call below empties it.
    if (m_pobBatchNode && m_pChildren) {
        for (unsigned int i = 0; i < m_pChildren->count(); ++i)
            if (CCSprite* s = dynamic_cast<CCSprite*>(m_pChildren->objectAtIndex(i)))
                s->setBatchNode(nullptr);
        m_pobBatchNode->setOrderDirty();
    }
    CCNode::removeAllChildrenWithCleanup(bCleanup);
    m_bHasChildren = false;
}

void CCSprite::sortAllChildren() {
    CCNode::sortAllChildren();
}

// For a batched sprite the order in the atlas follows the whole tree, so the request goes to the
// batch node.
void CCSprite::setReorderChildDirtyRecursively(void) {
    if (m_pobBatchNode)
        m_pobBatchNode->setOrderDirty();
}

// The vertices of child sprites depend on this sprite's transform, so they have to be rewritten
// along with it.
void CCSprite::setDirtyRecursively(bool bValue) {
    m_bRecursiveDirty = bValue;
    setDirty(bValue);
    if (m_bHasChildren && m_pChildren) {
        for (unsigned int i = 0, n = m_pChildren->count(); i < n; ++i)
            if (CCSprite* s = dynamic_cast<CCSprite*>(m_pChildren->objectAtIndex(i)))
                s->setDirtyRecursively(true);
    }
}

// m_bRecursiveDirty shows that the subtree is already marked: setting position, rotation and scale
// in a row walks it once. updateTransform clears the flag.
void CCSprite::setDirtyIfBatched() {
    if (m_pobBatchNode && !m_bRecursiveDirty) {
        m_bRecursiveDirty = true;
        setDirty(true);
        if (m_bHasChildren)
            setDirtyRecursively(true);
    }
}

// ---- transform setters: a batched sprite must rewrite its quad ---------------------------------

void CCSprite::setPosition(const CCPoint& pos) {
    // This and the setters below first store the value in CCNode and then mark the quad, which
    // updateTransform rebuilds from the stored values. Unbatched, the marking does nothing.
    CCNode::setPosition(pos);
    setDirtyIfBatched();
}

void CCSprite::setRotation(float fRotation) {
    CCNode::setRotation(fRotation);
    setDirtyIfBatched();
}

void CCSprite::setRotationX(float fRotationX) {
    CCNode::setRotationX(fRotationX);
    setDirtyIfBatched();
}

void CCSprite::setRotationY(float fRotationY) {
    CCNode::setRotationY(fRotationY);
    setDirtyIfBatched();
}

void CCSprite::setSkewX(float sx) {
    CCNode::setSkewX(sx);
    setDirtyIfBatched();
}

void CCSprite::setSkewY(float sy) {
    CCNode::setSkewY(sy);
    setDirtyIfBatched();
}

void CCSprite::setScaleX(float fScaleX) {
    CCNode::setScaleX(fScaleX);
    setDirtyIfBatched();
}

void CCSprite::setScaleY(float fScaleY) {
    CCNode::setScaleY(fScaleY);
    setDirtyIfBatched();
}

void CCSprite::setScale(float fScale) {
    CCNode::setScale(fScale);
    setDirtyIfBatched();
}

void CCSprite::setScale(float fScaleX, float fScaleY) {
    CCNode::setScale(fScaleX, fScaleY);
    setDirtyIfBatched();
}

// The z value is written into the vertices of a batched quad, so it needs the marking as well.
void CCSprite::setVertexZ(float fVertexZ) {
    CCNode::setVertexZ(fVertexZ);
    setDirtyIfBatched();
}

void CCSprite::setAnchorPoint(const CCPoint& anchor) {
    CCNode::setAnchorPoint(anchor);
    setDirtyIfBatched();
}

void CCSprite::ignoreAnchorPointForPosition(bool value) {
    // Refused for a batched sprite and logged; the old setting stays.
    if (m_pobBatchNode) {
        CCLog("cocos2d: ignoreAnchorPointForPosition is invalid in a CCSprite inside a batch node");
        return;
    }
    CCNode::ignoreAnchorPointForPosition(value);
}

void CCSprite::setVisible(bool bVisible) {
    // In a batch, visibility takes effect when updateTransform collapses or restores the quads of
    // this sprite and its descendants.
    CCNode::setVisible(bVisible);
    setDirtyIfBatched();
}

void CCSprite::setFlipX(bool bFlipX) {
    // Passes the current rectangle, rotation and size back in, so only the texture coordinates and
    // the mirrored trim offset change. An equal value costs nothing.
    if (m_bFlipX != bFlipX) {
        m_bFlipX = bFlipX;
        setTextureRect(m_obRect, m_bRectRotated, m_obContentSize);
    }
}

void CCSprite::setFlipY(bool bFlipY) {
    if (m_bFlipY != bFlipY) {
        m_bFlipY = bFlipY;
        setTextureRect(m_obRect, m_bRectRotated, m_obContentSize);
    }
}

// ---- colour ------------------------------------------------------------------------------------

void CCSprite::updateColor(void) {
    // Uses the displayed values, not the ones set on this sprite, so what a parent passes down is
    // included.
    ccColor4B color4 = {_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity};
    // For premultiplied textures the colour has to shrink with the opacity: 200 at opacity 128
    // gives 200 * 128 / 255 = 100.39, stored as 100.
    if (m_bOpacityModifyRGB) {
        color4.r = (GLubyte)(color4.r * _displayedOpacity / 255.0f);
        color4.g = (GLubyte)(color4.g * _displayedOpacity / 255.0f);
        color4.b = (GLubyte)(color4.b * _displayedOpacity / 255.0f);
    }
    m_sQuad.bl.colors = m_sQuad.br.colors = m_sQuad.tl.colors = m_sQuad.tr.colors = color4;
    if (m_pobBatchNode) {
        // A new colour needs no transform, so the quad goes straight to its slot with the vertices
        // last computed. Without a slot it waits for updateTransform.
        if (m_uAtlasIndex != CCSpriteIndexNotInitialized)
            m_pobTextureAtlas->updateQuad(&m_sQuad, m_uAtlasIndex);
        else
            m_bDirty = m_bRecursiveDirty = true;
    }
}

void CCSprite::setOpacity(GLubyte opacity) {
    // The base class works out the displayed opacity, which updateColor then reads.
    CCNodeRGBA::setOpacity(opacity);
    updateColor();
}

void CCSprite::setColor(const ccColor3B& color3) {
    CCNodeRGBA::setColor(color3);
    updateColor();
}

void CCSprite::setOpacityModifyRGB(bool modify) {
    if (m_bOpacityModifyRGB != modify) {
        // The flag is stored before updateColor, which chooses by it whether to scale the colour.
        m_bOpacityModifyRGB = modify;
        updateColor();
    }
}

bool CCSprite::isOpacityModifyRGB(void) {
    return m_bOpacityModifyRGB;
}

void CCSprite::updateDisplayedColor(const ccColor3B& parentColor) {
    // The base class combines the parent's colour with this sprite's; the quad is refreshed after
    // that.
    CCNodeRGBA::updateDisplayedColor(parentColor);
    updateColor();
}

void CCSprite::updateDisplayedOpacity(GLubyte parentOpacity) {
    CCNodeRGBA::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

// ---- frames ------------------------------------------------------------------------------------

void CCSprite::setDisplayFrame(CCSpriteFrame* pNewFrame) {
    if (!pNewFrame)
        return;
    // Stored before setTextureRect, which places the trimmed rectangle by it.
    m_obUnflippedOffsetPositionFromCenter = pNewFrame->getOffset();
    CCTexture2D* newTexture = pNewFrame->getTexture();
    // The texture comes before the rectangle, whose coordinates are fractions of the texture's
    // size.
    if (newTexture != m_pobTexture)
        setTexture(newTexture);
    m_bRectRotated = pNewFrame->isRotated();
    setTextureRect(pNewFrame->getRect(), m_bRectRotated, pNewFrame->getOriginalSize());
}

void CCSprite::setDisplayFrameWithAnimationName(const char* animationName, int frameIndex) {
    // Negative indexes are refused here, because the cast to unsigned below would turn them into
    // huge ones.
    if (!animationName || frameIndex < 0)
        return;
    CCAnimation* a = CCAnimationCache::sharedAnimationCache()->animationByName(animationName);
    if (!a || !a->getFrames() || (unsigned int)frameIndex >= a->getFrames()->count()) {
        CCLog("cocos2d: CCSprite: no frame %d in animation %s", frameIndex, animationName);
        return;
    }
    CCAnimationFrame* frame =
        dynamic_cast<CCAnimationFrame*>(a->getFrames()->objectAtIndex(frameIndex));
    if (frame)
        setDisplayFrame(frame->getSpriteFrame());
}

bool CCSprite::isFrameDisplayed(CCSpriteFrame* pFrame) {
    if (!pFrame)
        return false;
    CCRect r = pFrame->getRect();
    // Compares the GL names of the textures, so two texture objects for one GL texture count as
    // equal.
    return r.equals(m_obRect) && pFrame->getTexture() && m_pobTexture &&
           pFrame->getTexture()->getName() == m_pobTexture->getName() &&
           pFrame->getOffset().equals(m_obUnflippedOffsetPositionFromCenter);
}

CCSpriteFrame* CCSprite::displayFrame(void) {
    // Builds a new frame on each call, so results have to be compared by content, as
    // isFrameDisplayed does, not by pointer. The members are in points and are converted because
    // this overload takes pixels.
    return CCSpriteFrame::createWithTexture(
        m_pobTexture, ccRectPointsToPixels(m_obRect), m_bRectRotated,
        ccPointPointsToPixels(m_obUnflippedOffsetPositionFromCenter),
        ccSizePointsToPixels(m_obContentSize));
}

// ---- batch node and texture --------------------------------------------------------------------

void CCSprite::setBatchNode(CCSpriteBatchNode* pobSpriteBatchNode) {
    // Stored without a retain. Null takes the sprite out of its batch.
    m_pobBatchNode = pobSpriteBatchNode;
    if (!m_pobBatchNode) {
        m_uAtlasIndex = CCSpriteIndexNotInitialized;
        setTextureAtlas(nullptr);
        m_bRecursiveDirty = false;
        setDirty(false);
        // The quad still held vertices in the batch's space; drawn alone, the sprite needs them in
        // its own.
        writeLocalVertices();
    } else {
        // A placeholder until updateTransform computes the real matrix.
        m_transformToBatch = CCAffineTransformIdentity;
        setTextureAtlas(m_pobBatchNode->getTextureAtlas());
    }
    // Parent and children have to share one batch, so the change runs through the subtree.
    if (m_pChildren) {
        for (unsigned int i = 0, n = m_pChildren->count(); i < n; ++i)
            if (CCSprite* s = dynamic_cast<CCSprite*>(m_pChildren->objectAtIndex(i)))
                s->setBatchNode(pobSpriteBatchNode);
    }
}

// Keeps blending and vertex colour in step with the texture's alpha. With plain alpha, GL scales
// by the source alpha and the colour stays whole; with premultiplied alpha, updateColor scales it,
// so 255 at opacity 128 becomes 128. A blend function set by the caller is overwritten.
void CCSprite::updateBlendFunc(void) {
    if (!m_pobTexture || !m_pobTexture->hasPremultipliedAlpha()) {
        m_sBlendFunc.src = GL_SRC_ALPHA;
        m_sBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
        setOpacityModifyRGB(false);
    } else {
        m_sBlendFunc.src = CC_BLEND_SRC;
        m_sBlendFunc.dst = CC_BLEND_DST;
        setOpacityModifyRGB(true);
    }
}

void CCSprite::setTexture(CCTexture2D* texture) {
    // Checked before the white texture is put in, so null is compared as it stands.
    if (m_pobBatchNode && texture != m_pobBatchNode->getTexture()) {
        CCLog("cocos2d: CCSprite: a batched sprite must use the batch's texture");
        return;
    }
    if (!texture)
        texture = whiteTexture();
    // Only the texture and blending change here. The rectangle and its coordinates stay, so a
    // texture of another size needs a setTextureRect afterwards.
    if (!m_pobBatchNode && m_pobTexture != texture) {
        CC_SAFE_RETAIN(texture);
        CC_SAFE_RELEASE(m_pobTexture);
        m_pobTexture = texture;
        // Runs after the assignment because it reads m_pobTexture.
        updateBlendFunc();
    }
}

CCTexture2D* CCSprite::getTexture(void) {
    return m_pobTexture;
}

NS_CC_END
