/*
 * Keeps an inverted clipping node that draws the veil everywhere but under the stencil's shapes.
 * setRect and setCircle turn their figure into corners for addHole, which builds the mask on
 * demand and hangs a pulsing shape under the stencil. ccTouchBegan reads those same shapes back,
 * by position and content size, to decide which touches pass, so the stencil's children are the
 * only record of the holes.
 */
#include "CGuideLayer.h"

#include <vector>

#include "CCActionInterval.h"
#include "CCDirector.h"
#include "CCDrawNode.h"
#include "CCLayerColor.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"
#include "IntHandlerCall.h"

using namespace cocos2d;

// Corners of a circular hole, and the angle between two of them (radians).
static const int kCircleCorners = 200;
// Tied to the corner count: 200 * 0.0314159 is about 6.28318, one full turn.
static const float kCircleStep = 0.0314159f;
static const float kBorderWidth = 10.0f;

CGuideLayer::CGuideLayer()
    : clipper(nullptr),
      stencil(nullptr),
      enableRect(CCRectZero),
      touchHandler(0),
      stepHandler(0),
      touchFlag(false) {}

CGuideLayer::~CGuideLayer() {
    CC_SAFE_RELEASE(clipper);
    CC_SAFE_RELEASE(stencil);
}

CGuideLayer* CGuideLayer::create() {
    CGuideLayer* layer = new CGuideLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool CGuideLayer::init() {
    if (!CCLayer::init())
        return false;
    setTouchEnabled(true);
    touchFlag = false;
    return true;
}

void CGuideLayer::registerWithTouchDispatcher() {
    CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(
        this, getTouchPriority(), true);
}

void CGuideLayer::initMask() {
    if (clipper)
        return;
    CCLayerColor* veil = CCLayerColor::create(ccc4(0, 0, 0, 110));
    CCClippingNode* node = CCClippingNode::create();
    CCNode* shapes = CCNode::create();
    if (!veil || !node || !shapes)
        return;
    // Nothing is stored until all three nodes exist, so a failed call leaves the layer without a
    // half-built mask.
    clipper = node;
    clipper->retain();
    clipper->setInverted(true);
    clipper->addChild(veil);
    // removeMask keeps the old stencil, so it is let go here; its holes do not return with the new
    // mask.
    CC_SAFE_RELEASE(stencil);
    stencil = shapes;
    stencil->retain();
    clipper->setStencil(stencil);
    addChild(clipper);
}

void CGuideLayer::removeMask() {
    if (!clipper)
        return;
    clipper->removeFromParentAndCleanup(true);
    clipper->release();
    clipper = nullptr;
}

void CGuideLayer::addHole(CCPoint* corners, unsigned int count, const CCPoint& position,
                          const CCSize& size) {
    if (!clipper)
        initMask();
    if (!stencil)
        return;
    CCDrawNode* shape = CCDrawNode::create();
    if (!shape)
        return;
    const ccColor4F red = ccc4f(1, 0, 0, 1);
    shape->drawPolygon(corners, count, red, kBorderWidth, red);
    shape->setPosition(position);
    // Serves ccTouchBegan as the hole's touch box; the pulse changes only the scale, so the box
    // keeps its size.
    shape->setContentSize(size);
    // Pulse forever: shrink a little, then back.
    shape->runAction(CCRepeatForever::create(CCSequence::create(
        CCScaleTo::create(0.05f, 0.95f), CCScaleTo::create(0.125f, 1.0f), nullptr)));
    stencil->addChild(shape);
}

void CGuideLayer::setRect(const CCPoint& point, const CCSize& size) {
    const float w = size.width / 2, h = size.height / 2;
    // Corners are relative to the centre, where addHole places the shape: 100 by 60 starts at
    // (-50, 30).
    CCPoint corners[4] = {ccp(-w, h), ccp(w, h), ccp(w, -h), ccp(-w, -h)};
    addHole(corners, 4, point, size);
}

void CGuideLayer::setRect(const CCRect& rect) {
    setRect(ccp(rect.getMidX(), rect.getMidY()), rect.size);
}

void CGuideLayer::setCircle(const CCPoint& point, float radius) {
    std::vector<CCPoint> corners(kCircleCorners);
    for (int k = 0; k < kCircleCorners; ++k)
        corners[k] = ccp(radius * cosf(k * kCircleStep), radius * sinf(k * kCircleStep));
    // The touch box is the square around the circle: at radius 50, a touch 45 right and 45 up of
    // the centre passes too.
    addHole(corners.data(), kCircleCorners, point, CCSizeMake(2 * radius, 2 * radius));
}

void CGuideLayer::removeRectsStencil() {
    if (stencil)
        stencil->removeAllChildrenWithCleanup(true);
}

bool CGuideLayer::ccTouchBegan(CCTouch* touch, CCEvent*) {
    if (clipper) {
        const CCPoint p = convertTouchToNodeSpace(touch);
        CCArray* holes = stencil ? stencil->getChildren() : nullptr;
        if (holes) {
            for (CCObject* o : holes->data) {
                CCNode* hole = dynamic_cast<CCNode*>(o);
                if (!hole)
                    continue;
                const CCPoint& at = hole->getPosition();
                const CCSize& size = hole->getContentSize();
                CCRect box(at.x - size.width / 2, at.y - size.height / 2, size.width, size.height);
                if (box.containsPoint(p))
                    return false;  // inside a hole: the control beneath gets it
            }
        }
        return true;
    }
    // Read before the call, so a handler that changes the flag affects the next touch and not this
    // one.
    const bool answer = touchFlag;
    if (touchHandler > 0)
        Quill::callIntHandler(touchHandler, {});
    return answer;
}
