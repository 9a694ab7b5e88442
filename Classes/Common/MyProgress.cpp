/*
 * Builds the busy overlays and manages their life on a parent node. Both classes get their veil,
 * spinner and label from buildProgressOverlay in the constructor, and the open methods then attach
 * the overlay under a fixed tag. Closing and text changes find it again through that tag, with a
 * cast that filters out other nodes. MyProgress adds a class-wide flag that openProgress sets and
 * closeProgress clears, while MyPartProgress relies on the tag alone, so several nodes can each
 * carry an overlay.
 */
#include "MyProgress.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "CCAnimate.h"
#include "CCAnimation.h"
#include "CCActionInterval.h"
#include "CCArray.h"
#include "CCDirector.h"
#include "CCLayerColor.h"
#include "CCSprite.h"
#include "CCSpriteFrameCache.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"

using namespace cocos2d;

namespace Quill {

// A const at namespace scope is normally private to its source file; the extern declaration in the
// header is what makes this one visible elsewhere.
const int kProgressTag = 9999;
const char* const kProgressSheet = "res/effect/progress.plist";

namespace {
// The last number is the alpha: 50 of 255, so about a fifth of the covered picture is replaced by
// grey.
const ccColor4B kVeilColor = {128, 128, 128, 50};
const int kSpinnerFrames = 12;
const float kSpinnerDelay = 0.07f;
const float kLabelFontSize = 18;
const float kLabelOffset = 60;

// The spinner's repeating animation, or null (with a log line) when the sheet holds none of
// its frames.
CCAction* spinnerAction() {
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    cache->addSpriteFramesWithFile(kProgressSheet);
    CCArray* frames = CCArray::createWithCapacity(kSpinnerFrames);
    // Frames are numbered from 1. One that is missing is skipped and shortens the loop: all 12
    // take 12 * 0.07 = 0.84 seconds a turn, 10 of them 0.7.
    for (int i = 1; i <= kSpinnerFrames; ++i) {
        char name[32];
        snprintf(name, sizeof name, "loading_%04d.png", i);
        if (CCSpriteFrame* frame = cache->spriteFrameByName(name)) {
            frames->addObject(frame);
        }
    }
    if (frames->count() == 0) {
        CCLog("MyProgress: no spinner frames in %s", kProgressSheet);
        return nullptr;
    }
    CCAnimation* animation = CCAnimation::createWithSpriteFrames(frames, kSpinnerDelay);
    return CCRepeatForever::create(CCAnimate::create(animation));
}
}  // namespace

// The spinner hangs on the veil, the label on the layer itself, added after the veil and so drawn
// over it. For a size of 960 by 640 the spinner sits at (480, 320) and the label at (480, 260).
CCLabelTTF* buildProgressOverlay(CCLayer* layer, const CCSize& size) {
    CCLayerColor* veil = CCLayerColor::create(kVeilColor, size.width, size.height);
    layer->addChild(veil);
    // Starts without a picture; the running animation supplies the frames. Without an action the
    // overlay still has its veil and label.
    CCSprite* spinner = CCSprite::create();
    spinner->setPosition(ccp(size.width / 2, size.height / 2));
    if (CCAction* spin = spinnerAction()) {
        spinner->runAction(spin);
    }
    veil->addChild(spinner);
    CCLabelTTF* label = CCLabelTTF::create("", "", kLabelFontSize);
    if (label) {
        label->setPosition(ccp(size.width / 2, size.height / 2 - kLabelOffset));
        layer->addChild(label);
    }
    // The layer is not on stage yet, so this only marks it; registerWithTouchDispatcher is called
    // when the layer enters.
    layer->setTouchEnabled(true);
    return label;
}

// The space is added in every case: "Loading" with null gives "Loading " and null with "3" gives "
// 3".
std::string joinProgressText(const char* first, const char* second) {
    std::string text = first ? first : "";
    text += " ";
    text += second ? second : "";
    return text;
}

}  // namespace Quill

using Quill::kProgressTag;

namespace {
// The result can still be null, since the director has no running scene before the first one
// starts.
CCScene* sceneOrRunning(CCScene* scene) {
    return scene ? scene : CCDirector::sharedDirector()->getRunningScene();
}

void registerBlocking(CCTouchDelegate* delegate) {
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher()) {
        dispatcher->addTargetedDelegate(delegate, INT_MIN, true);
    }
}
}  // namespace

// ---- MyProgress --------------------------------------------------------------------------------

bool MyProgress::isOpen = false;

// The constructor runs CCLayer::init itself, so that a plain new gives a usable layer to build on.
MyProgress::MyProgress() : label(nullptr) {
    CCLayer::init();
    label = Quill::buildProgressOverlay(this, CCDirector::sharedDirector()->getWinSize());
}

void MyProgress::openProgress(CCScene* scene) {
    scene = sceneOrRunning(scene);
    if (isOpen) {
        return;
    }
    // Checked before the flag is set; otherwise a call without a scene would leave isOpen true
    // with no overlay, and later calls would return early.
    if (!scene) {
        CCLog("MyProgress: openProgress has no scene to show the overlay on");
        return;
    }
    isOpen = true;
    if (scene->getChildByTag(kProgressTag)) {
        return;
    }
    // The pool gives up the reference from new, which leaves the scene as the owner: removing the
    // overlay from it destroys the overlay unless someone else retained it.
    MyProgress* overlay = new MyProgress();
    overlay->autorelease();
    scene->addChild(overlay, kProgressTag, kProgressTag);
}

// Only an overlay is removed: another node that happens to carry the tag stays.
void MyProgress::closeProgress(CCScene* scene) {
    // Cleared whether or not an overlay is found. If the scene was replaced with its overlay still
    // inside, this call lets the next openProgress work again.
    isOpen = false;
    if (MyProgress* overlay = getProgress(scene)) {
        overlay->removeFromParentAndCleanup(true);
    }
}

MyProgress* MyProgress::getProgress(CCScene* scene) {
    scene = sceneOrRunning(scene);
    return scene ? dynamic_cast<MyProgress*>(scene->getChildByTag(kProgressTag)) : nullptr;
}

void MyProgress::setText(const char* text) {
    if (label) {
        label->setString(text ? text : "");
    }
}

void MyProgress::setText(const char* first, const char* second) {
    // The joined string is a temporary that lives until the end of this statement, long enough for
    // setText to use its characters.
    setText(Quill::joinProgressText(first, second).c_str());
}

void MyProgress::onEnter() {
    CCLayer::onEnter();
}

void MyProgress::onExit() {
    CCLayer::onExit();
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher()) {
        dispatcher->removeDelegate(this);
    }
}

// Claiming the touch is all that is needed: the delegate is registered as swallowing, so handlers
// after it do not get the touch.
bool MyProgress::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    CC_UNUSED_PARAM(touch);
    CC_UNUSED_PARAM(event);
    return true;
}

void MyProgress::registerWithTouchDispatcher() {
    registerBlocking(this);
}

// ---- MyPartProgress ----------------------------------------------------------------------------

MyPartProgress::MyPartProgress(CCNode* node) : label(nullptr), coveredNode(node) {
    CCLayer::init();
    CCSize size = node ? node->getContentSize() : CCSizeZero;
    label = Quill::buildProgressOverlay(this, size);
}

// Two sizes are in play: the veil takes the node's content size in the constructor, while the
// given size only sets the area that blocks touches.
void MyPartProgress::openProgress(CCNode* node, const CCSize& size) {
    if (!node) {
        CCLog("MyPartProgress: openProgress needs a node to cover");
        return;
    }
    if (node->getChildByTag(kProgressTag)) {
        return;
    }
    MyPartProgress* overlay = new MyPartProgress(node);
    overlay->autorelease();
    overlay->setTouchSize(size);
    node->addChild(overlay, kProgressTag, kProgressTag);
}

// Only an overlay is removed: another node that happens to carry the tag stays.
void MyPartProgress::closeProgress(CCNode* node) {
    if (MyPartProgress* overlay = getProgress(node)) {
        overlay->removeFromParentAndCleanup(true);
    }
}

MyPartProgress* MyPartProgress::getProgress(CCNode* node) {
    return node ? dynamic_cast<MyPartProgress*>(node->getChildByTag(kProgressTag)) : nullptr;
}

void MyPartProgress::setText(const char* text) {
    if (label) {
        label->setString(text ? text : "");
    }
}

void MyPartProgress::setText(const char* first, const char* second) {
    setText(Quill::joinProgressText(first, second).c_str());
}

bool MyPartProgress::ccTouchBegan(CCTouch* touch, CCEvent* event) {
    CC_UNUSED_PARAM(event);
    // The covered node is normally the parent; an overlay shown elsewhere covers nothing.
    if (!touch || !coveredNode || coveredNode != getParent()) {
        return false;
    }
    CCPoint p = touch->getLocation();
    const CCPoint& at = coveredNode->getPosition();
    // The fraction of the position is cut off toward zero and the edges count as inside. A node at
    // x = 100.7 with a touch width of 50 blocks from 100 to 150.
    float px = std::trunc(at.x);
    float py = std::trunc(at.y);
    return px <= p.x && p.x <= px + touchSize.width && py <= p.y && p.y <= py + touchSize.height;
}

void MyPartProgress::registerWithTouchDispatcher() {
    registerBlocking(this);
}
