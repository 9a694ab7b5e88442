// The engine application of the game: configures the director and the view, prepares the data
// directory and the search paths, starts the Lua engine with the script and image keys and
// runs "main.lua". One instance exists per process (the shell's global object).
#ifndef __APP_DELEGATE_H__
#define __APP_DELEGATE_H__

#include <functional>
#include <string>

#include "CCApplication.h"
#include "CCNode.h"

class AppDelegate : public cocos2d::CCApplication, public cocos2d::CCNode {
public:
    AppDelegate();
    virtual ~AppDelegate();

    // Configures the director and the view, the data directory, the Lua engine with the script
    // and image keys, the search paths and the menus' click sound, then runs "main.lua" (unless
    // told not to). Always returns true: a failing "main.lua" is not fatal.
    virtual bool applicationDidFinishLaunching();
    // Stops the animation and pauses the background music.
    virtual void applicationDidEnterBackground();
    // Starts the animation and resumes the background music.
    virtual void applicationWillEnterForeground();

    // Shell settings, read at launch.
    // A folder that takes the place of the bundle's "scripts_release" in the search paths
    // (the build's encrypted copy); empty = the bundle's own.
    void setScriptsFolder(const std::string& folder) { m_scriptsFolder = folder; }
    // Whether the launch runs the entry script (a --test run runs its test files instead).
    void setRunsEntryScript(bool runs) { m_runsEntryScript = runs; }
    // Called once the script host is ready, just before the entry script runs (the shell's
    // developer tools put their script-facing wrappers in place there).
    void setBeforeEntryScript(std::function<void()> hook) { m_beforeEntryScript = std::move(hook); }

    // What running the entry script left: the status of executeScriptFile (0 = success, -1 = not
    // run) and the error message when the script host kept one.
    int entryScriptStatus() const { return m_entryScriptStatus; }
    const std::string& entryScriptError() const { return m_entryScriptError; }

    // True once the director has been ended (the scripts' CCDirector end) and purged: the
    // shell's frame loop stops then, as the engine's run loop does.
    static bool hasDirectorEnded() { return sm_bDirectorEnded; }

    static const char* const kEntryScript;  // "main.lua"
    static const char* const kDataDirName;  // ".brightmoor_korea"
    static const float kDesignWidth;        // 960
    static const float kDesignHeight;       // 640

private:
    void setUpSearchPaths();

    std::string m_scriptsFolder;
    bool m_runsEntryScript = true;
    std::function<void()> m_beforeEntryScript;
    int m_entryScriptStatus = -1;
    std::string m_entryScriptError;
};

#endif
