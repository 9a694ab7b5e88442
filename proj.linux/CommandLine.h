// The desktop shell's command line: what to run and how.
#ifndef __BRIGHTMOOR_COMMAND_LINE_H__
#define __BRIGHTMOOR_COMMAND_LINE_H__

#include <string>

namespace brightmoor {

struct ShellOptions {
    std::string bundle;      // --bundle DIR: the application bundle (default: game/ of the tree)
    std::string scripts;     // --scripts DIR: takes the place of the bundle's "scripts_release"
    bool headless = false;   // --headless: no window, an EGL surface (or none)
    long frames = -1;        // --frames N: run N frames, then exit 0 (-1: no limit given)
    bool fixedDt = false;    // --fixed-dt: every frame advances the clock by 1/60 s
    std::string screenshot;  // --screenshot FILE: the last frame, written at exit
    int windowWidth = 960;   // --window WxH
    int windowHeight = 640;
    std::string deviceToken;  // --device-token HEX: as the system would deliver it
    std::string testPath;     // --test PATH: run the Lua scenario tests of a file or folder
    bool help = false;        // --help
    // Tools for game teams (DevTools.h).
    bool watch = false;     // --watch: reload changed Lua modules
    bool traceNet = false;  // --trace-net: log every frame sent and received
    std::string record;     // --record FILE: write the session down
    std::string replay;     // --replay FILE: play a recorded session again, headless
    bool stats = false;     // --stats: the director's statistics labels
};

// Frames a headless run without --frames makes before it exits.
static const long kDefaultHeadlessFrames = 120;
// Longest accepted --device-token text.
static const size_t kMaxDeviceTokenLength = 512;

// Parses argv into `out`. On a bad option returns false and puts the reason in `error`.
bool parseCommandLine(int argc, const char* const* argv, ShellOptions& out, std::string& error);

// The usage text (for --help and after a bad option).
std::string usageText(const char* program);

// The token's description without "<", ">" and blanks, as the service wants it; empty when the
// text holds anything but hexadecimal digits besides those.
std::string deviceTokenDigits(const std::string& description);

}  // namespace brightmoor

#endif
