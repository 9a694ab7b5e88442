/*
 * Turns the program's arguments into a ShellOptions, or into one error sentence at the first
 * argument that does not fit. parseCommandLine walks argv once, splits an inline "--name=value",
 * and lets two small lambdas settle whether an option takes a value before its branch stores
 * anything. Numbers and window sizes go through strict helpers that write their results only on
 * success. The one rule that spans two options is checked after the walk, so their order on the
 * command line does not matter.
 */
#include "CommandLine.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "BrightmoorConfig.h"

namespace brightmoor {

namespace {

// Accepts plain decimal digits and leaves `out` untouched on failure, so a caller's default
// survives a bad text.
bool parseCount(const char* text, long& out) {
    if (!text || !*text)
        return false;
    for (const char* p = text; *p; ++p) {
        // strtol alone would also take leading blanks and a sign, so " 5" and "+5" are turned away
        // here. The cast is needed because isdigit is undefined for negative char values.
        if (!isdigit(static_cast<unsigned char>(*p)))
            return false;
    }
    // strtol reports overflow through errno and does not clear it on success, so without this
    // reset an old error would reject a good number.
    errno = 0;
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < 0)
        return false;
    out = v;
    return true;
}

// "WxH" with both sides between 1 and 16384.
bool parseWindowSize(const char* text, int& w, int& h) {
    // The first 'x' splits the text: 960x640 gives 960 and 640, while 960x640x2 leaves "640x2" as
    // the height, which parseCount refuses.
    const char* x = strchr(text, 'x');
    if (!x)
        return false;
    std::string ws(text, x - text);
    long lw = 0, lh = 0;
    if (!parseCount(ws.c_str(), lw) || !parseCount(x + 1, lh))
        return false;
    // The range is checked while the sides are still long, so the casts to int below cannot lose
    // anything.
    if (lw < 1 || lh < 1 || lw > 16384 || lh > 16384)
        return false;
    w = static_cast<int>(lw);
    h = static_cast<int>(lh);
    return true;
}

}  // namespace

// "<12ab cd>" gives "12abcd". A text of nothing but brackets and blanks gives an empty string too,
// so a caller sees it the same way as a bad character.
std::string deviceTokenDigits(const std::string& description) {
    std::string digits;
    for (char c : description) {
        if (c == '<' || c == '>' || c == ' ')
            continue;
        if (!isxdigit(static_cast<unsigned char>(c)))
            return std::string();
        digits += c;
    }
    return digits;
}

bool parseCommandLine(int argc, const char* const* argv, ShellOptions& out, std::string& error) {
    // Starting from the defaults keeps values of an earlier call out of the result. After a
    // failure `out` holds whatever was parsed before the bad option.
    out = ShellOptions();
    out.bundle = BM_DEFAULT_BUNDLE;
    bool framesGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasInlineValue = false;
        if (arg.compare(0, 2, "--") == 0) {
            // Only the first '=' splits, so --bundle=a=b has the value "a=b". From here on `arg`
            // is the bare name, which the comparisons and the error texts rely on.
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                hasInlineValue = true;
            }
        }
        auto needValue = [&](const char* what) -> bool {
            if (hasInlineValue)
                return true;
            if (i + 1 >= argc) {
                error = arg + " needs " + what;
                return false;
            }
            // Moving `i` on uses up the following argument, so the loop does not read it again as
            // an option.
            value = argv[++i];
            return true;
        };
        auto noValue = [&]() -> bool {
            // The '=' itself counts, so "--headless=" is refused although nothing follows it.
            if (hasInlineValue) {
                error = arg + " takes no value";
                return false;
            }
            return true;
        };

        if (arg == "--help" || arg == "-h") {
            if (!noValue())
                return false;
            out.help = true;
        } else if (arg == "--headless") {
            if (!noValue())
                return false;
            out.headless = true;
        } else if (arg == "--fixed-dt") {
            if (!noValue())
                return false;
            out.fixedDt = true;
        } else if (arg == "--bundle") {
            if (!needValue("a directory"))
                return false;
            // needValue is content with "--bundle=" or an empty argument, so emptiness has to be
            // checked separately.
            if (value.empty()) {
                error = "--bundle needs a directory";
                return false;
            }
            out.bundle = value;
        } else if (arg == "--scripts") {
            if (!needValue("a directory"))
                return false;
            if (value.empty()) {
                error = "--scripts needs a directory";
                return false;
            }
            out.scripts = value;
        } else if (arg == "--frames") {
            if (!needValue("a number"))
                return false;
            if (!parseCount(value.c_str(), out.frames)) {
                error = "--frames needs a whole number, not '" + value + "'";
                return false;
            }
            framesGiven = true;
        } else if (arg == "--screenshot") {
            if (!needValue("a file name"))
                return false;
            if (value.empty()) {
                error = "--screenshot needs a file name";
                return false;
            }
            out.screenshot = value;
        } else if (arg == "--window") {
            if (!needValue("a size WxH"))
                return false;
            if (!parseWindowSize(value.c_str(), out.windowWidth, out.windowHeight)) {
                error = "--window needs a size like 960x640, not '" + value + "'";
                return false;
            }
        } else if (arg == "--device-token") {
            if (!needValue("a hexadecimal token"))
                return false;
            // The length is that of the raw text, brackets and blanks included. The digits are
            // extracted only to test the text; the option keeps it as it was typed.
            if (value.size() > kMaxDeviceTokenLength || deviceTokenDigits(value).empty()) {
                error = "--device-token needs hexadecimal digits";
                return false;
            }
            out.deviceToken = value;
        } else if (arg == "--test") {
            if (!needValue("a file or folder"))
                return false;
            if (value.empty()) {
                error = "--test needs a file or folder";
                return false;
            }
            out.testPath = value;
        } else if (arg == "--watch" || arg == "--trace-net" || arg == "--stats") {
            if (!noValue())
                return false;
            (arg == "--watch" ? out.watch : arg == "--stats" ? out.stats : out.traceNet) = true;
        } else if (arg == "--record" || arg == "--replay") {
            if (!needValue("a file name"))
                return false;
            if (value.empty()) {
                error = arg + " needs a file name";
                return false;
            }
            (arg == "--record" ? out.record : out.replay) = value;
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    // parseCount yields no negative number, so -1 cannot be mistaken for a given count, and
    // "--frames 0" stays 0.
    if (!framesGiven)
        out.frames = -1;
    if (!out.record.empty() && !out.replay.empty()) {
        error = "--record and --replay cannot be used together";
        return false;
    }
    return true;
}

// A null `program` falls back to a fixed name. BM_DEFAULT_BUNDLE is joined to its neighbours by
// literal concatenation, so it must be defined as a string literal.
std::string usageText(const char* program) {
    std::string p = program ? program : "brightmoor";
    return "usage: " + p +
           " [options]\n"
           "  --bundle DIR        the application bundle to run (default: " BM_DEFAULT_BUNDLE
           ")\n"
           "  --scripts DIR       use DIR in place of the bundle's scripts_release folder\n"
           "  --headless          no window; render off screen\n"
           "  --frames N          run N frames, then exit (headless default: 120)\n"
           "  --fixed-dt          every frame advances the clock by exactly 1/60 s\n"
           "  --screenshot FILE   write the last frame to FILE (PNG) at exit\n"
           "  --window WxH        window size in pixels (default: 960x640)\n"
           "  --device-token HEX  deliver a push-notification device token\n"
           "  --test PATH         run the Lua scenario tests in a file or folder (headless)\n"
           "  --watch             reload a Lua module when its file changes\n"
           "  --trace-net         log every frame sent and received\n"
           "  --record FILE       record the session (touches, frames, HTTP responses, clock)\n"
           "  --replay FILE       replay a recorded session, headless, without a server\n"
           "  --stats             show frames per second, seconds per frame, draw calls\n"
           "  --help              show this text\n";
}

}  // namespace brightmoor
