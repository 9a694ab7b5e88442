// The director: owns the running scene and the scene stack, the scheduler, the action manager
// and the touch dispatcher, and runs one frame per main-loop pass. It draws nothing itself: a
// frame renderer (the GL side) is plugged in with setFrameRenderer; without one the scene is
// visited without drawing, so everything runs headless.
#ifndef __CC_DIRECTOR_H__
#define __CC_DIRECTOR_H__

#include <cstdint>

#include "CCArray.h"
#include "CCGeometry.h"
#include "CCObject.h"
#include "CCProtocols.h"
#include "CCScreenMetrics.h"
#include "ccTypes.h"

NS_CC_BEGIN

enum ccDirectorProjection {
    kCCDirectorProjection2D,
    kCCDirectorProjection3D,
    kCCDirectorProjectionCustom,
    kCCDirectorProjectionDefault = kCCDirectorProjection3D,
};

class CCScene;
class CCNode;
class CCEGLView;
class CCScheduler;
class CCActionManager;
class CCTouchDispatcher;
class CCSprite;

// Delivers a tick of the busy indicator to the scripts (installed by the scripts' global
// setProgressHandle): the stored handler and the indicator sprite.
typedef void (*CCProgressCallback)(int nHandler, CCSprite* pProgressSprite);

// The GL side of a frame, filled by the renderer.
class CCFrameRenderer {
public:
    virtual ~CCFrameRenderer() {}
    virtual void beginFrame() = 0;  // clear colour/depth/stencil, viewport
    virtual void endFrame() = 0;    // overlays drawn last, then present
    virtual void applyProjection(ccDirectorProjection projection) = 0;  // GL side of setProjection
};

class CCDirector : public CCObject {
public:
    static CCDirector* sharedDirector(void);

    CCDirector(void);
    virtual ~CCDirector(void);
    virtual bool init(void);

    inline CCScene* getRunningScene(void) { return m_pRunningScene; }
    inline double getAnimationInterval(void) { return m_dAnimationInterval; }
    virtual void setAnimationInterval(double dValue);

    inline bool isDisplayStats(void) { return m_bDisplayStats; }
    inline void setDisplayStats(bool bDisplayStats) { m_bDisplayStats = bDisplayStats; }
    inline float getSecondsPerFrame() { return m_fSecondsPerFrame; }

    inline CCEGLView* getOpenGLView(void) { return m_pobOpenGLView; }
    // The view is not owned: it is the shared view (CCEGLView::sharedOpenGLView()).
    void setOpenGLView(CCEGLView* pobOpenGLView);

    inline bool isNextDeltaTimeZero(void) { return m_bNextDeltaTimeZero; }
    void setNextDeltaTimeZero(bool bNextDeltaTimeZero);

    inline bool isPaused(void) { return m_bPaused; }
    inline unsigned int getTotalFrames(void) { return m_uTotalFrames; }

    inline ccDirectorProjection getProjection(void) { return m_eProjection; }
    // Fills the projection (and resets the modelview) matrix of the matrix stack for the
    // window size, then lets the frame renderer do the GL side.
    void setProjection(ccDirectorProjection kProjection);
    void setViewport();

    inline bool isSendCleanupToScene(void) { return m_bSendCleanupToScene; }

    CCNode* getNotificationNode();
    void setNotificationNode(CCNode* node);

    CCDirectorDelegate* getDelegate() const;
    void setDelegate(CCDirectorDelegate* pDelegate);

    // Window size in points (the design size once a view is set).
    CCSize getWinSize(void);
    CCSize getWinSizeInPixels(void);
    CCSize getVisibleSize();
    CCPoint getVisibleOrigin();

    // UIKit-style (origin top left) to GL (origin bottom left) and back.
    CCPoint convertToGL(const CCPoint& obPoint);
    CCPoint convertToUI(const CCPoint& obPoint);

    float getZEye(void);

    // Scene management; every change takes effect at the start of the next frame.
    void runWithScene(CCScene* pScene);
    void pushScene(CCScene* pScene);
    void popScene(void);
    void popToRootScene(void);
    void popToSceneStackLevel(int level);
    void replaceScene(CCScene* pScene);
    unsigned int getScenesStackCount() { return m_pobScenesStack->count(); }

    // Ends the director at the start of the next main-loop pass.
    void end(void);
    void pause(void);
    void resume(void);
    virtual void stopAnimation(void);
    virtual void startAnimation(void);
    inline bool isAnimating() { return !m_bInvalid; }

    // One frame: delta time, scheduler (unless paused), scene switch, visit, frame renderer.
    void drawScene(void);
    // One main-loop pass: a frame (or the purge requested by end()), then the autorelease
    // pool is drained.
    virtual void mainLoop(void);

    void purgeCachedData(void);
    void setDefaultValues(void);
    void setGLDefaultValues(void);
    void setAlphaBlending(bool bOn);
    void setDepthTest(bool bOn);
    inline bool isDepthTest() { return m_bDepthTest; }
    inline bool isAlphaBlending() { return m_bAlphaBlending; }

    void setContentScaleFactor(float scaleFactor);
    inline float getContentScaleFactor(void) { return CCScreenMetrics::contentScaleFactor(); }

    CCScheduler* getScheduler() { return m_pScheduler; }
    void setScheduler(CCScheduler* pScheduler);
    CCActionManager* getActionManager() { return m_pActionManager; }
    void setActionManager(CCActionManager* pActionManager);
    CCTouchDispatcher* getTouchDispatcher() { return m_pTouchDispatcher; }
    void setTouchDispatcher(CCTouchDispatcher* pTouchDispatcher);

    // A fixed frame time (seconds) instead of the measured one; 0 measures through the clock.
    void setFixedDeltaTime(float dt) { m_fFixedDeltaTime = dt > 0 ? dt : 0; }
    float getFixedDeltaTime() const { return m_fFixedDeltaTime; }
    float getDeltaTime() const { return m_fDeltaTime; }

    void setFrameRenderer(CCFrameRenderer* r) { m_pFrameRenderer = r; }
    CCFrameRenderer* getFrameRenderer() { return m_pFrameRenderer; }

    // Statistics labels (and the busy indicator): created with the view, on design-size and
    // content-scale changes. Nothing to create without a renderer.
    void createStatsLabel();

    // Deletes the shared director (end() does this at the next pass).
    void purgeDirector();

    // The busy indicator: an empty sprite, hidden at creation and centred in the window, made
    // with the statistics labels (so only with a renderer). While it is visible it is drawn
    // above everything, the touch dispatcher drops every event, and every 0.05 s of frame time
    // the progress callback gets the handler and the sprite (at most once per frame).
    CCSprite* getProgressSprite() { return m_pProgressSprite; }
    bool isProgressVisible();
    void setProgressHandler(int nHandler) { m_nProgressHandler = nHandler; }
    int getProgressHandler() const { return m_nProgressHandler; }
    static void setProgressCallback(CCProgressCallback callback);

    // Stored for the scripts; no back key on this platform.
    void setAndroidBack(int nHandler) { m_nAndroidBackHandler = nHandler; }
    int getAndroidBack() const { return m_nAndroidBackHandler; }

    // The view sets the window size when its design resolution changes.
    void setWinSizeInPoints(const CCSize& size) { CCScreenMetrics::setWinSizeInPoints(size); }

protected:
    void setNextScene(void);
    void showStats();
    void releaseStatsLabels();  // CCDirectorStats.cpp
    void calculateMPF();
    void calculateDeltaTime();
    void createProgressSprite();
    void drawProgress();

    CCScheduler* m_pScheduler;
    CCActionManager* m_pActionManager;
    CCTouchDispatcher* m_pTouchDispatcher;
    CCEGLView* m_pobOpenGLView;
    CCFrameRenderer* m_pFrameRenderer;

    double m_dAnimationInterval;
    double m_dOldAnimationInterval;

    bool m_bLandscape;
    bool m_bDisplayStats;
    float m_fAccumDt;
    float m_fFrameRate;
    bool m_bPaused;
    unsigned int m_uTotalFrames;
    unsigned int m_uFrames;
    float m_fSecondsPerFrame;

    CCScene* m_pRunningScene;
    CCScene* m_pNextScene;
    bool m_bSendCleanupToScene;
    CCArray* m_pobScenesStack;

    int64_t m_lastUpdateMicros;
    bool m_bNextDeltaTimeZero;
    float m_fDeltaTime;
    float m_fFixedDeltaTime;

    ccDirectorProjection m_eProjection;

    CCNode* m_pNotificationNode;
    CCDirectorDelegate* m_pProjectionDelegate;

    bool m_bInvalid;
    bool m_bPurgeDirectorInNextLoop;
    bool m_bDepthTest;
    bool m_bAlphaBlending;
    int m_nAndroidBackHandler;

    CCSprite* m_pProgressSprite;
    float m_fProgressElapsed;
    int m_nProgressHandler;

    friend class CCEGLViewProtocol;
};

NS_CC_END

#endif
