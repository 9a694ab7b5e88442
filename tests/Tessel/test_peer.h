// A small TCP peer on 127.0.0.1 for the connection tests: it listens on a free port, accepts
// one client and reads or writes raw bytes. It is deliberately not the code under test: it
// frames and enciphers with plain OpenSSL calls of its own.
#ifndef TESSEL_TEST_PEER_H
#define TESSEL_TEST_PEER_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

class TestPeer {
public:
    TestPeer() {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address;
        std::memset(&address, 0, sizeof address);
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 8);
        socklen_t length = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~TestPeer() {
        closeClient();
        close(m_listener);
    }

    int port() const { return m_port; }

    // Accepts the next client (waits up to five seconds).
    bool accept() {
        pollfd entry = {m_listener, POLLIN, 0};
        if (poll(&entry, 1, 5000) != 1)
            return false;
        closeClient();
        m_client = ::accept(m_listener, nullptr, nullptr);
        return m_client >= 0;
    }

    // Reads exactly n bytes (waits up to five seconds in all); the bytes read so far otherwise.
    std::string read(size_t n) {
        std::string out;
        while (out.size() < n) {
            pollfd entry = {m_client, POLLIN, 0};
            if (poll(&entry, 1, 5000) != 1)
                break;
            char chunk[65536];
            ssize_t got = recv(m_client, chunk, std::min(sizeof chunk, n - out.size()), 0);
            if (got <= 0)
                break;
            out.append(chunk, (size_t)got);
        }
        return out;
    }

    bool write(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = send(m_client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += (size_t)n;
        }
        return true;
    }

    void closeClient() {
        if (m_client >= 0)
            close(m_client);
        m_client = -1;
    }

    // Closes with a reset instead of an orderly end of stream.
    void resetClient() {
        linger hard = {1, 0};
        setsockopt(m_client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        closeClient();
    }

    int client() const { return m_client; }

    // --- the wire format, written independently of the library -------------------------------

    static std::string le32(uint32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i)
            s[i] = (char)(v >> (8 * i));
        return s;
    }
    static uint32_t readLe32(const std::string& s, size_t at = 0) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | (unsigned char)s[at + i];
        return v;
    }
    // A server frame: 16-bit length with the flag byte above it.
    static std::string frame(uint32_t type, const std::string& body) {
        std::string payload = le32(type) + body;
        return le32((uint32_t)payload.size() + 4) + payload;
    }
    static std::string encryptedFrame(const std::string& key, uint32_t type,
                                      const std::string& body) {
        std::string cipher = cbc(true, key, pad(le32(type) + body));
        return le32(((uint32_t)cipher.size() + 4) | 0x10000u) + cipher;
    }
    static std::string pad(const std::string& plain) {
        size_t p = 16 - plain.size() % 16;
        return plain + std::string(p, (char)p);
    }
    // One CBC chain with a zero IV: the protocol's chunked cipher for payloads up to 4 KiB.
    static std::string cbc(bool encrypt, const std::string& key, const std::string& in) {
        unsigned char keyBytes[32] = {};
        std::memcpy(keyBytes, key.data(), std::min<size_t>(32, key.size()));
        unsigned char iv[16] = {};
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, keyBytes, iv, encrypt ? 1 : 0);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        std::string out(in.size(), '\0');
        int n = 0;
        EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(&out[0]), &n,
                         reinterpret_cast<const unsigned char*>(in.data()), (int)in.size());
        EVP_CIPHER_CTX_free(ctx);
        return out;
    }
    static std::string md5Raw(const std::string& data) {
        unsigned char digest[16];
        unsigned int n = 0;
        EVP_Digest(data.data(), data.size(), digest, &n, EVP_md5(), nullptr);
        return std::string(reinterpret_cast<char*>(digest), 16);
    }

private:
    int m_listener = -1;
    int m_client = -1;
    int m_port = 0;
};

#endif
