// Record and replay of a play session (--record FILE, --replay FILE).
//
// A recording holds what made the session what it was, frame by frame: the touches, the
// answers the game connection gave the scripts (connect results, states, server times and
// every received packet), the frames the scripts sent, the HTTP client's requests and the
// responses it handed out, the update manager's version file fetches, and the clock and delta
// time of each frame. A replay runs headless with no server: the touches are injected at their
// frames, the connection's answers, the HTTP responses and the version files come from the
// file (a download writes the recorded bytes), the clock and every frame's delta time are the
// recorded ones, so the scripts run the session again. The update manager's downloads stay
// offline: one tried in a replay is a divergence. When the scripts ask for something the
// recording does not have at that frame (they send a frame or make a request it does not
// hold), the replay says so at that frame ("replay: diverged at frame N: ...") and goes on.
//
// The file is text, one entry a line, each with its frame number (counted from 1; what happens
// between two frames, touches and the launch included, belongs to the next frame):
//   brightmoor-recording 2               (version 1, without H lines, is read too)
//   window W H
//   F frame clock-microseconds delta-seconds
//   T frame phase id x y                 touch in world points (phase 0 began .. 3 cancelled)
//   N frame connect|state|time value     an answer of the connection
//   N frame packet TYPE HEX | packet -   a received packet (type, body), or none
//   N frame send TYPE HEX                a frame the scripts sent (type, body)
//   H frame request ID TYPE URL          a request sent (type 0 GET .. 4 download, 5 unknown),
//                                        ID counted from 1
//   H frame response ID CODE OK ERROR HEADERS BODY
//                                        its response as handed out: status code, 1 when it
//                                        succeeded, curl's error text, the header block and
//                                        the body in hex ("-" when empty)
//   H frame progress ID RECEIVED EXPECTED  what getTransferProgress told of the transfer
//   H frame pending ID                   written at the end: the request had no response yet
//   U frame check URL OK ERROR BODY      the update manager's fetch of its version file: 1 when
//                                        it came, curl's error text, the body in hex
// URLs and error texts escape bytes up to the space, from 0x7f, and '%' as %XX. A password in a
// URL's user part is written as "***", and Set-Cookie headers are left out: a recording is a
// file people pass around.
#ifndef __BRIGHTMOOR_SESSION_RECORDING_H__
#define __BRIGHTMOOR_SESSION_RECORDING_H__

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "HttpClient.h"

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

// One HTTP entry: `what` is request, response, progress or pending.
struct RecordedHttp {
    std::string what;
    long id = 0;
    long frame = 0;
    int type = 0;          // request
    std::string url;       // request
    bool succeed = false;  // response
    int code = -1;
    std::string error, header, body;
    double received = 0, expected = 0;  // progress
};

struct RecordedFrame {
    bool hasClock = false;
    int64_t clock = 0;
    float dt = 0;
    std::vector<RecordedTouch> touches;
    std::deque<RecordedCall> calls;
    std::deque<RecordedHttp> http;    // requests and progress of this frame
    std::deque<RecordedHttp> checks;  // version file fetches (url, succeed, error, body)
};

struct Recording {
    int version = 2;
    int windowWidth = 960;
    int windowHeight = 640;
    std::map<long, RecordedFrame> frames;
    long lastFrame = 0;
    std::map<long, RecordedHttp> responses;  // by request id
    std::set<long> pending;                  // requests without a response at the end
};

// Reads a recording; false with the line and reason in `error` when the file is no recording.
bool readRecording(const std::string& path, Recording& out, std::string& error);

// The writer of --record: opened at launch, one line per entry, flushed every frame. As the
// HTTP client's tap it writes requests, progress and responses; no request is kept from the
// network.
class SessionRecorder : public cocos2d::extension::CCHttpClientTap {
public:
    SessionRecorder() = default;
    ~SessionRecorder() override;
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
    // The end of the run: the requests still unanswered are written as pending.
    void finish();
    // Writes down the update manager's version file fetches (stands in for its fetch).
    void watchUpdateChecks();

    bool requested(cocos2d::extension::CCHttpRequest* request) override;
    bool answer(cocos2d::extension::CCHttpRequest*, cocos2d::extension::CCHttpDelivery*) override {
        return false;
    }
    bool progress(const cocos2d::extension::CCHttpRequest*, double*, double*) override {
        return false;
    }
    void progressed(const cocos2d::extension::CCHttpRequest* request, double received,
                    double expected) override;
    void delivered(cocos2d::extension::CCHttpRequest* request,
                   const cocos2d::extension::CCHttpDelivery& delivery) override;

private:
    long requestId(const cocos2d::extension::CCHttpRequest* request);
    long writeRequest(const cocos2d::extension::CCHttpRequest* request);

    FILE* m_file = nullptr;
    int64_t m_frameClock = 0;
    long m_lastId = 0;
    // Requests in flight, oldest first per request object (a script may send one object again
    // before its first answer came).
    std::map<const cocos2d::extension::CCHttpRequest*, std::deque<long>> m_ids;
    std::set<long> m_open;  // ids without a response (dropped requests stay here)
};

// The player of --replay. As the HTTP client's tap it keeps every request from the network and
// answers it from the recording at the frame its response was handed out.
class SessionReplayer : public cocos2d::extension::CCHttpClientTap {
public:
    explicit SessionReplayer(Recording recording) : m_recording(std::move(recording)) {}
    ~SessionReplayer() override;
    // Answers the update manager's version file fetches from the recording and switches its
    // downloads offline.
    void watchUpdateChecks();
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

    bool requested(cocos2d::extension::CCHttpRequest* request) override;
    bool answer(cocos2d::extension::CCHttpRequest* request,
                cocos2d::extension::CCHttpDelivery* out) override;
    bool progress(const cocos2d::extension::CCHttpRequest* request, double* received,
                  double* expected) override;
    void progressed(const cocos2d::extension::CCHttpRequest*, double, double) override {}
    void delivered(cocos2d::extension::CCHttpRequest*,
                   const cocos2d::extension::CCHttpDelivery&) override {}

private:
    // A request the replay holds: the recorded exchange it is, or none (answered as failed).
    struct Kept {
        long id = 0;
        std::string url;
    };
    long frameNow() const { return m_frame > 0 ? m_frame : 1; }

    Recording m_recording;
    std::map<const cocos2d::extension::CCHttpRequest*, std::deque<Kept>> m_kept;  // oldest first
    RecordedCall m_taken;
    long m_frame = 0;
    int64_t m_lastClock = -1;  // the clock of the frame before, for its touches
    int m_divergences = 0;
    long m_firstDivergence = -1;
    int m_refusedTransfers = 0;  // the update manager's, reported so far
};

// Hex of bytes and back (lower case, two digits a byte); false for text that is no hex.
std::string toHex(const std::string& bytes);
bool fromHex(const std::string& hex, std::string& bytes);

// The recording's form of a URL or text: bytes up to the space, from 0x7f and '%' as %XX, an
// empty text as "-"; and back (false for a broken escape).
std::string escapeText(const std::string& text);
bool unescapeText(const std::string& field, std::string& text);

// What a recording keeps of a URL (a password in its user part becomes "***") and of a
// header block (without Set-Cookie lines).
std::string recordableUrl(const std::string& url);
std::string recordableHeaders(const std::string& header);

}  // namespace brightmoor

#endif
