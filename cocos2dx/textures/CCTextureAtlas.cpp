/*
 * Gathers textured quads in a CPU array so that a whole run of them goes to GL in one
 * glDrawElements call. The init path takes the texture, allocates zeroed arrays, builds the
 * indices and creates the two buffers. After that, quad edits touch only the array and set
 * m_bDirty, and drawNumberOfQuads uploads the live quads when it finds the flag set.
 * resizeCapacity is the exception, since it rewrites both GL buffers at once. Setup, resizing,
 * drawing and destruction make GL calls, so they need a current context.
 */
#include "CCTextureAtlas.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "CCCommon.h"
#include "CCGLProgram.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "ccGLStateCache.h"

NS_CC_BEGIN

namespace {
// 16-bit indices address at most 65536 vertices, four per quad.
const unsigned int kMaxQuads = 65536 / 4;
}  // namespace

CCTextureAtlas::CCTextureAtlas()
    : m_pIndices(nullptr),
      m_bDirty(false),
      m_uTotalQuads(0),
      m_uCapacity(0),
      m_pTexture(nullptr),
      m_pQuads(nullptr) {
    // Zero stands for "not generated yet"; setupVBO and the destructor both test for it.
    m_pBuffersVBO[0] = m_pBuffersVBO[1] = 0;
}

CCTextureAtlas::~CCTextureAtlas() {
    free(m_pQuads);
    free(m_pIndices);
    // Both names come from one glGenBuffers call, so testing the first covers the pair.
    if (m_pBuffersVBO[0])
        glDeleteBuffers(2, m_pBuffersVBO);
    CC_SAFE_RELEASE(m_pTexture);
}

CCTextureAtlas* CCTextureAtlas::create(const char* file, unsigned int capacity) {
    CCTextureAtlas* atlas = new CCTextureAtlas();
    if (atlas->initWithFile(file, capacity)) {
        atlas->autorelease();
        return atlas;
    }
    // A failed atlas was not autoreleased, so it is deleted directly. The destructor copes with a
    // half-built one because free accepts null.
    delete atlas;
    return nullptr;
}

CCTextureAtlas* CCTextureAtlas::createWithTexture(CCTexture2D* texture, unsigned int capacity) {
    CCTextureAtlas* atlas = new CCTextureAtlas();
    if (atlas->initWithTexture(texture, capacity)) {
        atlas->autorelease();
        return atlas;
    }
    delete atlas;
    return nullptr;
}

bool CCTextureAtlas::initWithFile(const char* file, unsigned int capacity) {
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(file);
    if (!texture) {
        CCLog("cocos2d: Could not open file: %s", file ? file : "(null)");
        return false;
    }
    return initWithTexture(texture, capacity);
}

bool CCTextureAtlas::initWithTexture(CCTexture2D* texture, unsigned int capacity) {
    if (capacity > kMaxQuads)
        return false;
    // A calloc of zero elements may return null, which the check below would take for a failed
    // allocation.
    if (capacity == 0)
        capacity = 1;
    m_uCapacity = capacity;
    m_uTotalQuads = 0;
    setTexture(texture);
    m_pQuads = (ccV3F_C4B_T2F_Quad*)calloc(m_uCapacity, sizeof(ccV3F_C4B_T2F_Quad));
    m_pIndices = (GLushort*)calloc(m_uCapacity * 6, sizeof(GLushort));
    if (!m_pQuads || !m_pIndices)
        return false;
    setupIndices();
    setupVBO();
    m_bDirty = true;
    return true;
}

void CCTextureAtlas::setTexture(CCTexture2D* texture) {
    // Retaining before releasing keeps the texture alive when the same one is set again and the
    // atlas holds its last reference.
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;
}

// Each quad becomes two triangles over its four vertices. Quad 1 gets 4, 5, 6 and 7, 6, 5, which
// share the edge from 5 to 6. At the largest capacity, quad 16383 ends at vertex 16383 * 4 + 3 =
// 65535, the highest value a GLushort holds.
void CCTextureAtlas::setupIndices() {
    for (unsigned int i = 0; i < m_uCapacity; ++i) {
        m_pIndices[i * 6 + 0] = (GLushort)(i * 4 + 0);
        m_pIndices[i * 6 + 1] = (GLushort)(i * 4 + 1);
        m_pIndices[i * 6 + 2] = (GLushort)(i * 4 + 2);
        m_pIndices[i * 6 + 3] = (GLushort)(i * 4 + 3);
        m_pIndices[i * 6 + 4] = (GLushort)(i * 4 + 2);
        m_pIndices[i * 6 + 5] = (GLushort)(i * 4 + 1);
    }
}

void CCTextureAtlas::setupVBO() {
    if (!m_pBuffersVBO[0])
        glGenBuffers(2, m_pBuffersVBO);
    mapBuffers();
}

// Allocates GL storage for the full capacity, not just the live quads, so the glBufferSubData call
// in drawNumberOfQuads fits whatever the live count is.
void CCTextureAtlas::mapBuffers() {
    glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(m_pQuads[0]) * m_uCapacity, m_pQuads, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(m_pIndices[0]) * m_uCapacity * 6, m_pIndices,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void CCTextureAtlas::updateQuad(ccV3F_C4B_T2F_Quad* quad, unsigned int index) {
    if (!quad || index >= m_uCapacity)
        return;
    // Writing past the live quads extends the count. With 4 live quads, updating index 9 makes the
    // total 10, and quads 4 to 8 are then drawn with whatever the array holds.
    if (index + 1 > m_uTotalQuads)
        m_uTotalQuads = index + 1;
    m_pQuads[index] = *quad;
    m_bDirty = true;
}

void CCTextureAtlas::insertQuad(ccV3F_C4B_T2F_Quad* quad, unsigned int index) {
    if (!quad || index >= m_uCapacity || index > m_uTotalQuads || m_uTotalQuads >= m_uCapacity)
        return;
    ++m_uTotalQuads;
    // The total is already raised here, hence the minus one. Inserting at 2 among 5 quads gives 6
    // - 1 - 2 = 3, so quads 2 to 4 move to 3 to 5.
    unsigned int remaining = m_uTotalQuads - 1 - index;
    if (remaining > 0)
        memmove(&m_pQuads[index + 1], &m_pQuads[index], sizeof(m_pQuads[0]) * remaining);
    m_pQuads[index] = *quad;
    m_bDirty = true;
}

void CCTextureAtlas::insertQuads(ccV3F_C4B_T2F_Quad* quads, unsigned int index,
                                 unsigned int amount) {
    if (!quads || amount == 0 || index > m_uTotalQuads || m_uTotalQuads + amount > m_uCapacity)
        return;
    unsigned int remaining = m_uTotalQuads - index;
    m_uTotalQuads += amount;
    if (remaining > 0)
        memmove(&m_pQuads[index + amount], &m_pQuads[index], sizeof(m_pQuads[0]) * remaining);
    // memcpy needs separate memory, so quads must not point into the atlas's own array.
    memcpy(&m_pQuads[index], quads, sizeof(m_pQuads[0]) * amount);
    m_bDirty = true;
}

void CCTextureAtlas::insertQuadFromIndex(unsigned int oldIndex, unsigned int newIndex) {
    if (oldIndex >= m_uTotalQuads || newIndex >= m_uTotalQuads || oldIndex == newIndex)
        return;
    ccV3F_C4B_T2F_Quad quad = m_pQuads[oldIndex];
    // The quads between the two positions close the old place and open the new one. Moving 1 to 4
    // shifts quads 2 to 4 down by one; moving 4 to 1 shifts quads 1 to 3 up by one.
    if (oldIndex < newIndex)
        memmove(&m_pQuads[oldIndex], &m_pQuads[oldIndex + 1], sizeof(quad) * (newIndex - oldIndex));
    else
        memmove(&m_pQuads[newIndex + 1], &m_pQuads[newIndex], sizeof(quad) * (oldIndex - newIndex));
    m_pQuads[newIndex] = quad;
    m_bDirty = true;
}

void CCTextureAtlas::removeQuadAtIndex(unsigned int index) {
    removeQuadsAtIndex(index, 1);
}

void CCTextureAtlas::removeQuadsAtIndex(unsigned int index, unsigned int amount) {
    // Comparing amount with the difference avoids adding index and amount, a sum that could wrap
    // round for huge values.
    if (amount == 0 || index >= m_uTotalQuads || amount > m_uTotalQuads - index)
        return;
    unsigned int remaining = m_uTotalQuads - (index + amount);
    m_uTotalQuads -= amount;
    if (remaining > 0)
        memmove(&m_pQuads[index], &m_pQuads[index + amount], sizeof(m_pQuads[0]) * remaining);
    m_bDirty = true;
}

void CCTextureAtlas::removeAllQuads() {
    // The array keeps its contents. No upload is needed, because drawing returns early while the
    // count is zero.
    m_uTotalQuads = 0;
}

bool CCTextureAtlas::resizeCapacity(unsigned int newCapacity) {
    if (newCapacity == m_uCapacity)
        return true;
    if (newCapacity == 0 || newCapacity > kMaxQuads)
        return false;
    // The result goes to a local first, since a failed realloc returns null and leaves the old
    // block valid.
    auto* quads = (ccV3F_C4B_T2F_Quad*)realloc(m_pQuads, sizeof(m_pQuads[0]) * newCapacity);
    if (!quads)
        return false;
    m_pQuads = quads;
    auto* indices = (GLushort*)realloc(m_pIndices, sizeof(m_pIndices[0]) * newCapacity * 6);
    if (!indices)
        return false;
    m_pIndices = indices;
    // realloc leaves the added tail uninitialised, so it is zeroed to match what calloc gave the
    // first quads.
    if (newCapacity > m_uCapacity)
        memset(&m_pQuads[m_uCapacity], 0, sizeof(m_pQuads[0]) * (newCapacity - m_uCapacity));
    // Shrinking drops the quads beyond the new capacity.
    m_uTotalQuads = m_uTotalQuads < newCapacity ? m_uTotalQuads : newCapacity;
    m_uCapacity = newCapacity;
    setupIndices();
    mapBuffers();
    m_bDirty = true;
    return true;
}

// Raises only the count, and only if the whole amount fits. The quads it brings in are drawn as
// they stand in the array.
void CCTextureAtlas::increaseTotalQuadsWith(unsigned int amount) {
    if (m_uTotalQuads + amount <= m_uCapacity)
        m_uTotalQuads += amount;
}

void CCTextureAtlas::moveQuadsFromIndex(unsigned int oldIndex, unsigned int amount,
                                        unsigned int newIndex) {
    if (amount == 0 || oldIndex == newIndex)
        return;
    // Source and destination must both lie within the live quads.
    if (oldIndex + amount > m_uTotalQuads || newIndex + amount > m_uTotalQuads)
        return;
    memmove(&m_pQuads[newIndex], &m_pQuads[oldIndex], sizeof(m_pQuads[0]) * amount);
    m_bDirty = true;
}

// Shifts the tail, from index to the last live quad, and leaves the count alone. With 4 live quads
// and room for 6, moving index 1 to 3 puts quads 1 to 3 at 3 to 5. The caller then raises the
// total by 2 to have the last two drawn; raising it first would change the length of the tail.
void CCTextureAtlas::moveQuadsFromIndex(unsigned int index, unsigned int newIndex) {
    if (index > m_uTotalQuads || newIndex > m_uCapacity ||
        newIndex + (m_uTotalQuads - index) > m_uCapacity)
        return;
    memmove(&m_pQuads[newIndex], &m_pQuads[index], sizeof(m_pQuads[0]) * (m_uTotalQuads - index));
    m_bDirty = true;
}

void CCTextureAtlas::fillWithEmptyQuadsFromIndex(unsigned int index, unsigned int amount) {
    if (index >= m_uCapacity)
        return;
    if (amount > m_uCapacity - index)
        amount = m_uCapacity - index;
    // A zeroed quad has all its corners at one point and covers no pixels. The live count stays as
    // it was.
    memset(&m_pQuads[index], 0, sizeof(m_pQuads[0]) * amount);
    m_bDirty = true;
}

void CCTextureAtlas::drawQuads() {
    drawNumberOfQuads(m_uTotalQuads, 0);
}

void CCTextureAtlas::drawNumberOfQuads(unsigned int n) {
    drawNumberOfQuads(n, 0);
}

// Draws with the shader program in use at the time, so the caller sets that up first. The range is
// cut to the live quads: with 10 of them, start 8 and n 5 draw 2.
void CCTextureAtlas::drawNumberOfQuads(unsigned int n, unsigned int start) {
    if (n == 0 || !m_pTexture || start >= m_uTotalQuads)
        return;
    if (n > m_uTotalQuads - start)
        n = m_uTotalQuads - start;
    ccGLBindTexture2D(m_pTexture->getName());
    glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    if (m_bDirty) {
        // Uploads every live quad, not only the range being drawn, because clearing the flag
        // vouches for the whole buffer.
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(m_pQuads[0]) * m_uTotalQuads, m_pQuads);
        m_bDirty = false;
    }
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    const GLsizei stride = sizeof(m_pQuads[0].bl);
    // With a buffer bound, the last argument is a byte offset into it, so the vertex buffer must
    // still be bound during these three calls.
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                          (GLvoid*)offsetof(ccV3F_C4B_T2F, vertices));
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          (GLvoid*)offsetof(ccV3F_C4B_T2F, colors));
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          (GLvoid*)offsetof(ccV3F_C4B_T2F, texCoords));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    // The offset is in bytes: six two-byte indices per quad, so start 8 gives 96.
    glDrawElements(GL_TRIANGLES, (GLsizei)n * 6, GL_UNSIGNED_SHORT,
                   (GLvoid*)(start * 6 * sizeof(m_pIndices[0])));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    CC_INCREMENT_GL_DRAWS(1);
}

NS_CC_END
