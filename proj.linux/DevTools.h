// The shell's tools for game teams, switched on from the command line: hot reload (--watch),
// the network inspector (--trace-net), session recording and replay (--record / --replay) and
// the director's statistics (--stats). runShell calls them at fixed points of the launch.
#ifndef __BRIGHTMOOR_DEV_TOOLS_H__
#define __BRIGHTMOOR_DEV_TOOLS_H__

#include <memory>
#include <string>

#include "CommandLine.h"

namespace brightmoor {

class HotReload;
class SessionRecorder;
class SessionReplayer;

class DevTools {
public:
    DevTools();
    ~DevTools();

    // Before the window opens: reads a replay's recording (its window size and frame count
    // go into `options`; a replay is headless). False with `error` when it cannot be read.
    bool prepare(ShellOptions& options, std::string& error);
    // Once the script host exists, before the entry script: the tracing tap, the connection
    // wrappers of a recording or a replay. False with `error` when the recording file cannot
    // be written.
    bool beforeEntryScript(std::string& error);
    // After the launch: the watched folders, the recorded touches, the statistics, the frame
    // hooks.
    void afterLaunch(const std::string& bundle, const std::string& scripts);
    // At the end of the run: a replay's verdict. The exit status it asks for (0 = none).
    int finish();

private:
    ShellOptions m_options;
    std::unique_ptr<HotReload> m_hotReload;
    std::unique_ptr<SessionRecorder> m_recorder;
    std::unique_ptr<SessionReplayer> m_replayer;
};

}  // namespace brightmoor

#endif
