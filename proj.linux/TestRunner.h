// The --test runner: Lua scenario tests of a file or of every *.lua file of a folder (sorted),
// each file in a fresh client state, with the testkit module.
#ifndef __BRIGHTMOOR_TEST_RUNNER_H__
#define __BRIGHTMOOR_TEST_RUNNER_H__

#include <string>
#include <vector>

namespace brightmoor {

class ShellWindow;
class FrameClock;

// The test files of a path: the file itself, or the folder's *.lua files sorted by name.
// Empty (with `error` set) when the path is neither.
std::vector<std::string> collectTestFiles(const std::string& path, std::string& error);

// Runs them in the launched client; prints "ok NAME" / "FAIL NAME: why" per test and
// "N passed, N failed" at the end. Returns 0 when everything passed, else 1.
int runTests(const std::string& path, ShellWindow& window, FrameClock& clock);

}  // namespace brightmoor

#endif
