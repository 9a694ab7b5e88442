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

NS_CC_BEGIN

class CCActionInterval;
class CCLayerColor;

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

NS_CC_END

#endif
