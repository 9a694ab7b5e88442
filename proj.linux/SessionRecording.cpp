/*
 * Records a game session as lines of text and plays it back without the network. The recorder sits
 * between the game and its connection methods, touches, HTTP client and update check, and writes
 * what passes under a frame number. readRecording turns the lines into a Recording keyed by frame.
 * The replayer sets clock and touches before a frame, answers calls by removing entries from that
 * frame, and reports whatever is missing or left over as a divergence. Both sides must number
 * frames alike: what happens between two frames belongs to the later one.
 */
#include "SessionRecording.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <fstream>
#include <sstream>

#include "AssetsManager/AssetsManager.h"
#include "CCClock.h"
#include "CCCommon.h"
#include "CCDirector.h"
#include "CCEGLView.h"
#include "CCSet.h"
#include "CCTouch.h"
#include "CCTouchDispatcher.h"
#include "CCTouchInjector.h"
#include "FrameHooks.h"
#include "HttpClient.h"
#include "LuaBinding.h"
#include "ProtocolPacket.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

USING_NS_CC;
using cocos2d::extension::AssetsManager;
using cocos2d::extension::CCHttpDelivery;
using cocos2d::extension::CCHttpRequest;

namespace brightmoor {

namespace {

const char* const kMagicPrefix = "brightmoor-recording ";
// Written to the first line by the recorder. readRecording accepts 1 up to this number and refuses
// higher ones.
const int kVersion = 2;
// A recorded packet body larger than this is refused: no game frame comes near it.
const size_t kMaxRecordedBody = 16u << 20;
// An HTTP body or header block larger than this is refused: the client fails such transfers.
const size_t kMaxRecordedHttp = cocos2d::extension::CCHttpClient::kMaxBodySize;
// Indexed by the numeric request type, 0 to 5; readHttpEntry refuses types outside that range.
const char* const kRequestTypes[] = {"GET", "POST", "PUT", "DELETE", "download", "unknown"};
// The order must match the wrapper arrays in both wrapConnection functions, which pair the entries
// by index.
const char* const kConnectionMethods[] = {"connect",   "getState",   "getServerTime",
                                          "getPacket", "sendPacket", "start"};

// Set by the recorder's beforeFrame and cleared by its afterFrame.
bool s_inFrame = false;

// The frame an entry belongs to: the one being drawn, or, between frames, the next one.
long entryFrame() {
    // With currentFrame() at 7, an entry made during the frame goes under 7 and one made after it
    // under 8. The replayer's afterFrame moves m_frame on in the same way.
    return s_inFrame ? currentFrame() : currentFrame() + 1;
}

// The body of a packet without consuming it.
std::string packetBody(ProtocolPacket* packet) {
    std::string body;
    if (!packet || !packet->buffer())
        return body;
    uint32_t n = packet->buffer()->readAvailable();
    body.resize(n);
    if (n)
        packet->buffer()->copyOut(&body[0], n);
    return body;
}

// Null for any value that is not a ProtocolPacket, so callers can treat a wrong argument like an
// absent one.
ProtocolPacket* packetArgument(lua_State* L, int index) {
    tolua_Error err;
    if (!tolua_isusertype(L, index, "ProtocolPacket", 0, &err))
        return nullptr;
    return static_cast<ProtocolPacket*>(tolua_tousertype(L, index, nullptr));
}

// Replaces GameConnection[name] by `fn` with upvalues (original, owner).
void wrapMethod(lua_State* L, const char* name, lua_CFunction fn, void* owner) {
    lua_getglobal(L, "GameConnection");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    // The name is pushed twice: rawget uses up the upper copy to fetch the original method, and
    // the lower one stays as the key for rawset. The closure takes the original and the owner as
    // its upvalues, so the owner must live as long as scripts can call the method.
    lua_pushstring(L, name);
    lua_pushstring(L, name);
    lua_rawget(L, -3);
    lua_pushlightuserdata(L, owner);
    lua_pushcclosure(L, fn, 2);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// Calls the original method with the wrapper's arguments; the results replace them.
int callOriginal(lua_State* L) {
    // The original goes below the arguments, so afterwards the stack holds just its results and
    // index 1 is the first of them. The call is unprotected: an error goes on to the script and
    // the wrapper writes no entry.
    int args = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, args, LUA_MULTRET);
    return lua_gettop(L);
}

template <class T>
T* ownerOf(lua_State* L) {
    // Light userdata carries no type, so T has to be the class whose wrapConnection installed the
    // wrapper.
    return static_cast<T*>(lua_touserdata(L, lua_upvalueindex(2)));
}

// Recording wrappers: the real call, then what it answered.

int recordNumber(lua_State* L, const char* what) {
    // After the call index 1 is the method's first result; a result that is no number is written
    // as 0.
    int results = callOriginal(L);
    RecordedCall call;
    call.what = what;
    call.value = lua_tonumber(L, 1);
    ownerOf<SessionRecorder>(L)->writeCall(call);
    return results;
}
int recordConnect(lua_State* L) {
    return recordNumber(L, "connect");
}
int recordState(lua_State* L) {
    return recordNumber(L, "state");
}
int recordTime(lua_State* L) {
    return recordNumber(L, "time");
}
// Passes straight through without an entry, and replayStart looks for none.
int recordStart(lua_State* L) {
    return callOriginal(L);
}

// Writes an empty answer as well, so the replay returns nil at the same polls. The body is copied
// before the script gets the packet and can consume it.
int recordPacket(lua_State* L) {
    int results = callOriginal(L);
    RecordedCall call;
    call.what = "packet";
    ProtocolPacket* packet = results > 0 ? packetArgument(L, 1) : nullptr;
    call.none = packet == nullptr;
    if (packet) {
        call.type = packet->type();
        call.body = packetBody(packet);
    }
    ownerOf<SessionRecorder>(L)->writeCall(call);
    return results;
}

// Index 1 is the connection, so the packet is argument 2. It is written down before the original
// runs, while its buffer is still as the script left it.
int recordSend(lua_State* L) {
    if (ProtocolPacket* packet = packetArgument(L, 2)) {
        RecordedCall call;
        call.what = "send";
        call.type = packet->type();
        call.body = packetBody(packet);
        ownerOf<SessionRecorder>(L)->writeCall(call);
    }
    return callOriginal(L);
}

// Replay stand-ins: nothing reaches the network.

int replayNumber(lua_State* L, const char* what, const char* method, double fallback) {
    // take removes the entry it returns, so repeated calls within a frame get the recorded values
    // in order. Without an entry the divergence is already logged and the fallback keeps the
    // script going.
    SessionReplayer* replay = ownerOf<SessionReplayer>(L);
    const RecordedCall* call = replay->take(what, std::string("called ") + method);
    lua_pushnumber(L, call ? call->value : fallback);
    return 1;
}
int replayConnect(lua_State* L) {
    return replayNumber(L, "connect", "connect", -1);
}
int replayState(lua_State* L) {
    SessionReplayer* replay = ownerOf<SessionReplayer>(L);
    // If the frame has no state entry, the last state handed out is repeated rather than a made-up
    // one. The value pushed is then remembered for the next call.
    int n = replayNumber(L, "state", "getState", replay->lastState);
    replay->lastState = lua_tonumber(L, -1);
    return n;
}
int replayTime(lua_State* L) {
    return replayNumber(L, "time", "getServerTime", 0);
}
int replayStart(lua_State*) {
    return 0;
}

int replayPacket(lua_State* L) {
    SessionReplayer* replay = ownerOf<SessionReplayer>(L);
    const RecordedCall* call = replay->take("packet", "called getPacket");
    // A recorded empty poll and a missing entry both answer nil, but for the missing one take has
    // reported a divergence.
    if (!call || call->none) {
        lua_pushnil(L);
        return 1;
    }
    ProtocolPacket* packet = new ProtocolPacket();
    packet->setType(call->type);
    if (!call->body.empty())
        packet->buffer()->copyIn(call->body.data(), static_cast<uint32_t>(call->body.size()));
    toluafix_pushusertype(L, packet, "ProtocolPacket");
    return 1;
}

std::string describeSend(int32_t type, size_t bytes) {
    return "type " + std::to_string(type) + " (" + std::to_string(bytes) + " bytes)";
}

// Ignores an argument that is no packet, just as recordSend writes nothing for one.
int replaySend(lua_State* L) {
    ProtocolPacket* packet = packetArgument(L, 2);
    if (!packet)
        return 0;
    SessionReplayer* replay = ownerOf<SessionReplayer>(L);
    std::string body = packetBody(packet);
    std::string what = describeSend(packet->type(), body.size());
    const RecordedCall* call = replay->take("send", "the script sent a frame of " + what);
    // A send that differs still uses up its entry, so the next send is compared with its own
    // counterpart and one wrong frame does not shift all later ones.
    if (call && (call->type != packet->type() || call->body != body)) {
        replay->diverge("the script sent a frame of " + what + " where the recording has " +
                        describeSend(call->type, call->body.size()));
    }
    return 0;
}

// The view's touches on their way to the dispatcher, written down first.
class RecordingTouchDelegate : public EGLTouchDelegate {
public:
    // The next delegate is borrowed, not owned, and must outlive this one.
    RecordingTouchDelegate(SessionRecorder* recorder, EGLTouchDelegate* next)
        : m_recorder(recorder), m_next(next) {}
    void touchesBegan(CCSet* touches, CCEvent* event) override {
        // Written before forwarding, so the touch line stands ahead of the entries its handlers
        // cause. The other three phases do the same.
        record(CCTOUCHBEGAN_INDEX, touches);
        m_next->touchesBegan(touches, event);
    }
    void touchesMoved(CCSet* touches, CCEvent* event) override {
        record(CCTOUCHMOVED_INDEX, touches);
        m_next->touchesMoved(touches, event);
    }
    void touchesEnded(CCSet* touches, CCEvent* event) override {
        record(CCTOUCHENDED_INDEX, touches);
        m_next->touchesEnded(touches, event);
    }
    void touchesCancelled(CCSet* touches, CCEvent* event) override {
        record(CCTOUCHCANCELLED_INDEX, touches);
        m_next->touchesCancelled(touches, event);
    }

private:
    void record(int phase, CCSet* touches) {
        if (!touches)
            return;
        // One line per touch, because the replayer injects touches one by one.
        for (CCSetIterator it = touches->begin(); it != touches->end(); ++it) {
            CCTouch* touch = dynamic_cast<CCTouch*>(*it);
            if (!touch)
                continue;
            CCPoint p = touch->getLocation();
            m_recorder->writeTouch({phase, touch->getID(), p.x, p.y});
        }
    }
    SessionRecorder* m_recorder;
    EGLTouchDelegate* m_next;
};

}  // namespace

// The loop variable is unsigned so that bytes from 0x80 up give a digit index of 8 to 15, not a
// negative one.
std::string toHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Takes upper case too, although toHex writes lower case. After a bad digit the output holds the
// bytes decoded so far, so callers must check the result.
bool fromHex(const std::string& hex, std::string& bytes) {
    if (hex.size() % 2)
        return false;
    bytes.clear();
    bytes.reserve(hex.size() / 2);
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = value(hex[i]), lo = value(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // "ab" gives 10 * 16 + 11 = 171.
        bytes += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// Makes text fit one field of a line, since the reader splits at whitespace. An empty text would
// vanish between two spaces, so it is written as "-", and a real "-" becomes "%2d" to stay
// distinct. "a b%" turns into "a%20b%25".
std::string escapeText(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    if (text.empty())
        return "-";
    if (text == "-")
        return "%2d";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c <= 0x20 || c >= 0x7f || c == '%') {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The inverse of escapeText; false when a percent sign is not followed by two hex digits.
bool unescapeText(const std::string& field, std::string& text) {
    text.clear();
    if (field == "-")
        return true;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            text += field[i];
            continue;
        }
        std::string byte;
        // Two characters must follow the sign: in "ab%2" it is at 2, and 2 + 2 reaches the size of
        // 4, so the field is refused.
        if (i + 2 >= field.size())
            return false;
        if (!fromHex(field.substr(i + 1, 2), byte) || byte.size() != 1)
            return false;
        text += byte;
        i += 2;
    }
    return true;
}

// Masks the password in a URL: "user:pw@h/a" after the scheme becomes "user:***@h/a". The replayer
// puts its own URLs through this function too, otherwise they would not match the recorded ones.
std::string recordableUrl(const std::string& url) {
    size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return url;
    size_t start = scheme + 3;
    // The host part ends at the first slash, question mark or hash; an @ after that belongs to the
    // path or query and is no sign of a password.
    size_t end = url.find_first_of("/?#", start);
    size_t at = url.rfind('@', end == std::string::npos ? std::string::npos : end);
    if (at == std::string::npos || at < start)
        return url;
    size_t colon = url.find(':', start);
    // Without a colon ahead of the @ there is only a user name; a later colon introduces the port.
    if (colon == std::string::npos || colon > at)
        return url;
    return url.substr(0, colon + 1) + "***" + url.substr(at);
}

// Drops the lines that set cookies and keeps the others byte for byte, line ends included.
std::string recordableHeaders(const std::string& header) {
    std::string out;
    size_t start = 0;
    while (start < header.size()) {
        size_t end = header.find('\n', start);
        end = end == std::string::npos ? header.size() : end + 1;
        std::string line = header.substr(start, end - start);
        start = end;
        size_t colon = line.find(':');
        // A line without a colon, such as the status line, gets an empty name and is therefore
        // kept.
        std::string name = line.substr(0, colon == std::string::npos ? 0 : colon);
        while (!name.empty() && isspace(static_cast<unsigned char>(name.back())))
            name.pop_back();
        // Header names are case-insensitive, so the comparison is done in lower case.
        for (char& c : name)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        if (name == "set-cookie" || name == "set-cookie2")
            continue;
        out += line;
    }
    return out;
}

namespace {

const char* requestTypeName(int type) {
    return type >= 0 && type <= 5 ? kRequestTypes[type] : "unknown";
}

std::string describeRequest(int type, const std::string& url) {
    return std::string(requestTypeName(type)) + " " + url;
}

// Reads one H line's fields after its frame number.
bool readHttpEntry(std::istringstream& fields, RecordedHttp& h, std::string& why) {
    fields >> h.what >> h.id;
    // The recorder counts ids from 1, and the replayer uses 0 for a request it has no entry for,
    // so 0 must not come from a file.
    if (!fields || h.id < 1) {
        why = "bad HTTP entry";
        return false;
    }
    if (h.what == "request") {
        std::string url;
        if (!(fields >> h.type >> url) || h.type < 0 || h.type > 5 || !unescapeText(url, h.url)) {
            why = "bad HTTP request";
            return false;
        }
    } else if (h.what == "response") {
        int ok = 0;
        std::string error, header, body;
        // All five fields have to be present, which is why the writer puts "-" for an empty one.
        // unescapeText handles that mark for the error text, the lines below for the two hex
        // fields.
        if (!(fields >> h.code >> ok >> error >> header >> body) || (ok != 0 && ok != 1) ||
            !unescapeText(error, h.error)) {
            why = "bad HTTP response";
            return false;
        }
        h.succeed = ok == 1;
        if (header == "-")
            header.clear();
        if (body == "-")
            body.clear();
        // Two digits make one byte, so the size is known and checked before anything is decoded.
        if (header.size() / 2 > kMaxRecordedHttp || body.size() / 2 > kMaxRecordedHttp ||
            !fromHex(header, h.header) || !fromHex(body, h.body)) {
            why = "bad HTTP response bytes";
            return false;
        }
    } else if (h.what == "progress") {
        // Written as a negated range so that a NaN, which fails each comparison, is refused as
        // well.
        if (!(fields >> h.received >> h.expected) || !(h.received >= 0 && h.received < 1e15) ||
            !(h.expected >= 0 && h.expected < 1e15)) {
            why = "bad HTTP progress";
            return false;
        }
    } else if (h.what != "pending") {
        why = "unknown HTTP entry '" + h.what + "'";
        return false;
    }
    return true;
}

}  // namespace

// Parses the whole file before any replay starts. On a bad line it returns false with "path:line:
// reason" in error, and out may be partly filled, so it must not be used then.
bool readRecording(const std::string& path, Recording& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read '" + path + "' (" + strerror(errno) + ")";
        return false;
    }
    out = Recording();
    std::string line;
    long number = 0;
    // Captures the line number by reference and returns false, so each check can report its own
    // line and leave in one statement.
    auto fail = [&](const std::string& why) {
        error = path + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    number = 1;
    std::string magic = kMagicPrefix + std::to_string(kVersion);
    if (!std::getline(in, line) || line.compare(0, strlen(kMagicPrefix), kMagicPrefix) != 0)
        return fail("not a session recording (no \"" + magic + "\" line)");
    {
        std::string given = line.substr(strlen(kMagicPrefix));
        char* end = nullptr;
        long version = strtol(given.c_str(), &end, 10);
        // strtol must use up the whole rest of the line: "2x" is refused, not read as 2.
        if (given.empty() || *end || version < 1)
            return fail("not a session recording (no \"" + magic + "\" line)");
        if (version > kVersion)
            return fail("a session recording of version " + given +
                        ", newer than this client reads (1 to " + std::to_string(kVersion) + ")");
        out.version = static_cast<int>(version);
    }
    // Ids of the requests read so far. A response, progress or pending line has to come after its
    // request line.
    std::set<long> requestIds;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string tag;
        long frame = 0;
        fields >> tag;
        // The window line has no frame number, so it is handled before one is read.
        if (tag == "window") {
            int w = 0, h = 0;
            if (!(fields >> w >> h) || w < 1 || h < 1 || w > 16384 || h > 16384)
                return fail("bad window size");
            out.windowWidth = w;
            out.windowHeight = h;
            continue;
        }
        if (!(fields >> frame) || frame < 1 || frame > 100000000L)
            return fail("bad frame number");
        // The first line that names a frame creates it. The recorder writes the F line after the
        // frame's other entries, and a recording cut short may lack it, which is what hasClock
        // tells.
        RecordedFrame& f = out.frames[frame];
        out.lastFrame = std::max(out.lastFrame, frame);
        if (tag == "F") {
            double dt = 0;
            if (!(fields >> f.clock >> dt) || !(dt >= 0 && dt <= 10))
                return fail("bad frame clock");
            f.dt = static_cast<float>(dt);
            f.hasClock = true;
        } else if (tag == "T") {
            RecordedTouch t;
            if (!(fields >> t.phase >> t.id >> t.x >> t.y) || t.phase < 0 || t.phase > 3)
                return fail("bad touch");
            f.touches.push_back(t);
        } else if (tag == "N") {
            RecordedCall call;
            fields >> call.what;
            if (call.what == "connect" || call.what == "state" || call.what == "time") {
                if (!(fields >> call.value))
                    return fail("bad " + call.what + " value");
            } else if (call.what == "packet" || call.what == "send") {
                std::string type, hex;
                fields >> type;
                // Only getPacket can answer nothing, so "-" as a type is refused for a send.
                if (type == "-" && call.what == "packet") {
                    call.none = true;
                } else {
                    char* end = nullptr;
                    long t = strtol(type.c_str(), &end, 10);
                    // A number outside 32 bits is refused here rather than cut down by the cast
                    // below.
                    if (type.empty() || *end || t < INT32_MIN || t > INT32_MAX)
                        return fail("bad message type");
                    call.type = static_cast<int32_t>(t);
                    fields >> hex;
                    if (hex == "-")
                        hex.clear();
                    if (hex.size() / 2 > kMaxRecordedBody || !fromHex(hex, call.body))
                        return fail("bad packet bytes");
                }
            } else {
                return fail("unknown entry '" + call.what + "'");
            }
            f.calls.push_back(std::move(call));
        } else if (tag == "U") {
            RecordedHttp check;
            std::string what, url, errorText, body;
            int ok = 0;
            fields >> what;
            if (what != "check" || !(fields >> url >> ok >> errorText >> body) ||
                (ok != 0 && ok != 1) || !unescapeText(url, check.url) ||
                !unescapeText(errorText, check.error))
                return fail("bad update check");
            if (body == "-")
                body.clear();
            // The recorder writes "-" as the body of a failed check, so a failed one with bytes is
            // malformed.
            if (body.size() / 2 > kMaxRecordedHttp || !fromHex(body, check.body) ||
                (ok == 0 && !check.body.empty()))
                return fail("bad update check bytes");
            check.what = what;
            check.frame = frame;
            check.succeed = ok == 1;
            f.checks.push_back(std::move(check));
        } else if (tag == "H") {
            RecordedHttp h;
            h.frame = frame;
            std::string why;
            if (!readHttpEntry(fields, h, why))
                return fail(why);
            if (h.what == "request") {
                if (!requestIds.insert(h.id).second)
                    return fail("HTTP request " + std::to_string(h.id) + " twice");
            } else if (!requestIds.count(h.id)) {
                return fail("HTTP " + h.what + " of no request");
            }
            // Responses and pending marks are filed by request id, because the replayer looks them
            // up by request and they can lie many frames later. Requests and progress stay with
            // their frame.
            if (h.what == "response") {
                if (out.responses.count(h.id) || out.pending.count(h.id))
                    return fail("a second HTTP response to request " + std::to_string(h.id));
                out.responses[h.id] = std::move(h);
            } else if (h.what == "pending") {
                if (out.responses.count(h.id))
                    return fail("a second HTTP response to request " + std::to_string(h.id));
                out.pending.insert(h.id);
            } else {
                f.http.push_back(std::move(h));
            }
        } else {
            return fail("unknown line '" + tag + "'");
        }
    }
    if (out.frames.empty()) {
        // Points the message at the start of the file instead of its last line.
        number = 1;
        return fail("no frames");
    }
    return true;
}

// Recorder

SessionRecorder::~SessionRecorder() {
    // The version fetcher holds this object and writes to m_file, so it is removed before the file
    // is closed.
    cocos2d::extension::CCHttpClient::setTap(nullptr);
    AssetsManager::setVersionFetcher(nullptr);
    if (m_file)
        fclose(m_file);
}

// An existing file is overwritten. When this fails m_file stays null, and the write functions then
// skip their output.
bool SessionRecorder::open(const std::string& path, int width, int height) {
    m_file = fopen(path.c_str(), "w");
    if (!m_file)
        return false;
    fprintf(m_file, "%s%d\nwindow %d %d\n", kMagicPrefix, kVersion, width, height);
    return true;
}

void SessionRecorder::wrapConnection(lua_State* L) {
    const lua_CFunction wrappers[] = {recordConnect, recordState, recordTime,
                                      recordPacket,  recordSend,  recordStart};
    for (size_t i = 0; i < sizeof wrappers / sizeof wrappers[0]; ++i)
        wrapMethod(L, kConnectionMethods[i], wrappers[i], this);
}

void SessionRecorder::watchTouches() {
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    EGLTouchDelegate* next = view ? view->getTouchDelegate() : nullptr;
    // Without a view or a delegate to pass touches on to, touches are not recorded.
    if (!next)
        return;
    // Lives as long as the view may deliver touches: to the end of the process.
    static RecordingTouchDelegate* delegate = nullptr;
    delete delegate;
    delegate = new RecordingTouchDelegate(this, next);
    view->setTouchDelegate(delegate);
}

// Adds one N line in the form readRecording parses; "-" stands for no packet at all or, after a
// type, for an empty body.
void SessionRecorder::writeCall(const RecordedCall& call) {
    if (!m_file)
        return;
    long frame = entryFrame();
    if (call.what == "packet" && call.none) {
        fprintf(m_file, "N %ld packet -\n", frame);
    } else if (call.what == "packet" || call.what == "send") {
        fprintf(m_file, "N %ld %s %d %s\n", frame, call.what.c_str(), call.type,
                call.body.empty() ? "-" : toHex(call.body).c_str());
    } else {
        // Seventeen significant digits bring a double back unchanged.
        fprintf(m_file, "N %ld %s %.17g\n", frame, call.what.c_str(), call.value);
    }
}

// Nine significant digits are enough for a float to read back as the same value.
void SessionRecorder::writeTouch(const RecordedTouch& touch) {
    if (m_file)
        fprintf(m_file, "T %ld %d %d %.9g %.9g\n", entryFrame(), touch.phase, touch.id, touch.x,
                touch.y);
}

// Gives each send its own id. The same request object can be sent again before its first answer,
// so ids are queued per object: sent twice as 3 and 4, its first response belongs to 3.
long SessionRecorder::writeRequest(const CCHttpRequest* request) {
    long id = ++m_lastId;
    m_ids[request].push_back(id);
    m_open.insert(id);
    if (m_file)
        fprintf(m_file, "H %ld request %ld %d %s\n", entryFrame(), id,
                static_cast<int>(request->getRequestType()),
                escapeText(recordableUrl(request->getUrl())).c_str());
    return id;
}

// A request first seen through its progress or response gets its request line now, because the
// reader refuses entries for an id it has not met.
long SessionRecorder::requestId(const CCHttpRequest* request) {
    auto it = m_ids.find(request);
    return it == m_ids.end() || it->second.empty() ? writeRequest(request) : it->second.front();
}

bool SessionRecorder::requested(CCHttpRequest* request) {
    writeRequest(request);
    return false;  // the network answers it
}

void SessionRecorder::progressed(const CCHttpRequest* request, double received, double expected) {
    long id = requestId(request);
    if (m_file)
        fprintf(m_file, "H %ld progress %ld %.17g %.17g\n", entryFrame(), id, received, expected);
}

void SessionRecorder::delivered(CCHttpRequest* request, const CCHttpDelivery& delivery) {
    // Must come before the queue is touched: it makes sure that the queue holds an id, which
    // pop_front needs.
    long id = requestId(request);
    std::deque<long>& ids = m_ids[request];
    ids.pop_front();
    // An empty queue is removed so that the map does not keep the address of a finished request,
    // which a later object may get.
    if (ids.empty())
        m_ids.erase(request);
    // The bookkeeping above runs even without a file; only the writing is skipped.
    m_open.erase(id);
    if (!m_file)
        return;
    std::string header =
        recordableHeaders(std::string(delivery.header.begin(), delivery.header.end()));
    std::string body(delivery.body.begin(), delivery.body.end());
    fprintf(m_file, "H %ld response %ld %d %d %s %s %s\n", entryFrame(), id, delivery.code,
            delivery.succeed ? 1 : 0, escapeText(delivery.error).c_str(),
            header.empty() ? "-" : toHex(header).c_str(), body.empty() ? "-" : toHex(body).c_str());
}

// The real fetch still takes place and the caller gets its result unchanged; the recorder just
// notes it on the way.
void SessionRecorder::watchUpdateChecks() {
    AssetsManager::setVersionFetcher(
        [this](const std::string& url, long limit, std::string* body, std::string* error) {
            bool fetched = AssetsManager::fetchVersionFile(url, limit, body, error);
            if (m_file)
                fprintf(m_file, "U %ld check %s %d %s %s\n", entryFrame(),
                        escapeText(recordableUrl(url)).c_str(), fetched ? 1 : 0,
                        escapeText(fetched ? std::string() : *error).c_str(),
                        fetched && !body->empty() ? toHex(*body).c_str() : "-");
            return fetched;
        });
}

// Marks the unanswered requests as pending, so the replayer keeps them waiting instead of
// reporting a lost response. The frame is at least 1 because the reader refuses 0. A second call
// has nothing left to list.
void SessionRecorder::finish() {
    if (!m_file)
        return;
    for (long id : m_open)
        fprintf(m_file, "H %ld pending %ld\n", std::max(currentFrame(), 1L), id);
    m_open.clear();
    m_ids.clear();
    fflush(m_file);
}

void SessionRecorder::beforeFrame(long) {
    s_inFrame = true;
    // Sampled as the frame starts and written by afterFrame, so the replayer can freeze the clock
    // at the value the frame began with.
    m_frameClock = CCClock::nowMicroseconds();
}

void SessionRecorder::afterFrame(long frame) {
    s_inFrame = false;
    if (!m_file)
        return;
    fprintf(m_file, "F %ld %" PRId64 " %.9g\n", frame, m_frameClock,
            CCDirector::sharedDirector()->getDeltaTime());
    // Flushed each frame, so if the process dies the finished frames are already out of its
    // buffer.
    fflush(m_file);
}

// Replayer

SessionReplayer::~SessionReplayer() {
    // The fetcher set by watchUpdateChecks holds this object, so it must not outlive it.
    cocos2d::extension::CCHttpClient::setTap(nullptr);
    AssetsManager::setVersionFetcher(nullptr);
}

// The version file comes from the recording; the archives an update would download are
// refused (the update thread's files are not recorded), which afterFrame reports.
void SessionReplayer::watchUpdateChecks() {
    AssetsManager::setOffline(true);
    // The count so far is the baseline; afterFrame reports only refusals beyond it.
    m_refusedTransfers = AssetsManager::refusedTransfers();
    AssetsManager::setVersionFetcher(
        [this](const std::string& url, long, std::string* body, std::string* error) {
            std::string kept = recordableUrl(url);
            auto frame = m_recording.frames.find(frameNow());
            if (frame != m_recording.frames.end()) {
                std::deque<RecordedHttp>& checks = frame->second.checks;
                for (auto c = checks.begin(); c != checks.end(); ++c) {
                    if (c->url != kept)
                        continue;
                    // Copied out before erase, which invalidates c. Removing the entry lets a
                    // second check of the same URL get the next one and leaves afterFrame just the
                    // unused ones.
                    bool fetched = c->succeed;
                    *body = c->body;
                    *error = c->error;
                    checks.erase(c);
                    return fetched;
                }
            }
            diverge("checked for updates at " + kept + ", which the recording does not have");
            *error = "replay: no version file in the recording";
            return false;
        });
}

// Every request stays off the network. One the recording holds (made at this frame) waits for
// its recorded response; one it lacks is a divergence and gets a failed response at once.
bool SessionReplayer::requested(CCHttpRequest* request) {
    int type = static_cast<int>(request->getRequestType());
    std::string url = recordableUrl(request->getUrl());
    Kept kept;
    kept.url = url;
    auto frame = m_recording.frames.find(frameNow());
    if (frame != m_recording.frames.end()) {
        std::deque<RecordedHttp>& entries = frame->second.http;
        for (auto e = entries.begin(); e != entries.end(); ++e) {
            // Matched by type and URL, not by position, so requests made in another order within a
            // frame still find their entries.
            if (e->what == "request" && e->type == type && e->url == url) {
                kept.id = e->id;
                entries.erase(e);
                break;
            }
        }
    }
    if (kept.id == 0) {
        diverge(
            "requested " + describeRequest(type, url) + ", which the recording does not have" +
            (m_recording.version < 2 ? " (a recording of version 1 holds no HTTP transfers)" : ""));
    } else if (!m_recording.responses.count(kept.id) && !m_recording.pending.count(kept.id)) {
        // The recording knows the request but neither its answer nor a pending mark, as when it
        // was cut off before finish ran. It is then failed like an unknown one.
        diverge("the recording has no response to " + describeRequest(type, url));
        kept.id = 0;
    }
    // Queued even with id 0, so that the queue keeps one element per send and answers stay in step
    // with them.
    m_kept[request].push_back(kept);
    return true;
}

// True means that out is filled in and the send is settled; false means there is no answer at this
// frame and the request stays queued.
bool SessionReplayer::answer(CCHttpRequest* request, CCHttpDelivery* out) {
    auto it = m_kept.find(request);
    // The oldest send of this request object is the one the client answers first.
    auto done = [&] {
        it->second.pop_front();
        if (it->second.empty())
            m_kept.erase(it);
    };
    if (it == m_kept.end() || it->second.empty() || it->second.front().id == 0) {
        // Not in the recording: the transfer fails, as it would with no server.
        out->succeed = false;
        out->code = -1;
        out->error = "replay: no response in the recording";
        // An object without a queue has nothing to remove, and done would use an end iterator.
        if (it != m_kept.end() && !it->second.empty())
            done();
        return true;
    }
    const Kept& kept = it->second.front();
    auto response = m_recording.responses.find(kept.id);
    // A response recorded at frame 120 gives false at 118 and is handed out from 120 on.
    if (response == m_recording.responses.end() || response->second.frame > frameNow())
        return false;  // pending at the end of the recording, or not yet
    RecordedHttp& r = response->second;
    // Being later than recorded is reported, but the response is still delivered.
    if (r.frame < frameNow())
        diverge("the response to " + kept.url + " was handed out at frame " +
                std::to_string(r.frame) + " in the recording");
    out->succeed = r.succeed;
    out->code = r.code;
    out->error = r.error;
    out->header.assign(r.header.begin(), r.header.end());
    out->body.assign(r.body.begin(), r.body.end());
    // Erased only after its fields are copied, since r refers to it; done comes last because kept
    // refers into the queue.
    m_recording.responses.erase(response);
    done();
    return true;
}

// Hands out one recorded step per call for the oldest send of the request, and only steps of the
// current frame. On false the two outputs are left untouched.
bool SessionReplayer::progress(const CCHttpRequest* request, double* received, double* expected) {
    auto it = m_kept.find(request);
    auto frame = m_recording.frames.find(frameNow());
    if (it == m_kept.end() || it->second.empty() || it->second.front().id == 0 ||
        frame == m_recording.frames.end())
        return false;
    std::deque<RecordedHttp>& entries = frame->second.http;
    for (auto e = entries.begin(); e != entries.end(); ++e) {
        if (e->what == "progress" && e->id == it->second.front().id) {
            *received = e->received;
            *expected = e->expected;
            entries.erase(e);
            return true;
        }
    }
    return false;
}

void SessionReplayer::wrapConnection(lua_State* L) {
    const lua_CFunction wrappers[] = {replayConnect, replayState, replayTime,
                                      replayPacket,  replaySend,  replayStart};
    for (size_t i = 0; i < sizeof wrappers / sizeof wrappers[0]; ++i)
        wrapMethod(L, kConnectionMethods[i], wrappers[i], this);
}

// Counts and logs without stopping the replay. A negative m_firstDivergence means none so far, so
// the first frame is kept.
void SessionReplayer::diverge(const std::string& why) {
    long frame = frameNow();
    ++m_divergences;
    if (m_firstDivergence < 0)
        m_firstDivergence = frame;
    CCLog("replay: diverged at frame %ld: %s", frame, why.c_str());
}

// Finds the first entry of this kind in the current frame, skipping other kinds, so the order
// between, say, sends and state queries is not compared. The result points to m_taken and holds
// only until the next take.
const RecordedCall* SessionReplayer::take(const char* what, const std::string& describeCall) {
    long frame = frameNow();
    auto it = m_recording.frames.find(frame);
    if (it != m_recording.frames.end()) {
        std::deque<RecordedCall>& calls = it->second.calls;
        for (auto c = calls.begin(); c != calls.end(); ++c) {
            if (c->what == what) {
                m_taken = std::move(*c);
                calls.erase(c);
                return &m_taken;
            }
        }
    }
    diverge(describeCall + ", which the recording does not have");
    return nullptr;
}

void SessionReplayer::beforeFrame(long frame) {
    // Set before the touches are injected, because their handlers can call the connection and must
    // find the entries of this frame.
    m_frame = frame;
    auto it = m_recording.frames.find(frame);
    if (it == m_recording.frames.end())
        return;
    RecordedFrame& f = it->second;
    // Touches first, at the clock they came at (the one of the frame before).
    if (m_lastClock >= 0 && !f.touches.empty())
        CCClock::freezeAt(m_lastClock);
    for (const RecordedTouch& t : f.touches) {
        std::string error;
        // A touch that cannot be delivered is logged but does not count as a divergence.
        if (!ccInjectTouch(t.phase, t.id, t.x, t.y, error))
            CCLog("replay: touch at frame %ld not delivered: %s", frame, error.c_str());
    }
    // A frame without an F line leaves the clock and the delta time of the frame before in force.
    if (f.hasClock) {
        CCClock::freezeAt(f.clock);
        CCDirector::sharedDirector()->setFixedDeltaTime(f.dt);
        m_lastClock = f.clock;
    }
}

void SessionReplayer::afterFrame(long frame) {
    auto it = m_recording.frames.find(frame);
    if (it != m_recording.frames.end()) {
        // Of the unused calls only sends are reported, as the script's own output; unread packets,
        // states and times are dropped without a message.
        for (const RecordedCall& c : it->second.calls) {
            if (c.what == "send")
                diverge("the recording has a frame of " + describeSend(c.type, c.body.size()) +
                        " that the script did not send");
        }
        // Cleared once reported, so the entries of a finished frame are gone.
        it->second.calls.clear();
        for (const RecordedHttp& h : it->second.http) {
            // Unused progress steps pass silently; a request that was not made is a difference in
            // what the game did.
            if (h.what == "request")
                diverge("the recording has a request of " + describeRequest(h.type, h.url) +
                        " that the game did not make");
        }
        it->second.http.clear();
        for (const RecordedHttp& c : it->second.checks)
            diverge("the recording has an update check at " + c.url +
                    " that the game did not make");
        it->second.checks.clear();
    }
    int refused = AssetsManager::refusedTransfers();
    // Several refusals within one frame give one report, and the new count becomes the baseline
    // for the next frame.
    if (refused > m_refusedTransfers) {
        diverge("the update manager tried to download an update, which a replay does not do");
        m_refusedTransfers = refused;
    }
    m_frame = frame + 1;  // what runs before the next frame belongs to it
}

}  // namespace brightmoor
