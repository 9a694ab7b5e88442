// Draws all its sprite descendants (which share its texture) with one draw call. The sprites
// write their quads into the batch's texture atlas; the atlas order follows the drawing order
// of the subtree and is rebuilt at the next visit after children are added, removed or
// reordered.
#ifndef __CC_SPRITE_BATCH_NODE_H__
#define __CC_SPRITE_BATCH_NODE_H__

#include "CCNode.h"
#include "CCProtocols.h"
#include "CCTextureAtlas.h"

NS_CC_BEGIN

class CCSprite;

#define kDefaultSpriteBatchCapacity 29

class CCSpriteBatchNode : public CCNode, public CCTextureProtocol {
public:
    CCSpriteBatchNode();
    virtual ~CCSpriteBatchNode();

    static CCSpriteBatchNode* createWithTexture(CCTexture2D* tex, unsigned int capacity);
    static CCSpriteBatchNode* createWithTexture(CCTexture2D* tex) {
        return createWithTexture(tex, kDefaultSpriteBatchCapacity);
    }
    // From an image file; an image carrying the image signature is deciphered first.
    static CCSpriteBatchNode* create(const char* fileImage, unsigned int capacity);
    static CCSpriteBatchNode* create(const char* fileImage) {
        return create(fileImage, kDefaultSpriteBatchCapacity);
    }
    static CCSpriteBatchNode* create() {
        return createWithTexture(nullptr, kDefaultSpriteBatchCapacity);
    }

    bool initWithTexture(CCTexture2D* tex, unsigned int capacity);
    bool initWithFile(const char* fileImage, unsigned int capacity);
    virtual bool init();

    CCTextureAtlas* getTextureAtlas(void) { return m_pobTextureAtlas; }
    void setTextureAtlas(CCTextureAtlas* textureAtlas);
    // The sprites in drawing order (atlas order), rebuilt with the atlas.
    CCArray* getDescendants(void) { return m_pobDescendants; }

    void increaseAtlasCapacity();
    void removeChildAtIndex(unsigned int index, bool doCleanup);

    // CCTextureProtocol
    virtual CCTexture2D* getTexture(void);
    virtual void setTexture(CCTexture2D* texture);
    virtual void setBlendFunc(ccBlendFunc blendFunc) { m_blendFunc = blendFunc; }
    virtual ccBlendFunc getBlendFunc(void) { return m_blendFunc; }

    // CCNode
    virtual void visit(void);
    virtual void addChild(CCNode* child);
    virtual void addChild(CCNode* child, int zOrder);
    virtual void addChild(CCNode* child, int zOrder, int tag);
    virtual void reorderChild(CCNode* child, int zOrder);
    virtual void removeChild(CCNode* child, bool cleanup);
    using CCNode::removeChild;
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void sortAllChildren();
    virtual void draw(void);

    // Children changed: the atlas order is rebuilt at the next visit.
    void setOrderDirty() { m_bOrderDirty = true; }
    // Rebuilds the atlas now (normally done by visit).
    void rebuildAtlasIfNeeded();

private:
    void updateBlendFunc();
    void collect(CCSprite* sprite);

    CCTextureAtlas* m_pobTextureAtlas;
    ccBlendFunc m_blendFunc;
    CCArray* m_pobDescendants;
    bool m_bOrderDirty;
};

NS_CC_END

#endif
