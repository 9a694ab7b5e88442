/*
 * Draws many sprites that share one texture with a single atlas draw. Changes to the child list or
 * its order set m_bOrderDirty, and the next visit flattens the sprite tree into m_pobDescendants
 * in drawing order and gives the sprites matching atlas slots. The sprites then write their quads
 * into the shared atlas through updateTransform, and the atlas is drawn once with the batch's
 * blend function. The rebuild must come before the quad updates, because it hands out the atlas
 * pointer and index.
 */
#include "CCSpriteBatchNode.h"

#include "CCCommon.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "CCSprite.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "ccGLStateCache.h"
#include "kazmath/GL/matrix.h"

NS_CC_BEGIN

CCSpriteBatchNode::CCSpriteBatchNode()
    : m_pobTextureAtlas(nullptr), m_pobDescendants(nullptr), m_bOrderDirty(false) {
    m_blendFunc.src = CC_BLEND_SRC;
    m_blendFunc.dst = CC_BLEND_DST;
}

// Children can outlive the batch if something else retains them, so their back pointers are
// cleared before the atlas goes away.
CCSpriteBatchNode::~CCSpriteBatchNode() {
    if (m_pChildren) {
        for (unsigned int i = 0; i < m_pChildren->count(); ++i)
            if (CCSprite* s = dynamic_cast<CCSprite*>(m_pChildren->objectAtIndex(i)))
                s->setBatchNode(nullptr);
    }
    CC_SAFE_RELEASE(m_pobTextureAtlas);
    CC_SAFE_RELEASE(m_pobDescendants);
}

// The result is autoreleased, so a caller that keeps it outside the node tree must retain it. A
// failed init gives null.
CCSpriteBatchNode* CCSpriteBatchNode::createWithTexture(CCTexture2D* tex, unsigned int capacity) {
    CCSpriteBatchNode* b = new CCSpriteBatchNode();
    if (b->initWithTexture(tex, capacity)) {
        b->autorelease();
        return b;
    }
    delete b;
    return nullptr;
}

CCSpriteBatchNode* CCSpriteBatchNode::create(const char* fileImage, unsigned int capacity) {
    CCSpriteBatchNode* b = new CCSpriteBatchNode();
    if (b->initWithFile(fileImage, capacity)) {
        b->autorelease();
        return b;
    }
    delete b;
    return nullptr;
}

bool CCSpriteBatchNode::init() {
    return initWithTexture(nullptr, kDefaultSpriteBatchCapacity);
}

bool CCSpriteBatchNode::initWithFile(const char* fileImage, unsigned int capacity) {
    if (!fileImage)
        return false;
    CCTexture2D* tex = CCTextureCache::sharedTextureCache()->addEncryptedImage(fileImage);
    if (!tex)
        return false;
    return initWithTexture(tex, capacity);
}

// The default blend pair is set before updateBlendFunc runs, because that method writes only the
// straight-alpha pair and leaves the fields alone for a premultiplied texture. A capacity of 0 is
// replaced by the default.
bool CCSpriteBatchNode::initWithTexture(CCTexture2D* tex, unsigned int capacity) {
    if (!CCNode::init())
        return false;
    m_blendFunc.src = CC_BLEND_SRC;
    m_blendFunc.dst = CC_BLEND_DST;
    CC_SAFE_RELEASE_NULL(m_pobTextureAtlas);
    m_pobTextureAtlas = new CCTextureAtlas();
    if (capacity == 0)
        capacity = kDefaultSpriteBatchCapacity;
    if (!m_pobTextureAtlas->initWithTexture(tex, capacity))
        return false;
    updateBlendFunc();
    CC_SAFE_RELEASE(m_pobDescendants);
    // createWithCapacity returns an autoreleased array, so the batch needs its own retain to keep
    // it past the current pool.
    m_pobDescendants = CCArray::createWithCapacity(capacity);
    m_pobDescendants->retain();
    setShaderProgram(
        CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

// The new atlas is retained before the old one is released. Marking the order dirty makes the next
// rebuild refill the new atlas and point the sprites at it.
void CCSpriteBatchNode::setTextureAtlas(CCTextureAtlas* textureAtlas) {
    if (textureAtlas == m_pobTextureAtlas)
        return;
    CC_SAFE_RETAIN(textureAtlas);
    CC_SAFE_RELEASE(m_pobTextureAtlas);
    m_pobTextureAtlas = textureAtlas;
    m_bOrderDirty = true;
}

// A missing atlas or texture counts as not premultiplied and gets the straight-alpha pair.
void CCSpriteBatchNode::updateBlendFunc() {
    CCTexture2D* t = m_pobTextureAtlas ? m_pobTextureAtlas->getTexture() : nullptr;
    if (!t || !t->hasPremultipliedAlpha()) {
        m_blendFunc.src = GL_SRC_ALPHA;
        m_blendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    }
}

CCTexture2D* CCSpriteBatchNode::getTexture(void) {
    return m_pobTextureAtlas ? m_pobTextureAtlas->getTexture() : nullptr;
}

void CCSpriteBatchNode::setTexture(CCTexture2D* texture) {
    if (!m_pobTextureAtlas)
        return;
    m_pobTextureAtlas->setTexture(texture);
    updateBlendFunc();
}

// Grows by about a third, using integer division: 29 becomes 30 * 4 / 3 = 40. Adding 1 first lets
// even a capacity of 0 or 1 grow. A failed resize is only logged, so callers compare the capacity
// before and after.
void CCSpriteBatchNode::increaseAtlasCapacity() {
    unsigned int quantity = (m_pobTextureAtlas->getCapacity() + 1) * 4 / 3;
    if (!m_pobTextureAtlas->resizeCapacity(quantity))
        CCLog("cocos2d: CCSpriteBatchNode: cannot grow the atlas to %u quads", quantity);
}

void CCSpriteBatchNode::addChild(CCNode* child) {
    addChild(child, child ? child->getZOrder() : 0);
}

void CCSpriteBatchNode::addChild(CCNode* child, int zOrder) {
    addChild(child, zOrder, child ? child->getTag() : -1);
}

// The shorter overloads end here, and a null child fails the cast and is refused like a
// non-sprite. The texture must be the same object as the atlas texture, since one draw binds one
// texture for all quads.
void CCSpriteBatchNode::addChild(CCNode* child, int zOrder, int tag) {
    CCSprite* sprite = dynamic_cast<CCSprite*>(child);
    if (!sprite) {
        CCLog("cocos2d: CCSpriteBatchNode only accepts CCSprites as children");
        return;
    }
    if (sprite->getTexture() != getTexture()) {
        CCLog("cocos2d: CCSprite is not using the same texture id");
        return;
    }
    CCNode::addChild(child, zOrder, tag);
    if (sprite->getParent() != this)
        return;  // refused (it has a parent already): it stays in its own batch
    sprite->setBatchNode(this);
    m_bOrderDirty = true;
}

void CCSpriteBatchNode::reorderChild(CCNode* child, int zOrder) {
    // setZOrder stores the new z before asking the parent, so an equal z still reorders.
    if (!child)
        return;
    CCNode::reorderChild(child, zOrder);
    m_bOrderDirty = true;
}

// The batch pointer is cleared while the child is still held, as CCNode::removeChild may drop its
// last reference. The old quad keeps its slot until the next rebuild.
void CCSpriteBatchNode::removeChild(CCNode* child, bool cleanup) {
    if (!child || child->getParent() != this)
        return;
    if (CCSprite* s = dynamic_cast<CCSprite*>(child))
        s->setBatchNode(nullptr);
    CCNode::removeChild(child, cleanup);
    m_bOrderDirty = true;
}

// The index is a position in the child list, not an atlas index.
void CCSpriteBatchNode::removeChildAtIndex(unsigned int index, bool doCleanup) {
    if (!m_pChildren || index >= m_pChildren->count())
        return;
    removeChild(static_cast<CCNode*>(m_pChildren->objectAtIndex(index)), doCleanup);
}

void CCSpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    if (m_pChildren) {
        for (unsigned int i = 0; i < m_pChildren->count(); ++i)
            if (CCSprite* s = dynamic_cast<CCSprite*>(m_pChildren->objectAtIndex(i)))
                s->setBatchNode(nullptr);
    }
    CCNode::removeAllChildrenWithCleanup(cleanup);
    if (m_pobDescendants)
        m_pobDescendants->removeAllObjects();
    if (m_pobTextureAtlas)
        m_pobTextureAtlas->removeAllQuads();
    // The descendant list and the atlas are both empty now, so they already match the child list
    // and no rebuild is needed.
    m_bOrderDirty = false;
}

// Atlas slots follow child order, so a re-sort here also calls for a rebuild.
void CCSpriteBatchNode::sortAllChildren() {
    if (m_bReorderChildDirty) {
        CCNode::sortAllChildren();
        m_bOrderDirty = true;
    }
}

// Drawing order of a sprite subtree: children with negative z, the sprite, then the rest.
void CCSpriteBatchNode::collect(CCSprite* sprite) {
    // Sorting first puts negative z values at the front, which lets the first loop stop at the
    // first child with z of 0 or more. Children with z -1, 0 and 2 give the order -1, the sprite,
    // 0, 2, each child bringing its own subtree.
    sprite->sortAllChildren();
    CCArray* children = sprite->getChildren();
    unsigned int n = children ? children->count() : 0, i = 0;
    for (; i < n; ++i) {
        CCSprite* c = dynamic_cast<CCSprite*>(children->objectAtIndex(i));
        if (!c || c->getZOrder() >= 0)
            break;
        collect(c);
    }
    m_pobDescendants->addObject(sprite);
    for (; i < n; ++i)
        if (CCSprite* c = dynamic_cast<CCSprite*>(children->objectAtIndex(i)))
            collect(c);
}

// Sorting comes first because it can set the dirty flag tested next. With a clean flag the
// existing slots stay as they are.
void CCSpriteBatchNode::rebuildAtlasIfNeeded() {
    sortAllChildren();
    if (!m_bOrderDirty)
        return;
    m_bOrderDirty = false;
    m_pobDescendants->removeAllObjects();
    if (m_pChildren) {
        for (unsigned int i = 0, n = m_pChildren->count(); i < n; ++i)
            if (CCSprite* s = dynamic_cast<CCSprite*>(m_pChildren->objectAtIndex(i)))
                collect(s);
    }
    unsigned int total = m_pobDescendants->count();
    // Grows in steps until the sprites fit: 45 sprites in an atlas of 29 take it to 40, then 54.
    // An unchanged capacity means the resize failed, and the break prevents an endless loop.
    while (m_pobTextureAtlas->getCapacity() < total) {
        unsigned int before = m_pobTextureAtlas->getCapacity();
        increaseAtlasCapacity();
        if (m_pobTextureAtlas->getCapacity() == before)
            break;
    }
    if (total > m_pobTextureAtlas->getCapacity())
        total = m_pobTextureAtlas->getCapacity();
    // The slots are cleared and filled with empty quads before the total is raised, so a slot not
    // yet written holds no stale geometry.
    m_pobTextureAtlas->removeAllQuads();
    m_pobTextureAtlas->fillWithEmptyQuadsFromIndex(0, total);
    m_pobTextureAtlas->increaseTotalQuadsWith(total);
    for (unsigned int i = 0, n = m_pobDescendants->count(); i < n; ++i) {
        CCSprite* s = static_cast<CCSprite*>(m_pobDescendants->objectAtIndex(i));
        // A sprite's place in the flattened list is its slot. Those past the capacity get the
        // uninitialized marker instead. Slots may have moved, so the sprites are marked dirty to
        // have their quads written again.
        s->setAtlasIndex(i < total ? i : CCSpriteIndexNotInitialized);
        s->setTextureAtlas(m_pobTextureAtlas);
        s->m_bRecursiveDirty = false;
        s->setDirty(true);
    }
}

// Children are not visited one by one; their quads go out in this node's own draw, under its
// transform.
void CCSpriteBatchNode::visit(void) {
    if (!m_bVisible)
        return;
    kmGLPushMatrix();
    rebuildAtlasIfNeeded();
    transform();
    draw();
    kmGLPopMatrix();
}

void CCSpriteBatchNode::draw(void) {
    if (!m_pobTextureAtlas || m_pobTextureAtlas->getTotalQuads() == 0) {
        // Still bring the sprites up to date so that a later frame starts clean.
        if (m_pChildren && m_pChildren->count() > 0)
            rebuildAtlasIfNeeded();
        if (!m_pobTextureAtlas || m_pobTextureAtlas->getTotalQuads() == 0)
            return;
    }
    CC_NODE_DRAW_SETUP();
    // Only direct children are called here, and this must happen before drawQuads so that the
    // atlas holds the current quads.
    if (m_pChildren) {
        // addChild admits sprites only, but the scripts reach the child list itself.
        for (unsigned int i = 0, n = m_pChildren->count(); i < n; ++i)
            if (CCSprite* s = dynamic_cast<CCSprite*>(m_pChildren->objectAtIndex(i)))
                s->updateTransform();
    }
    // One blend function applies to the whole batch, whatever the single sprites have set.
    ccGLBlendFunc(m_blendFunc.src, m_blendFunc.dst);
    m_pobTextureAtlas->drawQuads();
}

NS_CC_END
