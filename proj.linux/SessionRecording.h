// Record and replay of a play session (--record FILE, --replay FILE).
//
// A recording holds what made the session what it was, frame by frame: the touches, the
// answers the game connection gave the scripts (connect results, states, server times and
// every received packet), the frames the scripts sent, and the clock and delta time of each
// frame. A replay runs headless with no server: the touches are injected at their frames, the
// connection's answers come from the file, the clock and every frame's delta time are the
// recorded ones, so the scripts run the session again. When the scripts ask for something the
// recording does not have at that frame (most often: they send a frame it does not hold), the
// replay says so at that frame ("replay: diverged at frame N: ...") and goes on.
//
// The file is text, one entry a line, each with its frame number (counted from 1; what happens
// between two frames, touches and the launch included, belongs to the next frame):
//   brightmoor-recording 1
//   window W H
//   F frame clock-microseconds delta-seconds
//   T frame phase id x y                 touch in world points (phase 0 began .. 3 cancelled)
//   N frame connect|state|time value     an answer of the connection
//   N frame packet TYPE HEX | packet -   a received packet (type, body), or none
//   N frame send TYPE HEX                a frame the scripts sent (type, body)
#ifndef __BRIGHTMOOR_SESSION_RECORDING_H__
#define __BRIGHTMOOR_SESSION_RECORDING_H__

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

struct lua_State;

namespace brightmoor {

struct RecordedTouch {
    int phase = 0;
    int id = 0;
    float x = 0, y = 0;
};

// One answer or send of the connection: `what` is connect, state, time, packet or send.
struct RecordedCall {
    std::string what;
    double value = 0;   // connect, state, time
    bool none = false;  // packet: no packet
    int32_t type = 0;   // packet, send
    std::string body;   // packet, send: the body bytes
};

struct RecordedFrame {
    bool hasClock = false;
    int64_t clock = 0;
    float dt = 0;
    std::vector<RecordedTouch> touches;
    std::deque<RecordedCall> calls;
};

struct Recording {
    int windowWidth = 960;
    int windowHeight = 640;
    std::map<long, RecordedFrame> frames;
    long lastFrame = 0;
};

// Reads a recording; false with the line and reason in `error` when the file is no recording.
bool readRecording(const std::string& path, Recording& out, std::string& error);

// The writer of --record: opened at launch, one line per entry, flushed every frame.
class SessionRecorder {
public:
    SessionRecorder() = default;
    ~SessionRecorder();
    bool open(const std::string& path, int width, int height);
    // Puts the recording wrappers on GameConnection's methods in this Lua state.
    void wrapConnection(lua_State* L);
    // Records the view's touches (wraps its touch delegate; the director's view must exist).
    void watchTouches();
    // Frame hooks (see FrameHooks.h).
    void beforeFrame(long frame);
    void afterFrame(long frame);

    void writeCall(const RecordedCall& call);
    void writeTouch(const RecordedTouch& touch);

private:
    FILE* m_file = nullptr;
    int64_t m_frameClock = 0;
};

// The player of --replay.
class SessionReplayer {
public:
    explicit SessionReplayer(Recording recording) : m_recording(std::move(recording)) {}
    const Recording& recording() const { return m_recording; }
    // Puts the replay stand-ins on GameConnection's methods in this Lua state.
    void wrapConnection(lua_State* L);
    // Frame hooks: injects the frame's touches, sets its clock and delta time; after the
    // frame, reports recorded entries the scripts did not ask for.
    void beforeFrame(long frame);
    void afterFrame(long frame);

    // The next recorded entry `what` of the current frame; nullptr (and a divergence
    // reported) when there is none.
    const RecordedCall* take(const char* what, const std::string& describeCall);
    void diverge(const std::string& why);
    int divergences() const { return m_divergences; }
    long firstDivergence() const { return m_firstDivergence; }
    long currentFrame() const { return m_frame; }
    // The last answer of each kind, given again after a divergence.
    double lastState = 0;

private:
    Recording m_recording;
    RecordedCall m_taken;
    long m_frame = 0;
    int64_t m_lastClock = -1;  // the clock of the frame before, for its touches
    int m_divergences = 0;
    long m_firstDivergence = -1;
};

// Hex of bytes and back (lower case, two digits a byte); false for text that is no hex.
std::string toHex(const std::string& bytes);
bool fromHex(const std::string& hex, std::string& bytes);

}  // namespace brightmoor

#endif
