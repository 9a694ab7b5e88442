#include "CCScissorLayer.h"

#include "kazmath/GL/matrix.h"

using namespace cocos2d;

CCScissorLayer* CCScissorLayer::create(float x, float y, float width, float height) {
    CCScissorLayer* layer = new CCScissorLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->setRect(x, y, width, height);
    layer->autorelease();
    return layer;
}

CCScissorLayer* CCScissorLayer::create(const CCPoint& point, const CCSize& size) {
    return create(point.x, point.y, size.width, size.height);
}

CCScissorLayer* CCScissorLayer::create(const CCRect& rect) {
    return create(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
}

void CCScissorLayer::setRect(float x, float y, float width, float height) {
    clipRect = CCRectMake(x, y, width, height);
}

// The clip box is the rectangle times the layer's own scale; its position and its parents
// play no part. (The engine has no grid, so there is no grid step around the drawing.)
void CCScissorLayer::beforeDraw() {
    const float sx = getScaleX(), sy = getScaleY();
    clip.begin(CCRectMake(clipRect.origin.x * sx, clipRect.origin.y * sy, clipRect.size.width * sx,
                          clipRect.size.height * sy));
}

void CCScissorLayer::afterDraw() {
    clip.end();
}

void CCScissorLayer::visit() {
    if (!isVisible())
        return;
    kmGLPushMatrix();
    transform();
    beforeDraw();
    CCVisitChildrenAndDraw(this);
    afterDraw();
    kmGLPopMatrix();
}
