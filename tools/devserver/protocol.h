// The game protocol of the dev server: frames cut from what a client sent, the key handshake,
// and the answers (time, keys, chat relay, echo). README.md describes the messages.
#ifndef BM_DEVSERVER_PROTOCOL_H
#define BM_DEVSERVER_PROTOCOL_H

#include <cstdint>
#include <map>
#include <string>

namespace devserver {

// Message types of the dev server's protocol.
enum : uint32_t {
    kTimeRequest = 0,  // client: empty body
    kHello = 1,        // client: the account name
    kChallenge = 2,    // server: int32 client id, the session nonce (32 hex digits)
    kRefused = 3,      // server: why the hello was refused (text); the session ends
    kTimeReply = 4,    // server: int64 server clock in milliseconds
    kChat = 10,        // client: the chat text
    kChatRelay = 11,   // server: int32 sender id, then the chat text
    kEcho = 20,        // client: any body
    kEchoReply = 21,   // server: the same body
};

const size_t kMaxClientFrame = 1u << 20;  // longer frames end the session

struct Client {
    int fd = -1;
    int id = 0;
    std::string name;  // the account of the hello
    std::string input;
    std::string output;
    std::string clientKey;        // the client enciphers with it (its send key)
    std::string serverKey;        // the server enciphers with it (the client's read key)
    bool keysSent = false;        // from now on the client's frames are enciphered
    bool clientEncrypts = false;  // a valid enciphered frame arrived: the client holds the keys
    bool endAfterReply = false;   // the session ends once the output is written
    uint32_t lastSequence = 0;
    bool closing = false;
};

// The accounts the hello may name, with their passwords (the session keys derive from them).
void addAccount(const std::string& name, const std::string& password);
void clearAccounts();

// Shifts the server clock of the time replies (milliseconds).
void setClockOffset(int64_t milliseconds);

// Answers every whole frame in client.input and keeps the rest. Answers go to the clients'
// output; `everyone` (the connected clients by descriptor) receives chat relays.
void handleInput(Client& client, std::map<int, Client>& everyone);

}  // namespace devserver

#endif
