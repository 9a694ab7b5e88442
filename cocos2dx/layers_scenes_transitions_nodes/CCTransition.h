// Scene transitions: a scene that shows the running scene giving way to a new one over a
// duration, then hands the stage to the new scene. Run one with
// CCDirector::replaceScene(CCTransitionFade::create(0.5f, next)) (or pushScene). During the
// transition touches are not dispatched; the outgoing scene gets onExitTransitionDidStart at
// the start and onExit at the end, the incoming one onEnter at the start and
// onEnterTransitionDidFinish at the end. Every create gives null for a null scene or for the
// scene that is already running.
#ifndef __CC_TRANSITION_H__
#define __CC_TRANSITION_H__

#include "CCScene.h"
#include "ccTypes.h"
#include "kazmath.h"

NS_CC_BEGIN

class CCActionInterval;
class CCLayerColor;
class CCProgressTimer;
class CCRenderTexture;

class CCTransitionScene : public CCScene {
public:
    CCTransitionScene();
    virtual ~CCTransitionScene();

    static CCTransitionScene* create(float t, CCScene* scene);
    virtual bool initWithDuration(float t, CCScene* scene);

    virtual void draw();
    virtual void onEnter();
    virtual void onExit();
    virtual void cleanup();
    virtual bool isTransitionScene() const { return true; }

    // Ends the transition: the incoming scene takes the stage at the next frame.
    void finish(void);
    // Shows the incoming scene and hides the outgoing one.
    void hideOutShowIn(void);

    inline CCScene* getInScene() { return m_pInScene; }
    inline CCScene* getOutScene() { return m_pOutScene; }
    inline float getDuration() { return m_fDuration; }

protected:
    // Which scene is drawn on top (the incoming one unless a transition says otherwise).
    virtual void sceneOrder();
    void setNewScene(float dt);

    CCScene* m_pInScene;
    CCScene* m_pOutScene;
    float m_fDuration;
    bool m_bIsInSceneOnTop;
    bool m_bIsSendCleanupToScene;
    bool m_bTouchesWereOn;
};

// Fades the window to a colour (black by default), then from it to the new scene.
class CCTransitionFade : public CCTransitionScene {
public:
    CCTransitionFade();
    static CCTransitionFade* create(float duration, CCScene* scene, const ccColor3B& color);
    static CCTransitionFade* create(float duration, CCScene* scene);
    virtual bool initWithDuration(float t, CCScene* scene, const ccColor3B& color);
    virtual bool initWithDuration(float t, CCScene* scene);
    virtual void onEnter();
    virtual void onExit();

protected:
    ccColor4B m_tColor;
};

// The new scene slides in from one side over the old one (easing out).
class CCTransitionMoveInL : public CCTransitionScene {
public:
    static CCTransitionMoveInL* create(float t, CCScene* scene);
    virtual void onEnter();

protected:
    virtual void initScenes();
    virtual CCActionInterval* action();
};

class CCTransitionMoveInR : public CCTransitionMoveInL {
public:
    static CCTransitionMoveInR* create(float t, CCScene* scene);

protected:
    virtual void initScenes();
};

class CCTransitionMoveInT : public CCTransitionMoveInL {
public:
    static CCTransitionMoveInT* create(float t, CCScene* scene);

protected:
    virtual void initScenes();
};

class CCTransitionMoveInB : public CCTransitionMoveInL {
public:
    static CCTransitionMoveInB* create(float t, CCScene* scene);

protected:
    virtual void initScenes();
};

// The new scene pushes the old one out: both move by a window's width (or height).
class CCTransitionSlideInL : public CCTransitionScene {
public:
    static CCTransitionSlideInL* create(float t, CCScene* scene);
    virtual void onEnter();

protected:
    virtual void sceneOrder();
    virtual void initScenes();
    // The move both scenes make.
    virtual CCActionInterval* action();
};

class CCTransitionSlideInR : public CCTransitionSlideInL {
public:
    static CCTransitionSlideInR* create(float t, CCScene* scene);

protected:
    virtual void sceneOrder();
    virtual void initScenes();
    virtual CCActionInterval* action();
};

class CCTransitionSlideInT : public CCTransitionSlideInL {
public:
    static CCTransitionSlideInT* create(float t, CCScene* scene);

protected:
    virtual void sceneOrder();
    virtual void initScenes();
    virtual CCActionInterval* action();
};

class CCTransitionSlideInB : public CCTransitionSlideInL {
public:
    static CCTransitionSlideInB* create(float t, CCScene* scene);

protected:
    virtual void sceneOrder();
    virtual void initScenes();
    virtual CCActionInterval* action();
};

// The old scene shrinks away while the new one grows in.
class CCTransitionShrinkGrow : public CCTransitionScene {
public:
    static CCTransitionShrinkGrow* create(float t, CCScene* scene);
    virtual void onEnter();
};

// The old scene spins and shrinks away, then the new one spins and grows in.
class CCTransitionRotoZoom : public CCTransitionScene {
public:
    static CCTransitionRotoZoom* create(float t, CCScene* scene);
    virtual void onEnter();
};

// Which way a flip turns: the left (or upper) edge of the outgoing scene goes away from the
// viewer first with LeftOver/UpOver, the right (or lower) edge with RightOver/DownOver.
typedef enum {
    kCCTransitionOrientationLeftOver = 0,
    kCCTransitionOrientationRightOver = 1,
    kCCTransitionOrientationUpOver = 0,
    kCCTransitionOrientationDownOver = 1,
} tOrientation;

class CCTransitionSceneOriented : public CCTransitionScene {
public:
    CCTransitionSceneOriented();
    static CCTransitionSceneOriented* create(float t, CCScene* scene, tOrientation orientation);
    using CCTransitionScene::initWithDuration;
    virtual bool initWithDuration(float t, CCScene* scene, tOrientation orientation);
    inline tOrientation getOrientation() const { return m_eOrientation; }

protected:
    tOrientation m_eOrientation;
};

// Flips: the outgoing scene turns edge-on about an axis through the window's centre in the
// first half (seen in perspective, its nearer edge larger), then the incoming scene turns from
// edge-on to face the viewer in the second half. FlipX turns about the vertical axis, FlipY
// about the horizontal one, FlipAngular about the diagonal from bottom left to top right; the
// zoom flips also shrink the scenes to half their size at the turn and back.
class CCTransitionFlipX : public CCTransitionSceneOriented {
public:
    CCTransitionFlipX();
    static CCTransitionFlipX* create(float t, CCScene* s, tOrientation o);
    static CCTransitionFlipX* create(float t, CCScene* s);
    virtual void onEnter();
    virtual void draw();
    // Where the flip is: 0 at the start, 1 at the end (driven by an action over the duration).
    void setFlipProgress(float progress);
    inline float getFlipProgress() const { return m_fProgress; }

protected:
    // The axis the scenes turn about (a unit vector in the window's plane).
    virtual kmVec3 flipAxis() const;
    // The scenes' size at the turn (1: no zoom).
    virtual float zoomAtTurn() const { return 1.0f; }
    void visitTurned(CCScene* scene, float degrees, float scale);

    float m_fProgress;
};

class CCTransitionFlipY : public CCTransitionFlipX {
public:
    static CCTransitionFlipY* create(float t, CCScene* s, tOrientation o);
    static CCTransitionFlipY* create(float t, CCScene* s);

protected:
    virtual kmVec3 flipAxis() const;
};

class CCTransitionFlipAngular : public CCTransitionFlipX {
public:
    static CCTransitionFlipAngular* create(float t, CCScene* s, tOrientation o);
    static CCTransitionFlipAngular* create(float t, CCScene* s);

protected:
    virtual kmVec3 flipAxis() const;
};

class CCTransitionZoomFlipX : public CCTransitionFlipX {
public:
    static CCTransitionZoomFlipX* create(float t, CCScene* s, tOrientation o);
    static CCTransitionZoomFlipX* create(float t, CCScene* s);

protected:
    virtual float zoomAtTurn() const { return 0.5f; }
};

class CCTransitionZoomFlipY : public CCTransitionFlipY {
public:
    static CCTransitionZoomFlipY* create(float t, CCScene* s, tOrientation o);
    static CCTransitionZoomFlipY* create(float t, CCScene* s);

protected:
    virtual float zoomAtTurn() const { return 0.5f; }
};

// The outgoing scene, as it looked when the transition began, fades out over the incoming one.
class CCTransitionCrossFade : public CCTransitionScene {
public:
    static CCTransitionCrossFade* create(float t, CCScene* scene);
    virtual void onEnter();
    virtual void onExit();
    virtual void draw();
};

// The outgoing scene, as it looked when the transition began, is wiped away by a progress
// timer over the incoming one: RadialCW uncovers the new scene behind a hand sweeping
// clockwise from twelve o'clock, RadialCCW counter-clockwise; Horizontal uncovers it from the
// left edge to the right, Vertical from the top edge down.
class CCTransitionProgress : public CCTransitionScene {
public:
    static CCTransitionProgress* create(float t, CCScene* scene);
    virtual void onEnter();
    virtual void onExit();
    virtual void draw();

protected:
    // Sets the timer's type and direction.
    virtual void setUpTimer(CCProgressTimer* timer);
};

class CCTransitionProgressRadialCW : public CCTransitionProgress {
public:
    static CCTransitionProgressRadialCW* create(float t, CCScene* scene);

protected:
    virtual void setUpTimer(CCProgressTimer* timer);
};

class CCTransitionProgressRadialCCW : public CCTransitionProgress {
public:
    static CCTransitionProgressRadialCCW* create(float t, CCScene* scene);

protected:
    virtual void setUpTimer(CCProgressTimer* timer);
};

class CCTransitionProgressHorizontal : public CCTransitionProgress {
public:
    static CCTransitionProgressHorizontal* create(float t, CCScene* scene);

protected:
    virtual void setUpTimer(CCProgressTimer* timer);
};

class CCTransitionProgressVertical : public CCTransitionProgress {
public:
    static CCTransitionProgressVertical* create(float t, CCScene* scene);

protected:
    virtual void setUpTimer(CCProgressTimer* timer);
};

NS_CC_END

#endif
