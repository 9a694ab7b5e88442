// The engine's application object: one per process (the game's AppDelegate derives from it).
// run() calls applicationDidFinishLaunching and then drives the director's main loop at the
// animation interval.
#ifndef __CC_APPLICATION_H__
#define __CC_APPLICATION_H__

#include <cstdlib>
#include <functional>
#include <string>

#include "CCApplicationProtocol.h"

NS_CC_BEGIN

class CCApplication : public CCApplicationProtocol {
public:
    CCApplication();
    virtual ~CCApplication();

    static CCApplication* sharedApplication();

    // Launches, then loops until quit() or the director ends; returns the exit status.
    virtual int run();
    // Asks the loop to stop after the current pass.
    void quit() { m_bQuit = true; }
    // Called by the director when end() has purged it: run() returns after this pass.
    static void directorDidEnd();

    // Stops the loop after this many main-loop passes (0 = no limit).
    void setFrameLimit(unsigned int frames) { m_uFrameLimit = frames; }
    // Called before each pass (the shell pumps window events there); returning false stops.
    void setFrameHook(std::function<bool()> hook) { m_frameHook = std::move(hook); }
    // When off the loop does not sleep between passes (headless runs with a fixed dt).
    void setPacing(bool on) { m_bPacing = on; }

    virtual void setAnimationInterval(double interval);
    double getAnimationInterval() const { return m_dAnimationInterval; }
    // From LANG / LC_ALL / LC_MESSAGES; English when unknown.
    virtual ccLanguageType getCurrentLanguage();
    virtual TargetPlatform getTargetPlatform();
    // The scripts' process exit: ends the process at once with the status (exit handlers and
    // static destructors run; nothing is saved first).
    void exit(int status) { ::exit(status); }

    void setResourceRootPath(const std::string& rootResDir);
    const std::string& getResourceRootPath(void);

protected:
    static CCApplication* sm_pSharedApplication;
    static bool sm_bDirectorEnded;
    double m_dAnimationInterval;
    bool m_bQuit;
    bool m_bPacing;
    unsigned int m_uFrameLimit;
    std::function<bool()> m_frameHook;
    std::string m_resourceRootPath;
};

NS_CC_END

#endif
