/*
 * Creates the tools the options ask for and ties them to the run in four steps: prepare,
 * beforeEntryScript, afterLaunch, then finish. prepare adjusts the options for a replay and keeps
 * the copy that the later steps read. The recorder or replayer is attached to the Lua connection
 * and the HTTP client before the entry script, and to the frame hooks after the launch. finish
 * turns the replay's divergence count into an exit status.
 */
#include "DevTools.h"

#include <cstdio>

#include "CCCommon.h"
#include "CCDirector.h"
#include "CCFileUtils.h"
#include "CCLuaEngine.h"
#include "FileTools.h"
#include "FrameHooks.h"
#include "HotReload.h"
#include "HttpClient.h"
#include "NetTrace.h"
#include "SessionRecording.h"

USING_NS_CC;

namespace brightmoor {

namespace {

lua_State* scriptState() {
    CCLuaEngine* engine = CCLuaEngine::defaultEngine();
    return engine && engine->getLuaStack() ? engine->getLuaStack()->getLuaState() : nullptr;
}

}  // namespace

DevTools::DevTools() = default;
DevTools::~DevTools() = default;

bool DevTools::prepare(ShellOptions& options, std::string& error) {
    if (!options.replay.empty()) {
        Recording recording;
        if (!readRecording(options.replay, recording, error))
            return false;
        options.headless = true;
        options.fixedDt = true;  // no pacing: the recorded clock drives every frame
        options.windowWidth = recording.windowWidth;
        options.windowHeight = recording.windowHeight;
        // A frame count given by the user wins; otherwise the run ends with the recording's last
        // frame.
        if (options.frames < 0)
            options.frames = recording.lastFrame;
        // The recording is moved away here, so its window size and frame count have to be read
        // before this.
        m_replayer = std::make_unique<SessionReplayer>(std::move(recording));
    }
    // Copied last, so that the later steps see the values a replay has put into the options.
    m_options = options;
    return true;
}

bool DevTools::beforeEntryScript(std::string& error) {
    if (m_options.traceNet)
        startNetTrace();
    lua_State* L = scriptState();
    if (!m_options.record.empty()) {
        m_recorder = std::make_unique<SessionRecorder>();
        if (!m_recorder->open(m_options.record, m_options.windowWidth, m_options.windowHeight)) {
            error = "cannot write the recording '" + m_options.record + "'";
            // Dropped so that afterLaunch and finish do not use a recorder whose file could not be
            // opened.
            m_recorder.reset();
            return false;
        }
        if (L)
            m_recorder->wrapConnection(L);
        extension::CCHttpClient::setTap(m_recorder.get());
        m_recorder->watchUpdateChecks();
    }
    // parseCommandLine refuses --record together with --replay, so with its options only one of
    // these two blocks sets the HTTP tap.
    if (m_replayer) {
        if (L)
            m_replayer->wrapConnection(L);
        // Nothing of a replay reaches the network: HTTP answers and version files come from
        // the recording, the update manager's downloads fail as with no server.
        extension::CCHttpClient::setTap(m_replayer.get());
        m_replayer->watchUpdateChecks();
    }
    return true;
}

void DevTools::afterLaunch(const std::string& bundle, const std::string& scripts) {
    if (m_options.stats)
        CCDirector::sharedDirector()->setDisplayStats(true);
    if (m_options.watch) {
        m_hotReload = std::make_unique<HotReload>();
        for (const std::string& root : CCFileUtils::sharedFileUtils()->getSearchPaths())
            m_hotReload->addModuleRoot(root);
        m_hotReload->watch(bundle);
        m_hotReload->watch(FileTools::sharedFileTools()->getDownloadDir());
        if (!scripts.empty()) {
            m_hotReload->addModuleRoot(scripts);
            m_hotReload->watch(scripts);
        }
        // The frame hooks are kept outside this object but hold raw pointers to tools it owns, so
        // they must not run once it is destroyed. Hooks run in the order they were added, so
        // changed modules are polled for before the recorder or replayer sees the frame.
        HotReload* reload = m_hotReload.get();
        addBeforeFrameHook([reload](long) { reload->poll(scriptState()); });
        CCLog("hot reload: watching %s and the data directory", bundle.c_str());
    }
    if (m_recorder) {
        SessionRecorder* recorder = m_recorder.get();
        recorder->watchTouches();
        addBeforeFrameHook([recorder](long frame) { recorder->beforeFrame(frame); });
        addAfterFrameHook([recorder](long frame) { recorder->afterFrame(frame); });
    }
    if (m_replayer) {
        SessionReplayer* replayer = m_replayer.get();
        addBeforeFrameHook([replayer](long frame) { replayer->beforeFrame(frame); });
        addAfterFrameHook([replayer](long frame) { replayer->afterFrame(frame); });
    }
}

int DevTools::finish() {
    // The recorder is finished first because a run without a replayer returns right after it.
    if (m_recorder)
        m_recorder->finish();
    if (!m_replayer)
        return 0;
    long frames = currentFrame();
    if (m_replayer->divergences() > 0) {
        printf("replay: %ld frames, %d divergences, the first at frame %ld\n", frames,
               m_replayer->divergences(), m_replayer->firstDivergence());
        fflush(stdout);
        return 1;
    }
    printf("replay: %ld frames, no divergence\n", frames);
    fflush(stdout);
    return 0;
}

}  // namespace brightmoor
