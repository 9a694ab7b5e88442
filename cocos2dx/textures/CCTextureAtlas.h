// A texture with an array of quads drawn in one call (the storage of sprite batch nodes).
// Quads live in CPU memory; the vertex buffer is refreshed at the next draw after a change.
#ifndef __CC_TEXTURE_ATLAS_H__
#define __CC_TEXTURE_ATLAS_H__

#include "CCGL.h"
#include "CCObject.h"
#include "ccTypes.h"

// Separates the capacity, which sizes the arrays and GL buffers, from the count of live quads,
// which bounds what is drawn. An init method has to succeed before quads are edited or drawn,
// because it allocates both.
NS_CC_BEGIN

class CCTexture2D;

class CCTextureAtlas : public CCObject {
public:
    CCTextureAtlas();
    virtual ~CCTextureAtlas();

    static CCTextureAtlas* create(const char* file, unsigned int capacity);
    static CCTextureAtlas* createWithTexture(CCTexture2D* texture, unsigned int capacity);
    bool initWithFile(const char* file, unsigned int capacity);
    bool initWithTexture(CCTexture2D* texture, unsigned int capacity);

    void updateQuad(ccV3F_C4B_T2F_Quad* quad, unsigned int index);
    void insertQuad(ccV3F_C4B_T2F_Quad* quad, unsigned int index);
    void insertQuads(ccV3F_C4B_T2F_Quad* quads, unsigned int index, unsigned int amount);
    void insertQuadFromIndex(unsigned int fromIndex, unsigned int newIndex);
    void removeQuadAtIndex(unsigned int index);
    void removeQuadsAtIndex(unsigned int index, unsigned int amount);
    void removeAllQuads();
    bool resizeCapacity(unsigned int capacity);
    // Meant to follow a tail move or direct writes to the array, as it fills in no quads itself.
    void increaseTotalQuadsWith(unsigned int amount);
    void moveQuadsFromIndex(unsigned int oldIndex, unsigned int amount, unsigned int newIndex);
    void moveQuadsFromIndex(unsigned int index, unsigned int newIndex);
    void fillWithEmptyQuadsFromIndex(unsigned int index, unsigned int amount);

    void drawNumberOfQuads(unsigned int n);
    void drawNumberOfQuads(unsigned int n, unsigned int start);
    void drawQuads();

    unsigned int getTotalQuads() const { return m_uTotalQuads; }
    unsigned int getCapacity() const { return m_uCapacity; }
    CCTexture2D* getTexture() const { return m_pTexture; }
    void setTexture(CCTexture2D* texture);
    // resizeCapacity may move the array, so fetch the pointer again after it. Writes made through
    // it reach GL only once m_bDirty is set, for instance with setDirty(true).
    ccV3F_C4B_T2F_Quad* getQuads() { return m_pQuads; }
    void setQuads(ccV3F_C4B_T2F_Quad* quads) { m_pQuads = quads; }
    bool isDirty() const { return m_bDirty; }
    void setDirty(bool dirty) { m_bDirty = dirty; }

private:
    void setupIndices();
    void setupVBO();
    void mapBuffers();

    // Six per quad of capacity, filled by setupIndices.
    GLushort* m_pIndices;
    // Element 0 is the vertex buffer, element 1 the index buffer.
    GLuint m_pBuffersVBO[2];
    // True while the array holds changes not yet uploaded.
    bool m_bDirty;
    unsigned int m_uTotalQuads;
    unsigned int m_uCapacity;
    CCTexture2D* m_pTexture;
    // Holds m_uCapacity quads, of which the first m_uTotalQuads are live.
    ccV3F_C4B_T2F_Quad* m_pQuads;
};

NS_CC_END

#endif
