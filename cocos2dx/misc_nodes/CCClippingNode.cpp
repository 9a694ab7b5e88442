#include "CCClippingNode.h"

#include "CCCommon.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "ccGLStateCache.h"
#include "kazmath/GL/matrix.h"

NS_CC_BEGIN

namespace {

GLint s_stencilBits = -1;
GLint s_layer = -1;

// The child lists may hold other objects a script put there: only the node's children count.
void setProgramRecursively(CCNode* node, CCGLProgram* program) {
    node->setShaderProgram(program);
    CCArray* children = node->getChildren();
    if (!children)
        return;
    for (unsigned int i = 0; i < children->count(); ++i) {
        CCNode* child = dynamic_cast<CCNode*>(children->objectAtIndex(i));
        if (child && child->getParent() == node)
            setProgramRecursively(child, program);
    }
}

// Marks a clipping node as working inside its stencil for the length of a scope. A stencil
// that has come to hold its own clipping node (it was made an ancestor after setStencil) would
// otherwise lead back into the same call without end.
class StencilScope {
public:
    explicit StencilScope(bool& flag) : m_flag(flag), m_entered(!flag) {
        if (!m_entered) {
            static bool warned = false;
            if (!warned) {
                CCLog(
                    "CCClippingNode: the stencil contains its own clipping node; that part is "
                    "skipped");
                warned = true;
            }
        }
        m_flag = true;
    }
    ~StencilScope() {
        if (m_entered)
            m_flag = false;
    }
    bool entered() const { return m_entered; }

private:
    bool& m_flag;
    bool m_entered;
};

// Covers the whole viewport (stencil writes only: the stencil function never passes).
void drawFullViewportQuad() {
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    kmGLLoadIdentity();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPushMatrix();
    kmGLLoadIdentity();
    CCGLProgram* p = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor);
    if (p) {
        p->use();
        p->setUniformsForBuiltins();
        p->setUniformLocationWith4f(p->getUniformLocationForName("u_color"), 1, 1, 1, 1);
        p->setUniformLocationWith1f(p->getUniformLocationForName("u_pointSize"), 1);
        static const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, quad);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        CC_INCREMENT_GL_DRAWS(1);
    }
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPopMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPopMatrix();
}

}  // namespace

CCClippingNode::CCClippingNode()
    : m_pStencil(nullptr), m_fAlphaThreshold(1.0f), m_bInverted(false), m_bInStencil(false) {}

CCClippingNode::~CCClippingNode() {
    CC_SAFE_RELEASE(m_pStencil);
}

CCClippingNode* CCClippingNode::create() {
    CCClippingNode* n = new CCClippingNode();
    if (n->init()) {
        n->autorelease();
        return n;
    }
    delete n;
    return nullptr;
}

CCClippingNode* CCClippingNode::create(CCNode* pStencil) {
    CCClippingNode* n = new CCClippingNode();
    if (n->init(pStencil)) {
        n->autorelease();
        return n;
    }
    delete n;
    return nullptr;
}

bool CCClippingNode::init() {
    return init(nullptr);
}

bool CCClippingNode::init(CCNode* pStencil) {
    if (!CCNode::init())
        return false;
    setStencil(pStencil);
    m_fAlphaThreshold = 1;
    m_bInverted = false;
    if (s_stencilBits < 0) {
        glGetIntegerv(GL_STENCIL_BITS, &s_stencilBits);
        if (s_stencilBits <= 0)
            CCLog("cocos2d: Stencil buffer is not enabled.");
    }
    return true;
}

// The stencil is drawn, entered and left with this node: the node itself or one of its
// ancestors would make each of those a loop.
void CCClippingNode::setStencil(CCNode* pStencil) {
    if (pStencil == m_pStencil)
        return;
    for (CCNode* n = this; pStencil && n; n = n->getParent()) {
        if (n == pStencil) {
            CCLog("setStencil: the stencil can't be the clipping node or one of its ancestors");
            return;
        }
    }
    CC_SAFE_RETAIN(pStencil);
    CC_SAFE_RELEASE(m_pStencil);
    m_pStencil = pStencil;
}

void CCClippingNode::onEnter() {
    CCNode::onEnter();
    StencilScope scope(m_bInStencil);
    if (m_pStencil && scope.entered())
        m_pStencil->onEnter();
}

void CCClippingNode::onEnterTransitionDidFinish() {
    CCNode::onEnterTransitionDidFinish();
    StencilScope scope(m_bInStencil);
    if (m_pStencil && scope.entered())
        m_pStencil->onEnterTransitionDidFinish();
}

void CCClippingNode::onExitTransitionDidStart() {
    {
        StencilScope scope(m_bInStencil);
        if (m_pStencil && scope.entered())
            m_pStencil->onExitTransitionDidStart();
    }
    CCNode::onExitTransitionDidStart();
}

void CCClippingNode::onExit() {
    {
        StencilScope scope(m_bInStencil);
        if (m_pStencil && scope.entered())
            m_pStencil->onExit();
    }
    CCNode::onExit();
}

void CCClippingNode::visit() {
    // Drawn again from inside its own stencil: nothing more to draw.
    if (m_bInStencil)
        return;
    // The stencil bits of the framebuffer being drawn into (a render texture may have none).
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    if (bits < 1) {
        CCNode::visit();
        return;
    }
    if (!m_pStencil || !m_pStencil->isVisible()) {
        if (m_bInverted)
            CCNode::visit();
        return;
    }
    if (s_layer + 1 == bits) {
        static bool warned = false;
        if (!warned) {
            CCLog(
                "cocos2d: Nesting more than %d stencils is not supported. Everything will be drawn "
                "without stencil for this node and its childs.",
                bits);
            warned = true;
        }
        CCNode::visit();
        return;
    }
    s_layer++;
    GLint maskLayer = 0x1 << s_layer;
    GLint maskLayerL = maskLayer - 1;
    GLint maskLayerLe = maskLayer | maskLayerL;

    GLboolean currentStencilEnabled = glIsEnabled(GL_STENCIL_TEST);
    GLint writeMask = 0, func = 0, ref = 0, valueMask = 0, fail = 0, passDepthFail = 0,
          passDepthPass = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask);
    glGetIntegerv(GL_STENCIL_FUNC, &func);
    glGetIntegerv(GL_STENCIL_REF, &ref);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &valueMask);
    glGetIntegerv(GL_STENCIL_FAIL, &fail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &passDepthFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &passDepthPass);

    glEnable(GL_STENCIL_TEST);
    glStencilMask(maskLayer);
    GLboolean currentDepthWriteMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &currentDepthWriteMask);
    glDepthMask(GL_FALSE);

    // Start this layer's bit at 0 (1 when inverted) everywhere.
    glStencilFunc(GL_NEVER, maskLayer, maskLayer);
    glStencilOp(!m_bInverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
    drawFullViewportQuad();

    // Mark where the stencil draws.
    glStencilFunc(GL_NEVER, maskLayer, maskLayer);
    glStencilOp(!m_bInverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    if (m_fAlphaThreshold < 1) {
        CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(
            kCCShader_PositionTextureColorAlphaTest);
        if (program) {
            GLint loc = program->getUniformLocationForName(kCCUniformAlphaTestValue);
            program->use();
            program->setUniformLocationWith1f(loc, m_fAlphaThreshold);
            setProgramRecursively(m_pStencil, program);
        }
    }
    kmGLPushMatrix();
    transform();
    {
        StencilScope scope(m_bInStencil);
        m_pStencil->visit();
    }
    kmGLPopMatrix();

    glDepthMask(currentDepthWriteMask);

    // Draw the children where this and every enclosing layer's bit is set.
    glStencilFunc(GL_EQUAL, maskLayerLe, maskLayerLe);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    CCNode::visit();

    glStencilFunc(func, ref, valueMask);
    glStencilOp(fail, passDepthFail, passDepthPass);
    glStencilMask(writeMask);
    if (!currentStencilEnabled)
        glDisable(GL_STENCIL_TEST);
    s_layer--;
}

NS_CC_END
