/*
 * Turns the bytes received from a client into answers queued in strings; no socket is touched
 * here. handleInput cuts client.input into frames, handlePayload opens and checks a frame and acts
 * on its type, and send frames the answer into the output of the client that should get it. A
 * session starts in clear, gets its keys through the hello, and switches to enciphered answers
 * after the first client frame that opens correctly.
 */
#include "protocol.h"

#include <chrono>

#include "cipher.h"
#include "log.h"

namespace devserver {

namespace {

// Counts the four length bytes too, so a payload has at most 65531 bytes. It also keeps the length
// clear of bit 16, the enciphered flag in send.
const size_t kMaxServerFrame = 0xffff;  // the client reads a 16-bit length
const size_t kMaxPendingOutput = 8u << 20;

int64_t g_clockOffset = 0;
std::map<std::string, std::string> g_accounts;

int64_t nowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() +
           g_clockOffset;
}

std::string le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = (char)(v >> (8 * i));
    return s;
}

// Needs four bytes from `at` on; the callers check the size first. The unsigned char cast keeps a
// byte such as 0x80 from being sign-extended over the higher ones.
uint32_t readLe32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | (unsigned char)s[at + i];
    return v;
}

std::string le64(int64_t value) {
    std::string s(8, '\0');
    uint64_t v = (uint64_t)value;
    for (int i = 0; i < 8; ++i)
        s[i] = (char)(v >> (8 * i));
    return s;
}

// Frames a message for one client: enciphered (and flagged) once the client has shown, with a
// valid enciphered frame, that it holds the keys.
void send(Client& client, uint32_t type, const std::string& body) {
    std::string payload = le32(type) + body;
    uint32_t flag = 0;
    if (client.clientEncrypts) {
        std::string sealed;
        if (!chunkedCbc(true, client.serverKey, pad(payload), &sealed))
            return;
        payload = sealed;
        flag = 0x10000u;
    }
    if (payload.size() + 4 > kMaxServerFrame) {
        logVerbose("client %d: message of %zu bytes does not fit a frame; dropped", client.id,
                   payload.size());
        return;
    }
    if (client.output.size() > kMaxPendingOutput) {
        logVerbose("client %d: not reading; session ended", client.id);
        client.closing = true;
        return;
    }
    // The length includes its own four bytes: a 12-byte payload gives 16, or 0x10010 when
    // enciphered.
    client.output += le32(((uint32_t)payload.size() + 4) | flag) + payload;
}

void handlePayload(Client& client, const std::string& payload, std::map<int, Client>& everyone) {
    std::string plain = payload;
    if (client.keysSent) {
        std::string opened;
        // An opened frame is a 4-byte sequence number, a 16-byte MD5 of the rest, then type and
        // body from byte 20 on. Hence the minimum of 24, which leaves room for the type.
        bool opens = chunkedCbc(false, client.clientKey, payload, &opened) && unpad(&opened) &&
                     opened.size() >= 24;
        if (opens)
            plain = opened.substr(20);
        // `!opens` comes first because substr would throw on an opened text shorter than four
        // bytes.
        if (!opens || md5(plain) != opened.substr(4, 16)) {
            if (!client.clientEncrypts) {
                // The first enciphered frame does not open with the keys of the account's
                // password: the client does not know it.
                logNote("client %d: wrong password for %s; session ended", client.id,
                        client.name.c_str());
                client.closing = true;
                return;
            }
            logVerbose("client %d: frame does not decipher; dropped", client.id);
            return;
        }
        uint32_t sequence = readLe32(opened, 0);
        // The first valid frame may carry any number, even 0; later ones must be higher, though
        // gaps are fine. After 7, another 7 or a 5 is dropped and 9 passes.
        if (client.clientEncrypts && sequence <= client.lastSequence) {
            logVerbose("client %d: sequence %u after %u; dropped", client.id, sequence,
                       client.lastSequence);
            return;
        }
        client.lastSequence = sequence;
        // Set before the switch, so the answer to this very frame already goes out enciphered.
        client.clientEncrypts = true;
    }
    if (plain.size() < 4)
        return;
    uint32_t type = readLe32(plain, 0);
    std::string body = plain.substr(4);
    switch (type) {
        case kTimeRequest:
            send(client, kTimeReply, le64(nowMilliseconds()));
            break;
        case kHello: {
            if (client.keysSent)
                break;
            client.name = body.substr(0, 64);
            auto account = g_accounts.find(client.name);
            std::string nonce = randomNonce();
            if (account == g_accounts.end() || nonce.empty()) {
                const char* why = nonce.empty() ? "no session nonce" : "unknown account";
                logNote("client %d: hello for %s refused (%s)", client.id, client.name.c_str(),
                        why);
                send(client, kRefused, why);
                client.endAfterReply = true;
                break;
            }
            // Both sides derive the keys from the password and this session's nonce: only the
            // nonce crosses the wire.
            deriveSessionKeys(account->second, nonce, &client.clientKey, &client.serverKey);
            send(client, kChallenge, le32((uint32_t)client.id) + nonce);
            client.keysSent = true;
            logVerbose("client %d: challenge sent to %s", client.id, client.name.c_str());
            break;
        }
        case kChat:
            for (auto& entry : everyone) {
                if (entry.first == client.fd || entry.second.closing)
                    continue;
                send(entry.second, kChatRelay, le32((uint32_t)client.id) + body);
            }
            break;
        case kEcho:
            // Client frames may be longer than server frames: in clear, an echo body over 65527
            // bytes is dropped by send.
            send(client, kEchoReply, body);
            break;
        default:
            logVerbose("client %d: message type %u ignored", client.id, type);
    }
}

}  // namespace

void addAccount(const std::string& name, const std::string& password) {
    g_accounts[name] = password;
}

void clearAccounts() {
    g_accounts.clear();
}

void setClockOffset(int64_t milliseconds) {
    g_clockOffset = milliseconds;
}

void handleInput(Client& client, std::map<int, Client>& everyone) {
    size_t at = 0;
    while (client.input.size() - at >= 4 && !client.closing) {
        uint32_t length = readLe32(client.input, at);
        // Eight bytes are the length word plus a message type, the shortest frame possible. After
        // an unacceptable length there is no telling where the next frame starts, so the session
        // ends.
        if (length < 8 || length > kMaxClientFrame) {
            logVerbose("client %d: frame length %u refused; session ended", client.id, length);
            client.closing = true;
            return;
        }
        if (client.input.size() - at < length)
            break;
        std::string payload = client.input.substr(at + 4, length - 4);
        at += length;
        handlePayload(client, payload, everyone);
    }
    // Removes the handled frames in one go: after frames of 12 and 20 bytes and 3 bytes of
    // another, `at` is 32 and those 3 stay for the next call.
    client.input.erase(0, at);
}

}  // namespace devserver
