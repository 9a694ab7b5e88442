// A layer the player drags with one finger and pinches with two, kept covering a bounds
// rectangle (the scale is raised so that it can), with an optional rubber effect past the
// edges and an animated recovery on release. Frame mode (edge-zone scrolling while a finger
// rests near an edge) is selected from native code only.
#ifndef __CCLAYER_PAN_ZOOM_H__
#define __CCLAYER_PAN_ZOOM_H__

#include <map>

#include "CCArray.h"
#include "CCLayer.h"

// The inline setMode only stores the value, so switching modes does not by itself reset a gesture
// already under way.
typedef enum {
    kCCLayerPanZoomModeSheet = 0,
    kCCLayerPanZoomModeFrame = 1,
} CCLayerPanZoomMode;

// Corners have values of their own and are not bit combinations: Top is 1 and Left is 3, but
// TopLeft is 5. Compare with == or a switch, since a mask would take Top | Bottom, which is 3, for
// Left.
typedef enum {
    kCCLayerPanZoomFrameEdgeNone = 0,
    kCCLayerPanZoomFrameEdgeTop,
    kCCLayerPanZoomFrameEdgeBottom,
    kCCLayerPanZoomFrameEdgeLeft,
    kCCLayerPanZoomFrameEdgeRight,
    kCCLayerPanZoomFrameEdgeTopLeft,
    kCCLayerPanZoomFrameEdgeBottomLeft,
    kCCLayerPanZoomFrameEdgeTopRight,
    kCCLayerPanZoomFrameEdgeBottomRight,
} CCLayerPanZoomFrameEdge;

class CCLayerPanZoom : public cocos2d::CCLayer {
public:
    CCLayerPanZoom();
    virtual ~CCLayerPanZoom();
    static CCLayerPanZoom* create();
    static CCLayerPanZoom* layer() { return create(); }
    virtual bool init();

    virtual float getMaxTouchDistanceToClick() { return maxTouchDistanceToClick; }
    virtual void setMaxTouchDistanceToClick(float v) { maxTouchDistanceToClick = v; }
    virtual cocos2d::CCArray* getTouches() { return touches; }
    virtual void setTouches(cocos2d::CCArray* v);
    virtual float getTouchDistance() { return touchDistance; }
    virtual void setTouchDistance(float v) { touchDistance = v; }
    virtual float getMinSpeed() { return minSpeed; }
    virtual void setMinSpeed(float v) { minSpeed = v; }
    virtual float getMaxSpeed() { return maxSpeed; }
    virtual void setMaxSpeed(float v) { maxSpeed = v; }
    virtual float getTopFrameMargin() { return topFrameMargin; }
    virtual void setTopFrameMargin(float v) { topFrameMargin = v; }
    virtual float getBottomFrameMargin() { return bottomFrameMargin; }
    virtual void setBottomFrameMargin(float v) { bottomFrameMargin = v; }
    virtual float getLeftFrameMargin() { return leftFrameMargin; }
    virtual void setLeftFrameMargin(float v) { leftFrameMargin = v; }
    virtual float getRightFrameMargin() { return rightFrameMargin; }
    virtual void setRightFrameMargin(float v) { rightFrameMargin = v; }
    virtual void* getDelegate() { return delegate; }
    // Stored as an untyped pointer, so it is neither retained nor type-checked here. The caller
    // has to keep the object alive while it is set, and a reader must cast back to the pointer
    // type that was passed in.
    virtual void setDelegate(void* v) { delegate = v; }
    virtual float getRubberEffectRecoveryTime() { return rubberEffectRecoveryTime; }
    virtual void setRubberEffectRecoveryTime(float v) { rubberEffectRecoveryTime = v; }

    void setMaxScale(float s);
    float maxScale() const { return maxScaleValue; }
    void setMinScale(float s);
    float minScale() const { return minScaleValue; }
    void setRubberEffectRatio(float r);
    float rubberEffectRatio() const { return rubberRatio; }
    void setMode(CCLayerPanZoomMode m) { mode = m; }
    CCLayerPanZoomMode getMode() const { return mode; }

    void setPanBoundsRect(const cocos2d::CCRect& rect);
    // Hands out a reference to the member, so a caller that needs the old rectangle after the next
    // setPanBoundsRect must copy it first.
    const cocos2d::CCRect& getPanBoundsRect() const { return panBoundsRect; }
    // Declaring this overload hides the base class's other setPosition forms; the using line after
    // it brings them back, so calls with two floats still compile. The same pairing is needed for
    // setScale.
    virtual void setPosition(const cocos2d::CCPoint& point);
    using cocos2d::CCLayer::setPosition;
    virtual void setScale(float s);
    using cocos2d::CCLayer::setScale;
    virtual float getScale();

    void recoverPositionAndScale();
    // Takes no arguments and returns nothing, the shape a CCCallFunc action needs to call it at
    // the end of a sequence.
    void recoverEnded();
    bool isRecovering() const { return rubberEffectRecovering; }

    float topEdgeDistance();
    float leftEdgeDistance();
    float bottomEdgeDistance();
    float rightEdgeDistance();
    float minPossibleScale();
    CCLayerPanZoomFrameEdge frameEdgeWithPoint(const cocos2d::CCPoint& point);
    float horSpeedWithPosition(const cocos2d::CCPoint& point);
    float vertSpeedWithPosition(const cocos2d::CCPoint& point);

    // A definition that keeps this parameter name hides the touches member and must write
    // this->touches to reach the array. The same holds for the other three handlers.
    virtual void ccTouchesBegan(cocos2d::CCSet* touches, cocos2d::CCEvent* event);
    virtual void ccTouchesMoved(cocos2d::CCSet* touches, cocos2d::CCEvent* event);
    virtual void ccTouchesEnded(cocos2d::CCSet* touches, cocos2d::CCEvent* event);
    // The engine reports a finger's end either here or in ccTouchesEnded, so per-finger state has
    // to be released on both paths.
    virtual void ccTouchesCancelled(cocos2d::CCSet* touches, cocos2d::CCEvent* event);
    // The engine calls this once per frame, but only while the node is scheduled with
    // scheduleUpdate.
    virtual void update(float dt);
    virtual void onEnter();
    virtual void onExit();

protected:
    bool hasBounds() const;
    void pinch(cocos2d::CCTouch* first, cocos2d::CCTouch* second);
    cocos2d::CCPoint lastPosition(cocos2d::CCTouch* touch);
    void forget(cocos2d::CCSet* set);

    float maxTouchDistanceToClick;
    // CCArray retains the objects added to it, while the map of last positions is keyed by raw
    // pointers and retains nothing. An entry left behind after its finger lifts could be found by
    // a later touch object at the same address.
    cocos2d::CCArray* touches;
    float touchDistance;
    float minSpeed, maxSpeed;
    float topFrameMargin, bottomFrameMargin, leftFrameMargin, rightFrameMargin;
    void* delegate;
    float rubberEffectRecoveryTime;
    cocos2d::CCRect panBoundsRect;
    float maxScaleValue, minScaleValue;
    float scale;
    CCLayerPanZoomMode mode;
    cocos2d::CCPoint prevSingleTouchPositionInLayer;
    // A double because a float has only 24 bits of precision: from 16777216 upwards it can no
    // longer tell a value from that value plus one, which would swallow short touch durations.
    double singleTouchTimestamp;
    bool touchMoveBegan;
    float rubberRatio;
    bool rubberEffectRecovering, rubberEffectZooming;
    // Where each finger was when this layer last handled it: fingers report their moves one
    // at a time, so a resting finger's own previous location would be stale.
    std::map<cocos2d::CCTouch*, cocos2d::CCPoint> lastPositions;
};

#endif
