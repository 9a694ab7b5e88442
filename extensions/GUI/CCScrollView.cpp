/*
 * Shows a window of m_tViewSize onto a container node and scrolls or zooms by moving or scaling
 * that container. One finger drags through setContentOffset, two fingers pinch through
 * setZoomScale, and lifting a dragging finger starts deaccelerateScrolling, which ends in an
 * animated relocateContainer. The content offset is simply the container's position, with 0 as the
 * upper bound and view size minus scaled content size as the lower one. Changes are reported
 * through notifyScroll and notifyZoom, to the delegate first and then to the script bridge.
 */
#include "CCScrollView.h"

#include <algorithm>
#include <cmath>

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCDirector.h"
#include "CCPointExtension.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"
#include "kazmath/GL/matrix.h"

NS_CC_BEGIN

// A glide ends when the per-frame distance falls to this (points) on both axes.
static const float kDecelerationStop = 1.0f;
// Each frame of a glide keeps this share of the previous frame's distance.
static const float kDecelerationRate = 0.95f;
// How far past an edge (share of the view size) the content may bounce.
static const float kInsetRatio = 0.2f;
// Seconds of an animated return into the bounds.
static const float kBounceDuration = 0.15f;
// The tag of the container's action of an animated scroll.
static const int kAnimatedScrollTag = 0xc5c0;

static CCScrollViewScriptBridge* s_bridge = nullptr;

// One bridge serves every scroll view. The pointer is stored without taking ownership, so it must
// stay valid until it is replaced; null turns the script events off.
void CCScrollViewSetScriptBridge(CCScrollViewScriptBridge* bridge) {
    s_bridge = bridge;
}

CCScrollViewScriptBridge* CCScrollViewGetScriptBridge() {
    return s_bridge;
}

CCScrollView::CCScrollView()
    : m_pDelegate(nullptr),
      m_eDirection(kCCScrollViewDirectionBoth),
      m_bDragging(false),
      m_tContentOffset(CCPointZero),
      m_pContainer(nullptr),
      m_bTouchMoved(false),
      m_fMaxInset(CCPointZero),
      m_fMinInset(CCPointZero),
      m_bBounceable(false),
      m_bClippingToBounds(false),
      m_tScrollDistance(CCPointZero),
      m_tTouchPoint(CCPointZero),
      m_fTouchLength(0.0f),
      m_pTouches(nullptr),
      m_tViewSize(CCSizeZero),
      m_fMinScale(1.0f),
      m_fMaxScale(1.0f),
      m_fZoomFrom(1.0f),
      m_fZoomTo(1.0f),
      m_fZoomDuration(0.0f),
      m_fZoomElapsed(0.0f),
      m_nDownHandler(0) {}

// Gives back the references taken in initWithViewSize and setContainer. Either pointer may still
// be null if initialisation failed early.
CCScrollView::~CCScrollView() {
    CC_SAFE_RELEASE(m_pTouches);
    CC_SAFE_RELEASE(m_pContainer);
}

CCScrollView* CCScrollView::create(CCSize size, CCNode* container) {
    CCScrollView* view = new CCScrollView();
    if (view->initWithViewSize(size, container)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

CCScrollView* CCScrollView::create() {
    CCScrollView* view = new CCScrollView();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool CCScrollView::init() {
    return initWithViewSize(CCSizeMake(200, 200), nullptr);
}

bool CCScrollView::initWithViewSize(CCSize size, CCNode* container) {
    if (!CCLayer::init())
        return false;
    if (!container) {
        container = CCLayer::create();
        if (!container)
            return false;
        container->ignoreAnchorPointForPosition(false);
        container->setAnchorPoint(ccp(0.0f, 0.0f));
    }
    setContainer(container);
    // Has to follow setContainer, which ends by applying the stored view size again, and in a new
    // object that is still zero.
    setViewSize(size);
    setTouchEnabled(true);
    if (!m_pTouches) {
        m_pTouches = new CCArray();
        m_pTouches->init();
    }
    m_pDelegate = nullptr;
    m_bBounceable = true;
    m_bClippingToBounds = true;
    m_eDirection = kCCScrollViewDirectionBoth;
    m_pContainer->setPosition(ccp(0.0f, 0.0f));
    m_fTouchLength = 0.0f;
    // With both limits at 1, setZoomScale clamps a request for 2 back to 1.
    m_fMinScale = m_fMaxScale = 1.0f;
    return true;
}

void CCScrollView::registerWithTouchDispatcher() {
    // The last argument leaves touches unswallowed, so a touch claimed here still goes on to other
    // touch handlers.
    CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(
        this, getTouchPriority(), false);
}

void CCScrollView::setTouchEnabled(bool e) {
    CCLayer::setTouchEnabled(e);
    if (!e) {
        // The gesture is dropped as a whole. A leftover m_bTouchMoved would make ccTouchBegan
        // refuse every later touch, and a leftover entry in m_pTouches would make the next single
        // finger count as the second of a pinch.
        m_bDragging = false;
        m_bTouchMoved = false;
        if (m_pTouches)
            m_pTouches->removeAllObjects();
    }
}

// Tests the node against the view rectangle expressed in container coordinates. A bounding box is
// given in the space of the node's parent, so the answer holds for direct children of the
// container.
bool CCScrollView::isNodeVisible(CCNode* node) {
    if (!node || !m_pContainer)
        return false;
    const CCPoint offset = getContentOffset();
    const CCSize size = getViewSize();
    const float scale = getZoomScale();
    if (scale == 0)
        return false;
    // For an offset of -100, a scale of 2 and a view width of 200, the visible part of the
    // container starts at x = 50 and is 100 wide.
    CCRect viewRect(-offset.x / scale, -offset.y / scale, size.width / scale, size.height / scale);
    return viewRect.intersectsRect(node->boundingBox());
}

// Reaches the container and its direct children; nodes deeper in the tree are not paused here.
// resume covers the same set.
void CCScrollView::pause(CCObject*) {
    if (!m_pContainer)
        return;
    m_pContainer->pauseSchedulerAndActions();
    CCArray* children = m_pContainer->getChildren();
    if (children)
        for (CCObject* o : children->data)
            if (CCNode* n = dynamic_cast<CCNode*>(o))
                n->pauseSchedulerAndActions();
}

void CCScrollView::resume(CCObject*) {
    if (!m_pContainer)
        return;
    CCArray* children = m_pContainer->getChildren();
    if (children)
        for (CCObject* o : children->data)
            if (CCNode* n = dynamic_cast<CCNode*>(o))
                n->resumeSchedulerAndActions();
    m_pContainer->resumeSchedulerAndActions();
}

void CCScrollView::setContentOffset(CCPoint offset, bool animated) {
    if (!m_pContainer)
        return;
    if (animated) {
        // An animated target is passed on unclamped, even when bouncing is off.
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    // An offset set now wins over an animated scroll still under way (which would otherwise
    // carry the content on to its old target a moment later).
    stopAnimatedScroll();
    // Without bouncing the offset is held within the bounds, and the lower bound wins if the
    // content is smaller than the view: a view of 200 over content of 100 gives bounds 100 and 0,
    // hence 100. With bouncing on, the offset may pass the edges and relocateContainer brings it
    // back later.
    if (!m_bBounceable) {
        const CCPoint minOffset = minContainerOffset();
        const CCPoint maxOffset = maxContainerOffset();
        offset.x = std::max(minOffset.x, std::min(maxOffset.x, offset.x));
        offset.y = std::max(minOffset.y, std::min(maxOffset.y, offset.y));
    }
    m_pContainer->setPosition(offset);
    notifyScroll();
}

// Runs a move on the container while performedAnimatedScroll reports the changing offset each
// frame. The callback at the end of the sequence stops those reports.
void CCScrollView::setContentOffsetInDuration(CCPoint offset, float dt) {
    if (!m_pContainer)
        return;
    // Ends an earlier animated scroll first, so that two moves never pull the container towards
    // different targets.
    stopAnimatedScroll();
    CCFiniteTimeAction* scroll = CCMoveTo::create(dt, offset);
    CCFiniteTimeAction* expire =
        CCCallFuncN::create(this, callfuncN_selector(CCScrollView::stoppedAnimatedScroll));
    CCAction* animation = CCSequence::create(scroll, expire, nullptr);
    animation->setTag(kAnimatedScrollTag);
    m_pContainer->runAction(animation);
    schedule(schedule_selector(CCScrollView::performedAnimatedScroll));
}

// Stopping the sequence also drops its closing callback, so the per-frame report has to be
// unscheduled here. No scroll event is sent for the stop itself.
void CCScrollView::stopAnimatedScroll() {
    if (m_pContainer && m_pContainer->getActionByTag(kAnimatedScrollTag)) {
        m_pContainer->stopActionByTag(kAnimatedScrollTag);
        unschedule(schedule_selector(CCScrollView::performedAnimatedScroll));
    }
}

CCPoint CCScrollView::getContentOffset() {
    return m_pContainer ? m_pContainer->getPosition() : CCPointZero;
}

void CCScrollView::setZoomScale(float s) {
    if (!m_pContainer || m_pContainer->getScale() == s)
        return;
    // m_fTouchLength is set once a second finger lands, so a pinch zooms about the midpoint
    // between the fingers and other zooms about the middle of the view.
    CCPoint center;
    if (m_fTouchLength == 0.0f)
        center = ccp(m_tViewSize.width * 0.5f, m_tViewSize.height * 0.5f);
    else
        center = m_tTouchPoint;
    // Keep the content point under the centre where it is.
    const CCPoint worldCenter = convertToWorldSpace(center);
    const CCPoint oldCenter = m_pContainer->convertToNodeSpace(worldCenter);
    m_pContainer->setScale(std::max(m_fMinScale, std::min(m_fMaxScale, s)));
    // Say the container is at x = 0 in an unscaled view 200 wide and the scale goes from 1 to 2.
    // The content point at 100 lands at 200, the offset is -100, and moving the container by that
    // puts the point back in the middle.
    const CCPoint newCenter = m_pContainer->convertToWorldSpace(oldCenter);
    const CCPoint offset = ccpSub(worldCenter, newCenter);
    notifyZoom();
    // Goes through setContentOffset, so the bounds apply and a scroll event follows the zoom
    // event.
    setContentOffset(ccpAdd(m_pContainer->getPosition(), offset));
}

float CCScrollView::getZoomScale() {
    return m_pContainer ? m_pContainer->getScale() : 1.0f;
}

void CCScrollView::setZoomScale(float s, bool animated) {
    if (animated)
        setZoomScaleInDuration(s, kBounceDuration);
    else
        setZoomScale(s);
}

// Stores the end points for animateZoom to step through; a call during a running zoom restarts
// from the scale reached so far. The target is not clamped here, since setZoomScale clamps every
// step.
void CCScrollView::setZoomScaleInDuration(float s, float dt) {
    // Also keeps a zero duration away from the division in animateZoom.
    if (dt <= 0) {
        setZoomScale(s);
        return;
    }
    if (getZoomScale() == s)
        return;
    m_fZoomFrom = getZoomScale();
    m_fZoomTo = s;
    m_fZoomDuration = dt;
    m_fZoomElapsed = 0;
    schedule(schedule_selector(CCScrollView::animateZoom));
}

void CCScrollView::animateZoom(float dt) {
    m_fZoomElapsed += dt;
    // Progress is linear and capped at 1, so a long frame cannot overshoot. From scale 1 to 2 in
    // 0.15 seconds, 0.075 seconds give t = 0.5 and a scale of 1.5.
    const float t = std::min(1.0f, m_fZoomElapsed / m_fZoomDuration);
    setZoomScale(m_fZoomFrom + (m_fZoomTo - m_fZoomFrom) * t);
    if (t >= 1.0f)
        unschedule(schedule_selector(CCScrollView::animateZoom));
}

void CCScrollView::setViewSize(CCSize size) {
    m_tViewSize = size;
    // Calls the base version on purpose: this class's setContentSize resizes the container, not
    // the view.
    CCNode::setContentSize(size);
}

// Swaps the container, ignoring null or the current one. The view holds its own reference besides
// the one in the child list, so the old container is both removed and released.
void CCScrollView::setContainer(CCNode* container) {
    if (!container || container == m_pContainer)
        return;
    if (m_pContainer) {
        removeChild(m_pContainer, true);
        m_pContainer->release();
    }
    m_pContainer = container;
    m_pContainer->retain();
    m_pContainer->ignoreAnchorPointForPosition(false);
    m_pContainer->setAnchorPoint(ccp(0.0f, 0.0f));
    CCLayer::addChild(m_pContainer, 0, 0);
    setViewSize(m_tViewSize);
}

// Brings the container back within its bounds along the axes that may scroll, and does nothing,
// not even notify, if it is already there.
void CCScrollView::relocateContainer(bool animated) {
    if (!m_pContainer)
        return;
    const CCPoint oldPoint = m_pContainer->getPosition();
    const CCPoint minOffset = minContainerOffset();
    const CCPoint maxOffset = maxContainerOffset();
    float newX = oldPoint.x, newY = oldPoint.y;
    if (m_eDirection == kCCScrollViewDirectionBoth ||
        m_eDirection == kCCScrollViewDirectionHorizontal) {
        // On this axis the upper bound is applied last, so content narrower than the view ends at
        // 0, against the left edge.
        newX = std::max(newX, minOffset.x);
        newX = std::min(newX, maxOffset.x);
    }
    if (m_eDirection == kCCScrollViewDirectionBoth ||
        m_eDirection == kCCScrollViewDirectionVertical) {
        // Here the lower bound is applied last. A view of 200 over content 100 high has bounds 100
        // and 0, so y becomes 100 and the content sits against the top edge. Swapping the two
        // lines would drop it to the bottom.
        newY = std::min(newY, maxOffset.y);
        newY = std::max(newY, minOffset.y);
    }
    if (newY != oldPoint.y || newX != oldPoint.x)
        setContentOffset(ccp(newX, newY), animated);
}

// At 0 the container's lower left corner meets that of the view.
CCPoint CCScrollView::maxContainerOffset() {
    return ccp(0.0f, 0.0f);
}

// At this offset the content's upper right corner meets that of the view: a view of 200 over
// content of 500 at scale 1 gives -300. Content smaller than the view gives a positive value,
// above the maximum of 0, so callers must mind the order in which they clamp.
CCPoint CCScrollView::minContainerOffset() {
    if (!m_pContainer)
        return CCPointZero;
    const CCSize& size = m_pContainer->getContentSize();
    return ccp(m_tViewSize.width - size.width * m_pContainer->getScaleX(),
               m_tViewSize.height - size.height * m_pContainer->getScaleY());
}

// One frame of the glide after a drag: moves by m_tScrollDistance, clamps, shrinks the distance
// and checks for the end. The distance is per frame and ignores dt.
void CCScrollView::deaccelerateScrolling(float dt) {
    CC_UNUSED_PARAM(dt);
    // A finger put down again sets m_bDragging, which ends the glide on its next frame.
    if (m_bDragging || !m_pContainer) {
        unschedule(schedule_selector(CCScrollView::deaccelerateScrolling));
        return;
    }
    m_pContainer->setPosition(ccpAdd(m_pContainer->getPosition(), m_tScrollDistance));

    CCPoint maxInset, minInset;
    if (m_bBounceable) {
        maxInset = m_fMaxInset;
        minInset = m_fMinInset;
    } else {
        maxInset = maxContainerOffset();
        minInset = minContainerOffset();
    }
    // Keep the content within the bounce insets while it glides.
    float newX = std::max(std::min(m_pContainer->getPosition().x, maxInset.x), minInset.x);
    float newY = std::max(std::min(m_pContainer->getPosition().y, maxInset.y), minInset.y);
    // Read before setContentOffset puts the clamped position in place; afterwards the overshoot
    // tested below could no longer be seen.
    const float movedY = m_pContainer->getPosition().y;

    // A first distance of 20 points falls to the stop value of 1 after 59 frames.
    m_tScrollDistance = ccpMult(m_tScrollDistance, kDecelerationRate);
    setContentOffset(ccp(newX, newY));

    if ((std::fabs(m_tScrollDistance.x) <= kDecelerationStop &&
         std::fabs(m_tScrollDistance.y) <= kDecelerationStop) ||
        newY >= maxInset.y || newY <= minInset.y || newX >= maxInset.x || newX <= minInset.x) {
        // A glide that carried the content below its lower bound tells the script.
        const float minY = minInset.y, maxY = maxInset.y;
        // Taking maxY from both sides leaves the test movedY < minY: with insets of -340 and 40, a
        // position of -350 compares -390 with -380 and fires.
        if (movedY < 0 && (movedY - maxY) < (minY - maxY) && m_nDownHandler && s_bridge)
            s_bridge->plainEvent(m_nDownHandler);
        unschedule(schedule_selector(CCScrollView::deaccelerateScrolling));
        // Slides content left in the bounce zone back to its real bounds. Content already inside
        // them stays where the glide ended.
        relocateContainer(true);
    }
}

// Last step of the animated scroll's sequence; the extra notification reports the final offset.
void CCScrollView::stoppedAnimatedScroll(CCNode*) {
    unschedule(schedule_selector(CCScrollView::performedAnimatedScroll));
    notifyScroll();
}

void CCScrollView::performedAnimatedScroll(float) {
    // From here on the drag sends its own scroll events through setContentOffset.
    if (m_bDragging) {
        unschedule(schedule_selector(CCScrollView::performedAnimatedScroll));
        return;
    }
    notifyScroll();
}

void CCScrollView::notifyScroll() {
    if (m_pDelegate)
        m_pDelegate->scrollViewDidScroll(this);
    // A handler of 0 means that none is registered.
    int handler = getScriptHandler(kScrollViewScroll);
    if (handler && s_bridge)
        s_bridge->viewEvent(handler, this);
}

void CCScrollView::notifyZoom() {
    if (m_pDelegate)
        m_pDelegate->scrollViewDidZoom(this);
    int handler = getScriptHandler(kScrollViewZoom);
    if (handler && s_bridge)
        s_bridge->viewEvent(handler, this);
}

// Reports the size of the content, not of the window onto it, which is m_tViewSize.
const CCSize& CCScrollView::getContentSize() const {
    return m_pContainer ? m_pContainer->getContentSize() : CCNode::getContentSize();
}

void CCScrollView::setContentSize(const CCSize& size) {
    if (m_pContainer) {
        m_pContainer->setContentSize(size);
        // The glide's limits depend on the content size, so they are worked out again.
        updateInset();
    }
}

// Widens the bounds by a fifth of the view size on each side, using the view size and container
// scale at the time of the call. A view of 200 over content of 500 turns the bounds -300 and 0
// into -340 and 40.
void CCScrollView::updateInset() {
    if (!m_pContainer)
        return;
    m_fMaxInset = maxContainerOffset();
    m_fMaxInset = ccp(m_fMaxInset.x + m_tViewSize.width * kInsetRatio,
                      m_fMaxInset.y + m_tViewSize.height * kInsetRatio);
    m_fMinInset = minContainerOffset();
    m_fMinInset = ccp(m_fMinInset.x - m_tViewSize.width * kInsetRatio,
                      m_fMinInset.y - m_tViewSize.height * kInsetRatio);
}

// Sends children to the container so that they scroll with it. The anchor is forced to the lower
// left corner, so a child's position means that corner whatever anchor it had before.
void CCScrollView::addChild(CCNode* child, int zOrder, int tag) {
    if (!child)
        return;
    child->ignoreAnchorPointForPosition(false);
    child->setAnchorPoint(ccp(0.0f, 0.0f));
    // The container itself must go to the layer, as it cannot be its own child.
    if (m_pContainer && m_pContainer != child)
        m_pContainer->addChild(child, zOrder, tag);
    else
        CCLayer::addChild(child, zOrder, tag);
}

void CCScrollView::addChild(CCNode* child, int zOrder) {
    addChild(child, zOrder, child ? child->getTag() : 0);
}

void CCScrollView::addChild(CCNode* child) {
    addChild(child, child ? child->getZOrder() : 0, child ? child->getTag() : 0);
}

// Clips to the view rectangle, inside any scissor box an enclosing node has set.
void CCScrollView::beforeDraw() {
    if (m_bClippingToBounds)
        m_clip.begin(getViewRect());
}

// Called whether or not clipping is on, as end does nothing without a matching begin. A box that
// was opened is therefore closed even if clipping is switched off during the visit.
void CCScrollView::afterDraw() {
    m_clip.end();
}

void CCScrollView::visit() {
    if (!isVisible())
        return;
    kmGLPushMatrix();
    transform();
    beforeDraw();
    // CCVisitChildrenAndDraw splits the list at the first child with z-order 0 or more, so the
    // order must be current by then.
    sortAllChildren();
    CCVisitChildrenAndDraw(this);
    afterDraw();
    kmGLPopMatrix();
}

bool CCScrollView::ccTouchBegan(CCTouch* touch, CCEvent*) {
    if (!isVisible() || !m_pContainer || !m_pTouches)
        return false;
    CCRect frame = getViewRect();
    // Two fingers at most, and none once a drag is under way.
    if (m_pTouches->count() > 2 || m_bTouchMoved || !frame.containsPoint(touch->getLocation()))
        return false;
    if (!m_pTouches->containsObject(touch))
        m_pTouches->addObject(touch);
    // The first finger starts a fresh gesture: clearing the distance removes what an earlier glide
    // left, and clearing the length marks that no pinch is active.
    if (m_pTouches->count() == 1) {
        m_tTouchPoint = convertTouchToNodeSpace(touch);
        m_bTouchMoved = false;
        m_bDragging = true;
        m_tScrollDistance = ccp(0.0f, 0.0f);
        m_fTouchLength = 0.0f;
    } else if (m_pTouches->count() == 2) {
        CCTouch* a = static_cast<CCTouch*>(m_pTouches->objectAtIndex(0));
        CCTouch* b = static_cast<CCTouch*>(m_pTouches->objectAtIndex(1));
        m_tTouchPoint = ccpMidpoint(convertTouchToNodeSpace(a), convertTouchToNodeSpace(b));
        // Measured in container coordinates, so the value already takes the current scale into
        // account; ccTouchMoved relies on this.
        m_fTouchLength = ccpDistance(m_pContainer->convertTouchToNodeSpace(a),
                                     m_pContainer->convertTouchToNodeSpace(b));
        // Hands the gesture over to the pinch. If one finger then lifts, the other does not resume
        // the drag, because only a first touch sets the flag again.
        m_bDragging = false;
    }
    return true;
}

void CCScrollView::ccTouchMoved(CCTouch* touch, CCEvent*) {
    if (!isVisible() || !m_pContainer || !m_pTouches || !m_pTouches->containsObject(touch))
        return;
    if (m_pTouches->count() == 1 && m_bDragging) {
        m_bTouchMoved = true;
        CCRect frame = getViewRect();
        CCPoint newPoint = convertTouchToNodeSpace(touch);
        CCPoint moveDistance = ccpSub(newPoint, m_tTouchPoint);
        // Updated even while the finger is outside the view, so the content does not jump by the
        // missed distance when the finger returns.
        m_tTouchPoint = newPoint;
        if (frame.containsPoint(convertToWorldSpace(newPoint))) {
            switch (m_eDirection) {
                case kCCScrollViewDirectionVertical:
                    moveDistance = ccp(0.0f, moveDistance.y);
                    break;
                case kCCScrollViewDirectionHorizontal:
                    moveDistance = ccp(moveDistance.x, 0.0f);
                    break;
                case kCCScrollViewDirectionNone:
                    moveDistance = CCPointZero;
                    break;
                default:
                    break;
            }
            // The latest step doubles as the starting speed of the glide.
            m_tScrollDistance = moveDistance;
            setContentOffset(ccpAdd(m_pContainer->getPosition(), moveDistance));
        }
    } else if (m_pTouches->count() == 2 && !m_bDragging) {
        CCTouch* a = static_cast<CCTouch*>(m_pTouches->objectAtIndex(0));
        CCTouch* b = static_cast<CCTouch*>(m_pTouches->objectAtIndex(1));
        const float len = ccpDistance(m_pContainer->convertTouchToNodeSpace(a),
                                      m_pContainer->convertTouchToNodeSpace(b));
        // Both lengths are in container space, so steps do not pile up. Fingers 100 apart at scale
        // 1 that spread to 150 give scale 1.5, if the limits allow it; at the next event the same
        // fingers measure 150 / 1.5 = 100, the ratio is 1 and the scale stays.
        if (m_fTouchLength > 0)
            setZoomScale(getZoomScale() * len / m_fTouchLength);
    }
}

void CCScrollView::ccTouchEnded(CCTouch* touch, CCEvent*) {
    if (!isVisible() || !m_pTouches || !m_pTouches->containsObject(touch))
        return;
    // Checked before the touch is removed, while the count still includes it. A tap without
    // movement starts no glide.
    if (m_pTouches->count() == 1 && m_bTouchMoved)
        schedule(schedule_selector(CCScrollView::deaccelerateScrolling));
    m_pTouches->removeObject(touch);
    if (m_pTouches->count() == 0) {
        // Must be cleared before the glide's first frame, which would otherwise take it for a new
        // drag and stop.
        m_bDragging = false;
        m_bTouchMoved = false;
    }
}

// Clears the gesture like ccTouchEnded but starts no glide.
void CCScrollView::ccTouchCancelled(CCTouch* touch, CCEvent*) {
    if (!isVisible() || !m_pTouches)
        return;
    m_pTouches->removeObject(touch);
    if (m_pTouches->count() == 0) {
        m_bDragging = false;
        m_bTouchMoved = false;
    }
}

// The view's rectangle in world coordinates, used both for clipping and for testing touches. Its
// size comes from multiplying the scales of this node and all its ancestors.
CCRect CCScrollView::getViewRect() {
    CCPoint screenPos = convertToWorldSpace(CCPointZero);
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    for (CCNode* p = m_pParent; p != nullptr; p = p->getParent()) {
        scaleX *= p->getScaleX();
        scaleY *= p->getScaleY();
    }
    // A negative scale flips the rectangle; keep its size positive.
    if (scaleX < 0.0f) {
        // With a width of 200, a scale of -1 and an origin at 300, the rectangle becomes x = 100
        // with width 200.
        screenPos.x += m_tViewSize.width * scaleX;
        scaleX = -scaleX;
    }
    if (scaleY < 0.0f) {
        screenPos.y += m_tViewSize.height * scaleY;
        scaleY = -scaleY;
    }
    return CCRectMake(screenPos.x, screenPos.y, m_tViewSize.width * scaleX,
                      m_tViewSize.height * scaleY);
}

// Keeps one handler per event type, a new one replacing the old. Passing 0 just removes the
// current handler.
void CCScrollView::registerScriptHandler(int handler, int type) {
    unregisterScriptHandler(type);
    if (handler)
        m_scriptHandlers[type] = handler;
}

void CCScrollView::unregisterScriptHandler(int type) {
    m_scriptHandlers.erase(type);
}

int CCScrollView::getScriptHandler(int type) {
    std::map<int, int>::const_iterator it = m_scriptHandlers.find(type);
    return it == m_scriptHandlers.end() ? 0 : it->second;
}

NS_CC_END
