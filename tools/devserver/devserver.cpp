// brightmoor-devserver: a local game server for development and tests. It speaks the client's
// wire format (4-byte little-endian frame header, 4-byte message type, AES-256-CBC in 4 KiB
// chunks) on plain sockets and OpenSSL, sharing no code with the client library, so that the
// client is tested against a separate implementation. The protocol is in README.md.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Message types of the dev server's protocol.
enum : uint32_t {
    // These values travel as the first four bytes of a message, so both ends must agree on them.
    kTimeRequest = 0,  // client: empty body
    kHello = 1,        // client: optional name text
    kKeys = 2,         // server: int32 client id, 32-byte client send key, 32-byte server send key
    kTimeReply = 4,    // server: int64 server clock in milliseconds
    kChat = 10,        // client: the chat text
    kChatRelay = 11,   // server: int32 sender id, then the chat text
    kEcho = 20,        // client: any body
    kEchoReply = 21,   // server: the same body
};

// Compared with the length in the frame header, which counts the header's own four bytes.
const size_t kMaxClientFrame = 1u << 20;  // longer frames end the session
// The flag for enciphered frames is bit 16 of the same header word, so a longer length would run
// into it.
const size_t kMaxServerFrame = 0xffff;    // the client reads a 16-bit length
// A client that lets this much output pile up is dropped. The check comes before a frame is added,
// so the buffer can pass the limit by one frame.
const size_t kMaxPendingOutput = 8u << 20;
const size_t kChunk = 4096;

// A signal handler may write this type, and volatile makes the loop in run read it afresh each
// turn.
volatile sig_atomic_t g_stop = 0;
bool g_verbose = false;
// Milliseconds added to every clock reading; a negative value puts the server's clock back.
int64_t g_clockOffset = 0;

void onSignal(int) {
    g_stop = 1;
}

int64_t nowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() +
           g_clockOffset;
}

// Low byte first: 0x0102 becomes the bytes 02 01 00 00.
std::string le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = (char)(v >> (8 * i));
    return s;
}

// The caller must make sure that four bytes exist from at onwards. The cast to unsigned char keeps
// bytes of 0x80 and above from being sign-extended into the upper bits.
uint32_t readLe32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | (unsigned char)s[at + i];
    return v;
}

std::string le64(int64_t value) {
    std::string s(8, '\0');
    // Shifting the unsigned copy gives the two's complement bytes of a negative value too: -1
    // becomes eight bytes of 0xff.
    uint64_t v = (uint64_t)value;
    for (int i = 0; i < 8; ++i)
        s[i] = (char)(v >> (8 * i));
    return s;
}

std::string md5(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), digest, &n, EVP_md5(), nullptr);
    // Raw bytes, not hex: handlePayload compares them with the 16 digest bytes inside a frame.
    return std::string(reinterpret_cast<char*>(digest), 16);
}

// The protocol's cipher: AES-256-CBC restarted every 4,096 bytes with the IV of the chunk's
// counter (eight zero bytes, then the counter in little-endian order). Whole blocks only.
bool chunkedCbc(bool encrypt, const std::string& key, const std::string& in, std::string* out) {
    if (in.size() % 16 != 0 || key.size() != 32)
        return false;
    // This wipes out before in is read, so callers pass two different strings. Empty input skips
    // the loop and yields an empty result with true.
    out->assign(in.size(), '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    bool ok = ctx != nullptr;
    for (size_t offset = 0, counter = 0; ok && offset < in.size(); offset += kChunk, ++counter) {
        // Setting up the context again for each chunk starts a new chain from that chunk's IV.
        // With padding off, a chunk gives exactly as many bytes as it takes, which the last
        // condition checks.
        unsigned char iv[16] = {};
        for (int i = 0; i < 8; ++i)
            iv[8 + i] = (unsigned char)((uint64_t)counter >> (8 * i));
        size_t n = std::min(kChunk, in.size() - offset);
        int written = 0;
        ok = EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                               reinterpret_cast<const unsigned char*>(key.data()), iv,
                               encrypt ? 1 : 0) == 1 &&
             EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
             EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(&(*out)[offset]), &written,
                              reinterpret_cast<const unsigned char*>(in.data() + offset),
                              (int)n) == 1 &&
             (size_t)written == n;
    }
    EVP_CIPHER_CTX_free(ctx);
    return ok;
}

std::string pad(const std::string& plain) {
    // p runs from 1 to 16: 12 bytes get 4 bytes of value 4, and 16 bytes get a full block of value
    // 16.
    size_t p = 16 - plain.size() % 16;
    return plain + std::string(p, (char)p);
}

bool unpad(std::string* data) {
    if (data->empty() || data->size() % 16 != 0)
        return false;
    unsigned char p = (unsigned char)data->back();
    if (p == 0 || p > 16)
        return false;
    // All p bytes must hold the value p, or the data is left untouched and false is returned.
    for (size_t i = 0; i < p; ++i) {
        if ((unsigned char)(*data)[data->size() - 1 - i] != p)
            return false;
    }
    data->resize(data->size() - p);
    return true;
}

// Keys are 32 letters and digits, so that scripts can hold them as texts.
std::string randomKey() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char raw[32];
    if (RAND_bytes(raw, sizeof raw) != 1) {
        for (unsigned char& c : raw)
            c = (unsigned char)std::rand();
    }
    std::string key(32, 'A');
    // 62 is the number of letters and digits, without the string's closing zero. The 32 characters
    // are used directly as the 32 key bytes chunkedCbc requires.
    for (int i = 0; i < 32; ++i)
        key[i] = alphabet[raw[i] % 62];
    return key;
}

// One connection's state. A session starts in plain text, sets keysSent when the hello is
// answered, and sets clientEncrypts at the first valid enciphered frame. Incoming and outgoing
// encipherment thus switch on at different moments.
struct Client {
    int fd = -1;
    int id = 0;
    std::string name;
    // Bytes received but not yet handled, ending perhaps in part of a frame.
    std::string input;
    // Complete frames, header included, that the socket has not taken yet.
    std::string output;
    std::string clientKey;        // the client enciphers with it (its send key)
    std::string serverKey;        // the server enciphers with it (the client's read key)
    bool keysSent = false;        // from now on the client's frames are enciphered
    bool clientEncrypts = false;  // a valid enciphered frame arrived: the client holds the keys
    // Sequence number of the last accepted frame, meaningful only once clientEncrypts is set.
    uint32_t lastSequence = 0;
    // Only a mark: run closes the socket and erases the entry at the end of its turn, so
    // references and iterators to clients stay valid until then.
    bool closing = false;
};

// Serves all clients from one thread with poll. Reading a client handles its complete frames, and
// replies are queued in output buffers that run writes out later in the same turn.
class Server {
public:
    bool listenOn(const char* host, int port) {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        if (m_listener < 0)
            return false;
        int on = 1;
        // Allows a restart on the same port while connections of an earlier run are still in
        // TIME_WAIT.
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address;
        std::memset(&address, 0, sizeof address);
        address.sin_family = AF_INET;
        address.sin_port = htons((uint16_t)port);
        // A dotted IPv4 address is used as it stands; other text is looked up as a host name, and
        // the first IPv4 result is taken.
        if (inet_pton(AF_INET, host, &address.sin_addr) != 1) {
            addrinfo hints;
            std::memset(&hints, 0, sizeof hints);
            hints.ai_family = AF_INET;
            addrinfo* found = nullptr;
            if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
                return false;
            address.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
            freeaddrinfo(found);
        }
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return false;
        if (listen(m_listener, 64) != 0)
            return false;
        // acceptClients calls accept until it fails, so a blocking listener would hang the whole
        // server there.
        fcntl(m_listener, F_SETFL, O_NONBLOCK);
        socklen_t length = sizeof address;
        // With port 0 the system picks the port at bind, so the real number has to be read back
        // for main to print.
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        return true;
    }

    int port() const { return m_port; }

    void run() {
        while (!g_stop) {
            std::vector<pollfd> fds;
            fds.push_back(pollfd{m_listener, POLLIN, 0});
            for (auto& entry : m_clients) {
                short events = POLLIN;
                // Write readiness is asked for only while output waits. An idle socket is nearly
                // always writable, and poll would return at once on every turn.
                if (!entry.second.output.empty())
                    events |= POLLOUT;
                fds.push_back(pollfd{entry.first, events, 0});
            }
            // The timeout limits the wait to half a second if a stop signal lands between the test
            // of g_stop and this call.
            int ready = poll(fds.data(), fds.size(), 500);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                std::perror("poll");
                return;
            }
            // Clients accepted here are not in fds, which was built earlier. They are first polled
            // in the next turn.
            if (fds[0].revents & POLLIN)
                acceptClients();
            for (size_t i = 1; i < fds.size(); ++i) {
                auto it = m_clients.find(fds[i].fd);
                if (it == m_clients.end())
                    continue;
                Client& client = it->second;
                // Hang-ups and errors are read as well, because recv then reports the end and the
                // client is marked as closing.
                if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
                    readFrom(client);
            }
            // Replies (and relays to other clients) go out in the turn that made them.
            for (auto& entry : m_clients) {
                // Tried without waiting for POLLOUT, since replies made this turn were not known
                // when poll was called. A full socket just leaves the rest in the buffer.
                if (!entry.second.closing && !entry.second.output.empty())
                    writeTo(entry.second);
            }
            // Closing and erasing belong together: the descriptor is the map key, and the system
            // may give the same number to the next connection.
            for (auto it = m_clients.begin(); it != m_clients.end();) {
                if (it->second.closing) {
                    log("client %d left", it->second.id);
                    close(it->first);
                    it = m_clients.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }

private:
    // The hidden this pointer counts as argument 1, so the format is argument 2 and its values
    // start at 3.
    void log(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (!g_verbose)
            return;
        va_list args;
        va_start(args, format);
        std::fprintf(stderr, "devserver: ");
        std::vfprintf(stderr, format, args);
        std::fprintf(stderr, "\n");
        va_end(args);
    }

    void acceptClients() {
        for (;;) {
            int fd = accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                return;
            fcntl(fd, F_SETFL, O_NONBLOCK);
            int on = 1;
            // Sends small replies at once instead of holding them back to be joined with later
            // data.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            Client& client = m_clients[fd];
            client.fd = fd;
            // Ids start at 1 and are not reused when a client leaves, unlike descriptors, so the
            // id is what other clients are shown.
            client.id = ++m_nextId;
            log("client %d connected", client.id);
        }
    }

    void readFrom(Client& client) {
        char chunk[65536];
        for (;;) {
            ssize_t n = recv(client.fd, chunk, sizeof chunk, 0);
            if (n > 0) {
                client.input.append(chunk, (size_t)n);
                // More than one frame of the largest size is buffered, so the loop below has
                // something to handle or refuse. Bytes left in the socket make poll report it
                // again in the next turn.
                if (client.input.size() > kMaxClientFrame + 4)
                    break;
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                client.closing = true;
                return;
            }
            // An interrupted call is tried again; otherwise the socket is empty for now.
            if (errno != EINTR)
                break;
        }
        size_t at = 0;
        // Handles every complete frame in the buffer. The closing test matters because a reply to
        // one frame can end the session before the next is looked at.
        while (client.input.size() - at >= 4 && !client.closing) {
            uint32_t length = readLe32(client.input, at);
            // The smallest length, 8, is the 4-byte header plus a 4-byte message type.
            if (length < 8 || length > kMaxClientFrame) {
                log("client %d: frame length %u refused; session ended", client.id, length);
                client.closing = true;
                return;
            }
            if (client.input.size() - at < length)
                break;
            std::string payload = client.input.substr(at + 4, length - 4);
            at += length;
            handlePayload(client, payload);
        }
        // Handled frames are removed in one go, and an incomplete one moves to the front to wait
        // for more bytes.
        client.input.erase(0, at);
    }

    // Opens a payload if keys are out, checks it, then acts on the message type. A frame that
    // fails a check is dropped while the session goes on.
    void handlePayload(Client& client, const std::string& payload) {
        std::string plain = payload;
        if (client.keysSent) {
            std::string opened;
            // Once opened, a payload holds a 4-byte sequence number, a 16-byte digest and the
            // message with its 4-byte type, hence at least 24 bytes. Plain frames arriving after
            // the keys were handed out fail here.
            if (!chunkedCbc(false, client.clientKey, payload, &opened) || !unpad(&opened) ||
                opened.size() < 24) {
                log("client %d: frame does not decipher; dropped", client.id);
                return;
            }
            uint32_t sequence = readLe32(opened, 0);
            std::string digest = opened.substr(4, 16);
            plain = opened.substr(20);
            if (md5(plain) != digest) {
                log("client %d: digest mismatch; dropped", client.id);
                return;
            }
            // Numbers must rise but may skip: after 7, another 7 or a 5 is dropped and 9 is
            // accepted. The first enciphered frame may carry any number.
            if (client.clientEncrypts && sequence <= client.lastSequence) {
                log("client %d: sequence %u after %u; dropped", client.id, sequence,
                    client.lastSequence);
                return;
            }
            // Set only after all checks have passed, so a dropped frame neither moves the sequence
            // on nor switches the replies to encipherment.
            client.lastSequence = sequence;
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
            case kHello:
                // A second hello is ignored, since new keys would make frames under the old ones
                // unreadable.
                if (client.keysSent)
                    break;
                client.name = body.substr(0, 64);
                client.clientKey = randomKey();
                client.serverKey = randomKey();
                // clientEncrypts is still false, so this reply goes out plain; the client has no
                // key to open it with yet.
                send(client, kKeys,
                     le32((uint32_t)client.id) + client.clientKey + client.serverKey);
                client.keysSent = true;
                log("client %d: keys handed out", client.id);
                break;
            case kChat:
                for (auto& entry : m_clients) {
                    if (entry.first == client.fd || entry.second.closing)
                        continue;
                    // The sender gets no copy. Each receiver's frame is built separately, as one
                    // may need its own key and another still plain text. A failing send only marks
                    // its receiver, so the loop over the map stays valid.
                    send(entry.second, kChatRelay, le32((uint32_t)client.id) + body);
                }
                break;
            case kEcho:
                send(client, kEchoReply, body);
                break;
            default:
                log("client %d: message type %u ignored", client.id, type);
        }
    }

    // Frames a message for one client: enciphered (and flagged) once the client has shown,
    // with a valid enciphered frame, that it holds the keys.
    void send(Client& client, uint32_t type, const std::string& body) {
        std::string payload = le32(type) + body;
        uint32_t flag = 0;
        // Unlike a client's frame, the sealed payload carries no sequence number or digest, just
        // the padded type and body.
        if (client.clientEncrypts) {
            std::string sealed;
            if (!chunkedCbc(true, client.serverKey, pad(payload), &sealed))
                return;
            payload = sealed;
            flag = 0x10000u;
        }
        // At most 65531 payload bytes fit beside the header. Enciphered payloads are whole blocks,
        // so 65520 is their limit, which leaves 65515 bytes of body after the type and one padding
        // byte. Longer echoes and chats are dropped.
        if (payload.size() + 4 > kMaxServerFrame) {
            log("client %d: message of %zu bytes does not fit a frame; dropped", client.id,
                payload.size());
            return;
        }
        if (client.output.size() > kMaxPendingOutput) {
            log("client %d: not reading; session ended", client.id);
            client.closing = true;
            return;
        }
        // An enciphered time reply has 12 bytes padded to 16, so its length is 20 and its header
        // 0x10014, sent as 14 00 01 00. In plain text the length is 16 and the flag is clear.
        client.output += le32(((uint32_t)payload.size() + 4) | flag) + payload;
    }

    void writeTo(Client& client) {
        size_t done = 0;
        while (done < client.output.size()) {
            // The leading colons reach the system call, which the member send would otherwise
            // hide.
            ssize_t n = ::send(client.fd, client.output.data() + done, client.output.size() - done,
                               MSG_NOSIGNAL);
            if (n > 0) {
                done += (size_t)n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // The socket is full: the unsent rest stays in output, and run asks poll for write
            // readiness in the next turn.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            client.closing = true;
            break;
        }
        client.output.erase(0, done);
    }

    int m_listener = -1;
    int m_port = 0;
    int m_nextId = 0;
    // Keyed by descriptor. A map keeps references to other entries valid when one is added or
    // erased.
    std::map<int, Client> m_clients;
};

void usage() {
    std::fprintf(stderr,
                 "usage: brightmoor-devserver [--host ADDRESS] [--port N] [--clock-offset MS] "
                 "[--verbose]\n"
                 "  --port 0 picks a free port; the port is printed as \"listening on PORT\".\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    int port = 7000;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--host" && i + 1 < argc) {
            host = argv[++i];
        } else if (arg == "--port" && i + 1 < argc) {
            char* end = nullptr;
            long value = std::strtol(argv[++i], &end, 10);
            // Trailing characters are refused, so 80x shows the usage text and ends with status 2.
            if (!end || *end || value < 0 || value > 65535) {
                usage();
                return 2;
            }
            port = (int)value;
        } else if (arg == "--clock-offset" && i + 1 < argc) {
            g_clockOffset = std::strtoll(argv[++i], nullptr, 10);
        } else if (arg == "--verbose") {
            g_verbose = true;
        } else {
            usage();
            return 2;
        }
    }
    signal(SIGPIPE, SIG_IGN);
    struct sigaction stop;
    std::memset(&stop, 0, sizeof stop);
    stop.sa_handler = onSignal;
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);

    Server server;
    if (!server.listenOn(host.c_str(), port)) {
        std::fprintf(stderr, "brightmoor-devserver: cannot listen on %s:%d (%s)\n", host.c_str(),
                     port, std::strerror(errno));
        return 1;
    }
    std::printf("listening on %d\n", server.port());
    // Output to a pipe is buffered in full, so without the flush a script waiting for the port
    // would not see the line while the server runs.
    std::fflush(stdout);
    server.run();
    return 0;
}
