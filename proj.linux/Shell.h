// The desktop shell: the process's share of the launch (window, view, bundle, command line),
// the frame loop and the lifecycle events, and the --test runner.
#ifndef __BRIGHTMOOR_SHELL_H__
#define __BRIGHTMOOR_SHELL_H__

class AppDelegate;

namespace brightmoor {

// Runs the client as the command line asks and returns the process's exit status:
// 0 after a normal run, 1 when the client could not start or a test failed, 2 for a bad
// command line.
int runShell(int argc, const char* const* argv, AppDelegate& app);

}  // namespace brightmoor

#endif
