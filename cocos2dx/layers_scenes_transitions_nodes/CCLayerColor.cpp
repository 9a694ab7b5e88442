/*
 * Draws a rectangle in one colour from four vertices and four vertex colours kept in client
 * memory. Setting the size rewrites the vertices, and a change of colour or opacity, whether the
 * layer's own or its parent's, ends in updateColor, which rewrites the vertex colours. draw then
 * sends both arrays as they stand. A subclass can override updateColor to colour the corners
 * differently.
 */
#include "CCLayerColor.h"

#include <cstring>

#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "ccGLStateCache.h"

NS_CC_BEGIN

CCLayerColor::CCLayerColor() {
    m_tBlendFunc.src = GL_SRC_ALPHA;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    memset(m_pSquareVertices, 0, sizeof m_pSquareVertices);
    memset(m_pSquareColors, 0, sizeof m_pSquareColors);
}

CCLayerColor::~CCLayerColor() {}

CCLayerColor* CCLayerColor::create() {
    CCLayerColor* l = new CCLayerColor();
    if (l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

CCLayerColor* CCLayerColor::create(const ccColor4B& color, GLfloat width, GLfloat height) {
    CCLayerColor* l = new CCLayerColor();
    if (l->initWithColor(color, width, height)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

CCLayerColor* CCLayerColor::create(const ccColor4B& color) {
    CCLayerColor* l = new CCLayerColor();
    if (l->initWithColor(color)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool CCLayerColor::init() {
    CCSize s = CCDirector::sharedDirector()->getWinSize();
    return initWithColor(ccc4(0, 0, 0, 0), s.width, s.height);
}

bool CCLayerColor::initWithColor(const ccColor4B& color, GLfloat w, GLfloat h) {
    // The qualified name matters: a plain init() would come back to this class's init, which calls
    // this method.
    if (!CCLayerRGBA::init())
        return false;
    m_tBlendFunc.src = GL_SRC_ALPHA;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    _displayedColor.r = _realColor.r = color.r;
    _displayedColor.g = _realColor.g = color.g;
    _displayedColor.b = _realColor.b = color.b;
    _displayedOpacity = _realOpacity = color.a;
    // The base init above has already reached setContentSize with the window size; the corners are
    // cleared here and set again below from w and h.
    memset(m_pSquareVertices, 0, sizeof m_pSquareVertices);
    updateColor();
    setContentSize(CCSizeMake(w, h));
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor));
    return true;
}

bool CCLayerColor::initWithColor(const ccColor4B& color) {
    CCSize s = CCDirector::sharedDirector()->getWinSize();
    return initWithColor(color, s.width, s.height);
}

// Corner 0 stays at the origin, and the zeros of corners 1 and 2 come from the memset calls in the
// constructor and initWithColor.
void CCLayerColor::setContentSize(const CCSize& size) {
    m_pSquareVertices[1].x = size.width;
    m_pSquareVertices[2].y = size.height;
    m_pSquareVertices[3].x = size.width;
    m_pSquareVertices[3].y = size.height;
    CCLayerRGBA::setContentSize(size);
}

void CCLayerColor::changeWidthAndHeight(GLfloat w, GLfloat h) {
    setContentSize(CCSizeMake(w, h));
}

void CCLayerColor::changeWidth(GLfloat w) {
    setContentSize(CCSizeMake(w, m_obContentSize.height));
}

void CCLayerColor::changeHeight(GLfloat h) {
    setContentSize(CCSizeMake(m_obContentSize.width, h));
}

// Turns the shown values, not the ones asked for, into floats from 0 to 1: a channel of 51 becomes
// 0.2.
void CCLayerColor::updateColor() {
    for (ccColor4F& c : m_pSquareColors) {
        c.r = _displayedColor.r / 255.0f;
        c.g = _displayedColor.g / 255.0f;
        c.b = _displayedColor.b / 255.0f;
        c.a = _displayedOpacity / 255.0f;
    }
}

void CCLayerColor::draw() {
    CC_NODE_DRAW_SETUP();
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color);
    // With no buffer bound, the pointers below are read as addresses of the member arrays and not
    // as offsets into a buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, m_pSquareVertices);
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, m_pSquareColors);
    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    // The strip makes two triangles, from corners 0, 1, 2 and 1, 2, 3.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    CC_INCREMENT_GL_DRAWS(1);
}

// The base call may change the shown colour through the parent's tint, so the vertex colours are
// rewritten after it.
void CCLayerColor::setColor(const ccColor3B& color) {
    CCLayerRGBA::setColor(color);
    updateColor();
}

void CCLayerColor::setOpacity(GLubyte opacity) {
    CCLayerRGBA::setOpacity(opacity);
    updateColor();
}

void CCLayerColor::updateDisplayedColor(const ccColor3B& parentColor) {
    CCLayerRGBA::updateDisplayedColor(parentColor);
    updateColor();
}

void CCLayerColor::updateDisplayedOpacity(GLubyte parentOpacity) {
    CCLayerRGBA::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

NS_CC_END
