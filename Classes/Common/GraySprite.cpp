/*
 * Builds sprites that carry a grey shader and draws them straight to OpenGL. The create functions
 * allocate, initialise and autorelease, and they delete the object and give null when
 * initialisation fails. CCSprite's own initialisers lead into initWithTexture, which compiles and
 * links the program; draw then relies on that program and on the quad that CCSprite maintains.
 */
#include "GraySprite.h"

#include <cstddef>

#include "CCGLProgram.h"
#include "CCSpriteFrameCache.h"
#include "CCTexture2D.h"
#include "ccGLStateCache.h"
#include "ccShaders.h"

using namespace cocos2d;

GraySprite* GraySprite::create() {
    GraySprite* sprite = new GraySprite();
    if (sprite->init()) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

GraySprite* GraySprite::create(const char* filename) {
    GraySprite* sprite = new GraySprite();
    if (filename && *filename && sprite->initWithFile(filename)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

GraySprite* GraySprite::createWithSpriteFrameName(const char* name) {
    CCSpriteFrame* frame =
        name ? CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name) : nullptr;
    if (!frame) {
        CCLog("GraySprite: no sprite frame named '%s' is cached", name ? name : "(null)");
        return nullptr;
    }
    GraySprite* sprite = new GraySprite();
    if (sprite->initWithSpriteFrame(frame)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

bool GraySprite::initWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated) {
    if (!CCSprite::initWithTexture(texture, rect, rotated)) {
        return false;
    }
    CCGLProgram* program = new CCGLProgram();
    if (!program->initWithVertexShaderByteArray(ccPositionTextureColor_vert,
                                                ccPositionTextureGray_frag)) {
        program->release();
        return false;
    }
    setShaderProgram(program);
    program->release();  // the sprite keeps the only reference
    // Attribute locations take effect at the next link, so the three bindings must come before
    // link().
    program->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
    program->addAttribute(kCCAttributeNameColor, kCCVertexAttrib_Color);
    program->addAttribute(kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords);
    if (!program->link()) {
        // Dropping the shader releases the last reference, so program must not be used after this
        // line.
        setShaderProgram(nullptr);
        return false;
    }
    // Uniform locations can be looked up only in a linked program.
    program->updateUniforms();
    return true;
}

void GraySprite::draw() {
    // A batch node draws its sprites itself, from its own quads.
    if (m_pobBatchNode) {
        return;
    }
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    ccGLBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
    CC_NODE_DRAW_SETUP();
    ccGLBindTexture2D(m_pobTexture ? m_pobTexture->getName() : 0);
    // With no buffer bound, the pointers below are read as memory addresses instead of offsets
    // into a buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Each vertex: position (3 floats) at 0, colour (4 bytes) at 12, texture coordinates
    // (2 floats) at 16; 24 bytes in all.
    const GLsizei stride = sizeof(m_sQuad.bl);
    const char* base = reinterpret_cast<const char*>(&m_sQuad);
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV3F_C4B_T2F, vertices));
    // GL_TRUE scales each colour byte from 0..255 to 0..1.
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(ccV3F_C4B_T2F, colors));
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ccV3F_C4B_T2F, texCoords));
    // The quad stores top left, bottom left, top right, bottom right, the order in which a strip
    // forms its two triangles.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    CC_INCREMENT_GL_DRAWS(1);
}
