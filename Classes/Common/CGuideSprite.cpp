/*
 * Paints a half-dark veil the size of the window into a render texture and erases the rectangle
 * given to setTouchRect. The eraser layer is never added to the scene: it is drawn into the
 * texture, and its bounding box then serves ccTouchBegan as the hole. A non-zero touchSize marks
 * that a hole is set; removeMask zeroes it and drops the veil but keeps the eraser for the next
 * hole.
 */
#include "CGuideSprite.h"

#include "CCDirector.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"
#include "IntHandlerCall.h"

using namespace cocos2d;

CGuideSprite::CGuideSprite()
    : eraser(nullptr),
      touchSize(CCSizeZero),
      veil(nullptr),
      stepHandler(0),
      touchHandler(0),
      touchHandlerValue(0),
      touchPriority(-128),
      swallowsTouches(true) {}

CGuideSprite::~CGuideSprite() {
    CC_SAFE_RELEASE(eraser);
}

CGuideSprite* CGuideSprite::create() {
    CGuideSprite* sprite = new CGuideSprite();
    if (!sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

CGuideSprite* CGuideSprite::create(const char* filename) {
    CGuideSprite* sprite = new CGuideSprite();
    if (!filename || !sprite->initWithFile(filename)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool CGuideSprite::init() {
    return CCSprite::init();
}

void CGuideSprite::registerWithTouchDispatcher() {
    CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, touchPriority,
                                                                            swallowsTouches);
}

void CGuideSprite::onEnter() {
    // Priority and swallowing are handed over here, so changing either while the sprite is in a
    // scene waits for the next entry.
    registerWithTouchDispatcher();
    CCSprite::onEnter();
}

void CGuideSprite::onExit() {
    CCDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
    CCSprite::onExit();
}

void CGuideSprite::setTouchRect(float width, float height, const CCPoint& point) {
    if (width != 0 && height != 0) {
        touchSize = CCSizeMake(width, height);
        if (eraser) {
            eraser->changeWidthAndHeight(width, height);
        } else {
            eraser = CCLayerColor::create(ccc4(0, 0, 0, 255), width, height);
            if (!eraser)
                return;
            // No parent holds the eraser, so this reference keeps it alive until the destructor
            // gives it back. The veil is held by the sprite as its child.
            eraser->retain();
            // Drawing the eraser clears what lies beneath it.
            ccBlendFunc clear = {GL_ZERO, GL_ONE_MINUS_SRC_ALPHA};
            // At alpha 255 the factor for the existing pixel is 1 - 1 = 0, so colour and alpha
            // both become zero.
            eraser->setBlendFunc(clear);
        }
        eraser->setPosition(point);
    }
    if (veil) {
        veil->clear(0, 0, 0, 0.5f);
    } else {
        CCSize win = CCDirector::sharedDirector()->getWinSize();
        veil = CCRenderTexture::create((int)win.width, (int)win.height);
        if (!veil)
            return;
        ccBlendFunc blend = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        veil->getSprite()->setBlendFunc(blend);
        veil->clear(0, 0, 0, 0.5f);
        veil->setPosition(ccp(win.width / 2, win.height / 2));
        addChild(veil);
    }
    veil->begin();
    if (eraser)
        eraser->visit();
    veil->end();
}

void CGuideSprite::removeMask() {
    touchSize = CCSizeZero;
    if (veil) {
        veil->removeFromParentAndCleanup(true);
        veil = nullptr;
    }
}

bool CGuideSprite::ccTouchBegan(CCTouch* touch, CCEvent*) {
    // Window coordinates are compared with the eraser's box, so the visible hole and the touch
    // area match only while the sprite's own origin is the window's lower-left corner.
    const CCPoint p = touch->getLocation();
    if (touchSize.width != 0 && touchSize.height != 0 && eraser) {
        if (!eraser->boundingBox().containsPoint(p))
            return true;  // outside the hole: taken
        if (stepHandler > 0)
            Quill::callIntHandler(stepHandler, {});
        return false;  // inside: the control beneath gets it
    }
    if (touchHandler > 0)
        Quill::callIntHandler(touchHandler, {touchHandlerValue});
    return true;
}

void CGuideSprite::ccTouchMoved(CCTouch*, CCEvent*) {}

void CGuideSprite::ccTouchEnded(CCTouch*, CCEvent*) {}
