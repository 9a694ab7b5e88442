/*
 * Implements a layer that is dragged and pinch-zoomed by touch and kept over a bounds rectangle.
 * Touch handlers maintain the list of active fingers and their last handled positions; one finger
 * pans or, in frame mode, scrolls from update while it is near an edge, and two fingers zoom.
 * These moves all go through setPosition, which clamps the layer to the bounds or, with the rubber
 * effect, damps it and leaves recoverPositionAndScale to animate it back. Two flags, for zooming
 * and for recovering, tell setPosition when to leave a position alone.
 */
#include "CCLayerPanZoom.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCClock.h"
#include "CCDirector.h"
#include "CCPointExtension.h"
#include "CCSet.h"
#include "CCTouch.h"

using namespace cocos2d;

// Infinity makes the elapsed time in update minus infinity, which never reaches the wait, so no
// separate "not set" flag is needed.
static const double kNoTimestamp = std::numeric_limits<double>::infinity();
// Frame mode: a single touch scrolls the edges only after resting this long (seconds), so a
// second finger of a pinch can still come down.
static const double kPinchDetectionWait = 0.5;

static double nowSeconds() {
    return CCClock::nowMicroseconds() / 1e6;
}

// The touch list stays null until init creates it, and the handlers use it unchecked, so init must
// succeed before touches arrive.
CCLayerPanZoom::CCLayerPanZoom()
    : maxTouchDistanceToClick(0),
      touches(nullptr),
      touchDistance(0),
      minSpeed(0),
      maxSpeed(0),
      topFrameMargin(0),
      bottomFrameMargin(0),
      leftFrameMargin(0),
      rightFrameMargin(0),
      delegate(nullptr),
      rubberEffectRecoveryTime(0),
      panBoundsRect(CCRectZero),
      maxScaleValue(0),
      minScaleValue(0),
      scale(1.0f),
      mode(kCCLayerPanZoomModeSheet),
      prevSingleTouchPositionInLayer(CCPointZero),
      singleTouchTimestamp(kNoTimestamp),
      touchMoveBegan(false),
      rubberRatio(0),
      rubberEffectRecovering(false),
      rubberEffectZooming(false) {}

CCLayerPanZoom::~CCLayerPanZoom() {
    CC_SAFE_RELEASE(touches);
}

CCLayerPanZoom* CCLayerPanZoom::create() {
    CCLayerPanZoom* layer = new CCLayerPanZoom();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool CCLayerPanZoom::init() {
    if (!CCLayer::init())
        return false;
    // Positions then refer to the anchor point, which the edge distances, the clamping and the
    // zoom correction all assume.
    ignoreAnchorPointForPosition(false);
    setTouchEnabled(true);
    maxTouchDistanceToClick = 315.0f;
    // The array comes autoreleased; setTouches retains it, and the destructor gives that reference
    // up.
    setTouches(CCArray::createWithCapacity(10));
    touchDistance = 0.0f;
    minSpeed = 100.0f;
    maxSpeed = 1000.0f;
    topFrameMargin = bottomFrameMargin = leftFrameMargin = rightFrameMargin = 100.0f;
    delegate = nullptr;
    rubberEffectRecoveryTime = 0.2f;
    panBoundsRect = CCRectZero;
    maxScaleValue = 3.0f;
    minScaleValue = 0.7f;
    // The node's own scale until the first setScale.
    scale = CCLayer::getScale();
    mode = kCCLayerPanZoomModeSheet;
    prevSingleTouchPositionInLayer = CCPointZero;
    singleTouchTimestamp = kNoTimestamp;
    touchMoveBegan = false;
    rubberRatio = 0.0f;
    rubberEffectRecovering = rubberEffectZooming = false;
    return true;
}

// Retaining before releasing keeps the array alive when the same one is set again.
void CCLayerPanZoom::setTouches(CCArray* v) {
    CC_SAFE_RETAIN(v);
    CC_SAFE_RELEASE(touches);
    touches = v;
}

// An all-zero rectangle means "no bounds", which turns off clamping, damping and recovery.
bool CCLayerPanZoom::hasBounds() const {
    return !panBoundsRect.equals(CCRectZero);
}

// The limit is stored first so that the clamp in setScale already uses it when the current scale
// has to come down.
void CCLayerPanZoom::setMaxScale(float s) {
    maxScaleValue = s;
    if (getScale() > s)
        setScale(s);
}

void CCLayerPanZoom::setMinScale(float s) {
    minScaleValue = s;
    if (getScale() < s)
        setScale(s);
}

// The mode is read at the time of this call, so it has to be chosen before the ratio.
void CCLayerPanZoom::setRubberEffectRatio(float r) {
    rubberRatio = mode == kCCLayerPanZoomModeFrame ? 0.0f : r;
}

void CCLayerPanZoom::setScale(float s) {
    // With limits of 0.7 and 3, a request of 5 gives 3 and one of 0.2 gives 0.7. The upper limit
    // is applied last, so it wins if the two cross.
    const float clamped = std::min(std::max(s, minScaleValue), maxScaleValue);
    CCLayer::setScale(clamped);
    scale = clamped;
}

float CCLayerPanZoom::getScale() {
    return scale;
}

// Starts from the smallest scale that covers the bounds, as far as the scale limits allow, then
// sets the unchanged position again so that setPosition applies its rules to the new rectangle.
// With bounds of 960 x 640 and content of 1920 x 1600 the covering scale is 0.5, which a minimum
// of 0.7 raises to 0.7.
void CCLayerPanZoom::setPanBoundsRect(const CCRect& rect) {
    panBoundsRect = rect;
    setScale(minPossibleScale());
    setPosition(getPosition());
}

// The gap between the layer's top and the top of the bounds, or 0 when the layer reaches it. With
// the bounds' top at 640, position 300, a scaled height of 640 and anchor 0.5 it is 640 - 300 -
// 320 = 20. Truncation turns gaps below 1 into 0, so tiny float errors start neither damping nor
// recovery. The other three sides work alike.
float CCLayerPanZoom::topEdgeDistance() {
    const CCRect box = boundingBox();
    const float d =
        panBoundsRect.getMaxY() - getPositionY() - box.size.height * (1 - getAnchorPoint().y);
    return std::trunc(std::max(d, 0.0f));
}

float CCLayerPanZoom::leftEdgeDistance() {
    const CCRect box = boundingBox();
    // The layer's left side minus the bounds' left side, so it is positive when empty space shows
    // on the left.
    const float d = getPositionX() - box.size.width * getAnchorPoint().x - panBoundsRect.getMinX();
    return std::trunc(std::max(d, 0.0f));
}

float CCLayerPanZoom::bottomEdgeDistance() {
    const CCRect box = boundingBox();
    const float d = getPositionY() - box.size.height * getAnchorPoint().y - panBoundsRect.getMinY();
    return std::trunc(std::max(d, 0.0f));
}

float CCLayerPanZoom::rightEdgeDistance() {
    const CCRect box = boundingBox();
    const float d =
        panBoundsRect.getMaxX() - getPositionX() - box.size.width * (1 - getAnchorPoint().x);
    return std::trunc(std::max(d, 0.0f));
}

float CCLayerPanZoom::minPossibleScale() {
    if (!hasBounds())
        return minScaleValue;
    const CCSize& content = getContentSize();
    // Avoids dividing by a zero content size, as on a layer whose size has not been set yet.
    if (content.width <= 0 || content.height <= 0)
        return minScaleValue;
    // The larger ratio is needed to cover both axes; the smaller one would leave a strip free on
    // the other.
    return std::max(panBoundsRect.size.width / content.width,
                    panBoundsRect.size.height / content.height);
}

void CCLayerPanZoom::setPosition(const CCPoint& point) {
    // Kept because the damping below scales the step from the old position, which the next line
    // overwrites.
    const CCPoint previous = getPosition();
    CCLayer::setPosition(point);
    // During the zoom correction of a pinch the point must be taken exactly, or the content would
    // slip under the fingers.
    if (!hasBounds() || rubberEffectZooming)
        return;
    if (rubberRatio != 0 && mode == kCCLayerPanZoomModeSheet) {
        if (rubberEffectRecovering)
            return;
        CCPoint damped = point;
        // The requested point is already applied, so the distances tell whether it would open a
        // gap. If so, only part of the step is kept on that axis: from 100 to 120 with a ratio of
        // 0.5 ends at 110. The other axis moves in full.
        if (topEdgeDistance() != 0 || bottomEdgeDistance() != 0)
            damped.y = previous.y + (point.y - previous.y) * rubberRatio;
        if (leftEdgeDistance() != 0 || rightEdgeDistance() != 0)
            damped.x = previous.x + (point.x - previous.x) * rubberRatio;
        CCLayer::setPosition(damped);
        return;
    }
    // Without the rubber effect the layer always covers the bounds.
    const CCSize box = boundingBox().size;
    const CCPoint anchor = getAnchorPoint();
    CCPoint p = getPosition();
    const CCRect& b = panBoundsRect;
    // With a scaled width of 1200, anchor 0.5 and bounds from 0 to 960, x is held between 360 and
    // 600. If the layer is smaller than the bounds, the later right and top tests win and it lines
    // up with those sides.
    if (p.x - box.width * anchor.x > b.getMinX())
        p.x = box.width * anchor.x + b.getMinX();
    if (p.y - box.height * anchor.y > b.getMinY())
        p.y = box.height * anchor.y + b.getMinY();
    if (p.x + box.width * (1 - anchor.x) < b.getMaxX())
        p.x = b.getMaxX() - box.width * (1 - anchor.x);
    if (p.y + box.height * (1 - anchor.y) < b.getMaxY())
        p.y = b.getMaxY() - box.height * (1 - anchor.y);
    CCLayer::setPosition(p);
}

void CCLayerPanZoom::ccTouchesBegan(CCSet* set, CCEvent*) {
    for (CCSetIterator it = set->begin(); it != set->end(); ++it) {
        CCTouch* touch = dynamic_cast<CCTouch*>(*it);
        // A touch is listed once even if it is reported again, because the count decides between
        // panning and pinching.
        if (touch && !touches->containsObject(touch))
            touches->addObject(touch);
        if (touch)
            lastPositions[touch] = touch->getLocation();
    }
    if (touches->count() == 1) {
        touchMoveBegan = false;
        singleTouchTimestamp = nowSeconds();
    } else {
        // A second finger cancels the wait for edge scrolling; a new wait begins only when a touch
        // starts as the sole one.
        singleTouchTimestamp = kNoTimestamp;
    }
}

// Zooms by the change of the fingers' distance about their midpoint, then follows the
// midpoint's movement.
void CCLayerPanZoom::pinch(CCTouch* first, CCTouch* second) {
    const CCPoint cur1 = first->getLocation(), cur2 = second->getLocation();
    const CCPoint prev1 = lastPosition(first), prev2 = lastPosition(second);
    const CCPoint curMid = ccpMidpoint(cur1, cur2);
    const CCPoint prevMid = ccpMidpoint(prev1, prev2);
    const float prevDistance = ccpDistance(prev1, prev2);
    const float prevScale = getScale();
    // The layer point under the fingers' previous centre, taken before the scale changes: the
    // zoom keeps it in place and the pan below carries it to the new centre.
    const CCPoint under = convertToNodeSpace(prevMid);
    // Two fingers last seen at the same point give no ratio to zoom by, so only the pan below
    // applies.
    if (prevDistance > 0) {
        // Fingers moving from 200 to 300 apart multiply the scale by 1.5, within the limits of
        // setScale.
        setScale(prevScale * ccpDistance(cur1, cur2) / prevDistance);
        if (rubberRatio == 0)
            setScale(std::max(getScale(), minPossibleScale()));
    }
    if (getScale() != prevScale) {
        // Lets the correction below pass setPosition undamped. The flag is cleared before the pan
        // that follows, so the pan is damped as usual.
        if (rubberRatio != 0)
            rubberEffectZooming = true;
        const CCSize& content = getContentSize();
        const CCPoint anchor = getAnchorPoint();
        const float change = getScale() - prevScale;
        const CCPoint pos = getPosition();
        // Scaling happens about the anchor, so a point moves by its distance from the anchor times
        // the change in scale. With a content width of 1000, anchor 0.5, the fingers over x = 700
        // and a scale going from 1 to 1.5, the layer shifts by -(700 - 500) * 0.5 = -100.
        setPosition(ccp(pos.x - (under.x - anchor.x * content.width) * change,
                        pos.y - (under.y - anchor.y * content.height) * change));
        rubberEffectZooming = false;
    }
    if (!prevMid.equals(curMid))
        setPosition(ccpAdd(getPosition(), ccpSub(curMid, prevMid)));
    // Keeps the travelled distance above the click limit for a finger left over from the pinch,
    // until no touches remain.
    touchDistance = std::numeric_limits<float>::infinity();
}

// Uses this layer's own record, because a finger that did not move in the current event still
// reports its older previous location, and a pinch would count that step twice. The touch's own
// value serves only when there is no record.
CCPoint CCLayerPanZoom::lastPosition(CCTouch* touch) {
    std::map<CCTouch*, CCPoint>::const_iterator it = lastPositions.find(touch);
    return it != lastPositions.end() ? it->second : touch->getPreviousLocation();
}

void CCLayerPanZoom::forget(CCSet* set) {
    for (CCSetIterator it = set->begin(); it != set->end(); ++it) {
        // The map's keys are plain pointers that keep no touch alive, so the entry must go
        // together with the listed touch.
        if (CCTouch* touch = dynamic_cast<CCTouch*>(*it)) {
            lastPositions.erase(touch);
            touches->removeObject(touch);
        }
    }
}

void CCLayerPanZoom::ccTouchesMoved(CCSet*, CCEvent*) {
    if (touches->count() >= 2) {
        CCTouch* first = static_cast<CCTouch*>(touches->objectAtIndex(0));
        CCTouch* second = static_cast<CCTouch*>(touches->objectAtIndex(1));
        pinch(first, second);
        // Updated only after pinch has read the old positions. Both fingers are stored, even if
        // just one of them moved.
        lastPositions[first] = first->getLocation();
        lastPositions[second] = second->getLocation();
        return;
    }
    if (touches->count() != 1)
        return;
    CCTouch* touch = static_cast<CCTouch*>(touches->objectAtIndex(0));
    const CCPoint cur = touch->getLocation(), prev = lastPosition(touch);
    lastPositions[touch] = cur;
    // Sheet mode follows the finger at once; in frame mode a single finger only adds to the
    // distance here, and update does the scrolling.
    if (mode == kCCLayerPanZoomModeSheet)
        setPosition(ccpAdd(getPosition(), ccpSub(cur, prev)));
    // This is the length of the path, not the displacement: 200 to the right and 200 back count as
    // 400 and pass a limit of 315.
    touchDistance += ccpDistance(cur, prev);
    if (mode == kCCLayerPanZoomModeFrame && touchDistance > maxTouchDistanceToClick &&
        !touchMoveBegan)
        touchMoveBegan = true;
}

void CCLayerPanZoom::ccTouchesEnded(CCSet* set, CCEvent*) {
    singleTouchTimestamp = kNoTimestamp;
    forget(set);
    // The layer springs back only after the last finger lifts, and a recovery already under way is
    // not started twice.
    if (touches->count() == 0) {
        touchDistance = 0;
        if (!rubberEffectRecovering)
            recoverPositionAndScale();
    }
}

void CCLayerPanZoom::ccTouchesCancelled(CCSet* set, CCEvent*) {
    forget(set);
    if (touches->count() == 0)
        touchDistance = 0;
}

// Animates the layer back to cover the bounds. The recovering flag stays set until the
// animation ends, so the recovery's own moves are not damped by the rubber effect.
void CCLayerPanZoom::recoverPositionAndScale() {
    if (!hasBounds())
        return;
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    const float R = rightEdgeDistance(), L = leftEdgeDistance();
    const float T = topEdgeDistance(), B = bottomEdgeDistance();
    const float s = minPossibleScale();
    if (R == 0 && L == 0 && T == 0 && B == 0)
        return;
    const CCSize& c = getContentSize();
    const CCPoint a = getAnchorPoint();
    const CCPoint pos = getPosition();
    const float W = win.width, H = win.height;
    CCFiniteTimeAction* motion = nullptr;
    // Below the covering scale the layer must grow as well as move, so the target is worked out
    // for the final scale s, relative to the window. With s * c.width = 1200, a window width of
    // 960 and anchor 0.5, left is 600 and right is 360.
    if (getScale() < s) {
        const float midX = W / 2 + s * c.width * (a.x - 0.5f);
        const float midY = H / 2 + s * c.height * (a.y - 0.5f);
        const float top = H - s * c.height * (1 - a.y), bottom = s * c.height * a.y;
        const float left = s * c.width * a.x, right = W - s * c.width * (1 - a.x);
        CCPoint target;
        // The combinations with more open sides come first, since a test for two sides would also
        // match when three are open. Opposite gaps centre the layer on that axis; a single gap
        // aligns it with that side when paired with one on the other axis.
        if (L && R && T && B)
            target = ccp(midX, midY);
        else if (L && R && T)
            target = ccp(midX, top);
        else if (L && R && B)
            target = ccp(midX, bottom);
        else if (R && T && B)
            target = ccp(right, midY);
        else if (L && T && B)
            target = ccp(left, midY);
        else if (L && T)
            target = ccp(left, top);
        else if (L && B)
            target = ccp(left, bottom);
        else if (R && T)
            target = ccp(right, top);
        else if (R && B)
            target = ccp(right, bottom);
        else if (T || B)
            target = ccp(pos.x, midY);
        else
            target = ccp(midX, pos.y);
        motion = CCSpawn::create(CCScaleTo::create(rubberEffectRecoveryTime, s),
                                 CCMoveTo::create(rubberEffectRecoveryTime, target), nullptr);
    } else {
        // The scale is sufficient, so closing the gaps is enough: a gap of 40 on the left moves x
        // by -40, and one of 20 at the top moves y by +20.
        motion = CCMoveTo::create(rubberEffectRecoveryTime, ccp(pos.x + R - L, pos.y + T - B));
    }
    // Set before the action starts, because its steps move the layer while gaps are still open and
    // would otherwise be damped. The callback at the end of the sequence clears it.
    rubberEffectRecovering = true;
    runAction(CCSequence::create(
        motion, CCCallFunc::create(this, callfunc_selector(CCLayerPanZoom::recoverEnded)),
        nullptr));
}

void CCLayerPanZoom::recoverEnded() {
    rubberEffectRecovering = false;
}

// Corners are tested before sides, since a corner point also satisfies both side tests. With
// bounds of 960 x 640 and margins of 100, (50, 50) is bottom left and (50, 300) is left. Points
// outside the bounds count as well.
CCLayerPanZoomFrameEdge CCLayerPanZoom::frameEdgeWithPoint(const CCPoint& point) {
    const CCRect& b = panBoundsRect;
    const bool left = point.x <= b.getMinX() + leftFrameMargin;
    const bool right = point.x >= b.getMaxX() - rightFrameMargin;
    const bool bottom = point.y <= b.getMinY() + bottomFrameMargin;
    const bool top = point.y >= b.getMaxY() - topFrameMargin;
    if (left && bottom)
        return kCCLayerPanZoomFrameEdgeBottomLeft;
    if (left && top)
        return kCCLayerPanZoomFrameEdgeTopLeft;
    if (right && bottom)
        return kCCLayerPanZoomFrameEdgeBottomRight;
    if (right && top)
        return kCCLayerPanZoomFrameEdgeTopRight;
    if (left)
        return kCCLayerPanZoomFrameEdgeLeft;
    if (top)
        return kCCLayerPanZoomFrameEdgeTop;
    if (right)
        return kCCLayerPanZoomFrameEdgeRight;
    if (bottom)
        return kCCLayerPanZoomFrameEdgeBottom;
    return kCCLayerPanZoomFrameEdgeNone;
}

// The speed grows linearly from minSpeed at the inner border of the margin to maxSpeed at the
// bounds: with 100, 1000 and a margin of 100, x = 50 gives 100 + 900 * 50 / 100 = 550. It is
// negative on the right, where the layer must move left to reveal more.
float CCLayerPanZoom::horSpeedWithPosition(const CCPoint& point) {
    const CCLayerPanZoomFrameEdge edge = frameEdgeWithPoint(point);
    const float d = maxSpeed - minSpeed;
    const CCRect& b = panBoundsRect;
    switch (edge) {
        case kCCLayerPanZoomFrameEdgeLeft:
            return minSpeed + d * (b.getMinX() + leftFrameMargin - point.x) / leftFrameMargin;
        case kCCLayerPanZoomFrameEdgeTopLeft:
        case kCCLayerPanZoomFrameEdgeBottomLeft:
            // In corners both axes scroll together, so the growing part is divided by the square
            // root of 2; minSpeed is not. The example above then gives about 418.
            return minSpeed +
                   d * (b.getMinX() + leftFrameMargin - point.x) / (leftFrameMargin * sqrtf(2.0f));
        case kCCLayerPanZoomFrameEdgeRight:
            return -(minSpeed + d * (point.x - b.getMaxX() + rightFrameMargin) / rightFrameMargin);
        case kCCLayerPanZoomFrameEdgeTopRight:
        case kCCLayerPanZoomFrameEdgeBottomRight:
            return -(minSpeed + d * (point.x - b.getMaxX() + rightFrameMargin) /
                                    (rightFrameMargin * sqrtf(2.0f)));
        default:
            return 0;
    }
}

// Same ramp for the vertical axis, positive at the bottom and negative at the top. With bounds up
// to 640, y = 620 gives -(100 + 900 * 80 / 100) = -820.
float CCLayerPanZoom::vertSpeedWithPosition(const CCPoint& point) {
    const CCLayerPanZoomFrameEdge edge = frameEdgeWithPoint(point);
    const float d = maxSpeed - minSpeed;
    const CCRect& b = panBoundsRect;
    switch (edge) {
        case kCCLayerPanZoomFrameEdgeBottom:
            return minSpeed + d * (b.getMinY() + bottomFrameMargin - point.y) / bottomFrameMargin;
        case kCCLayerPanZoomFrameEdgeBottomLeft:
        case kCCLayerPanZoomFrameEdgeBottomRight:
            return minSpeed + d * (b.getMinY() + bottomFrameMargin - point.y) /
                                  (bottomFrameMargin * sqrtf(2.0f));
        case kCCLayerPanZoomFrameEdgeTop:
            return -(minSpeed + d * (point.y - b.getMaxY() + topFrameMargin) / topFrameMargin);
        case kCCLayerPanZoomFrameEdgeTopLeft:
        case kCCLayerPanZoomFrameEdgeTopRight:
            return -(minSpeed +
                     d * (point.y - b.getMaxY() + topFrameMargin) / (topFrameMargin * sqrtf(2.0f)));
        default:
            return 0;
    }
}

void CCLayerPanZoom::onEnter() {
    CCLayer::onEnter();
    // Edge scrolling depends on update running each frame, as a resting finger sends no move
    // events.
    scheduleUpdateWithPriority(0);
}

void CCLayerPanZoom::onExit() {
    unscheduleAllSelectors();
    CCLayer::onExit();
}

void CCLayerPanZoom::update(float dt) {
    if (mode != kCCLayerPanZoomModeFrame || touches->count() != 1 ||
        touchDistance <= maxTouchDistanceToClick)
        return;
    // The wait counts from the moment the finger came down, not from its last movement. The
    // negated test also returns when no timestamp is set.
    if (!(nowSeconds() - singleTouchTimestamp >= kPinchDetectionWait))
        return;
    CCTouch* touch = static_cast<CCTouch*>(touches->objectAtIndex(0));
    const CCPoint at = touch->getLocation();
    if (frameEdgeWithPoint(at) != kCCLayerPanZoomFrameEdgeNone)
        setPosition(ccpAdd(getPosition(),
                           ccp(dt * horSpeedWithPosition(at), dt * vertSpeedWithPosition(at))));
    // Taken after the scroll, so it is the layer point now under the finger.
    prevSingleTouchPositionInLayer = convertToNodeSpace(at);
}
