// The anchor of the packet-path figures: a minimal client written in plain C style against the
// same dev server, speaking the same frames and cipher as GameConnection (4-byte length,
// sequence number and MD5 before the plain packet, AES-256-CBC restarted every 4,096 bytes).
// It keeps its cipher contexts and key schedules for the whole session, builds each frame in
// one contiguous array and writes and reads on one thread with a non-blocking socket.
#ifndef BENCH_TESSEL_PLAIN_CLIENT_H
#define BENCH_TESSEL_PLAIN_CLIENT_H

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdint.h>
#include <stdlib.h>

struct PlainClient {
    int fd;
    uint32_t sequence;
    EVP_CIPHER_CTX* seal;  // client key, encrypting
    EVP_CIPHER_CTX* open;  // server key, decrypting
    EVP_MD_CTX* digest;
    unsigned char* out;  // frames not yet written
    size_t outStart, outEnd, outCap;
    unsigned char* in;  // bytes not yet framed
    size_t inEnd, inCap;
    unsigned char* scratch;  // one frame's plain text
    size_t scratchCap;
};

static void pc_store32(unsigned char* p, uint32_t v) {
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
    p[2] = (unsigned char)(v >> 16);
    p[3] = (unsigned char)(v >> 24);
}

static uint32_t pc_load32(const unsigned char* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

static void pc_reserve(unsigned char** p, size_t* cap, size_t need) {
    if (need <= *cap)
        return;
    size_t c = *cap ? *cap : 4096;
    while (c < need)
        c *= 2;
    *p = (unsigned char*)realloc(*p, c);
    *cap = c;
}

// Chunked CBC with the kept context: only the IV is set for each 4,096-byte chunk.
static int pc_cbc(EVP_CIPHER_CTX* ctx, int encrypt, const unsigned char* in, unsigned char* out,
                  size_t n) {
    for (size_t offset = 0, counter = 0; offset < n; offset += 4096, ++counter) {
        unsigned char iv[16] = {0};
        for (int i = 0; i < 8; ++i)
            iv[8 + i] = (unsigned char)((uint64_t)counter >> (8 * i));
        size_t chunk = n - offset < 4096 ? n - offset : 4096;
        int written = 0;
        if (!EVP_CipherInit_ex2(ctx, NULL, NULL, iv, encrypt, NULL) ||
            !EVP_CipherUpdate(ctx, out + offset, &written, in + offset, (int)chunk))
            return 0;
    }
    return 1;
}

// Blocking plain frame exchange of the handshake.
static int pc_read_exact(int fd, unsigned char* p, size_t n) {
    while (n > 0) {
        ssize_t r = recv(fd, p, n, 0);
        if (r <= 0)
            return 0;
        p += r;
        n -= (size_t)r;
    }
    return 1;
}

// One session key: the first 32 hex digits of HMAC-SHA1(password, label + nonce).
static void pc_session_key(const char* password, const char* label, const unsigned char* nonce,
                           unsigned char key[32]) {
    unsigned char message[64 + 32], digest[EVP_MAX_MD_SIZE];
    size_t n = strlen(label);
    memcpy(message, label, n);
    memcpy(message + n, nonce, 32);
    unsigned int length = 0;
    HMAC(EVP_sha1(), password, (int)strlen(password), message, n + 32, digest, &length);
    static const char hex[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        key[2 * i] = (unsigned char)hex[digest[i] >> 4];
        key[2 * i + 1] = (unsigned char)hex[digest[i] & 15];
    }
}

// Connects, says hello for the account (type 1 -> the type-2 challenge), derives both session
// keys from the password and the challenge's nonce and sets up both cipher contexts once.
static int pc_connect(struct PlainClient* c, int port, const char* account, const char* password) {
    memset(c, 0, sizeof *c);
    c->fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (c->fd < 0 || connect(c->fd, (struct sockaddr*)&a, sizeof a) != 0)
        return 0;
    unsigned char hello[8 + 64];
    size_t name = strlen(account) < 64 ? strlen(account) : 64;
    pc_store32(hello, (uint32_t)(8 + name));
    pc_store32(hello + 4, 1);
    memcpy(hello + 8, account, name);
    if (send(c->fd, hello, 8 + name, MSG_NOSIGNAL) != (ssize_t)(8 + name))
        return 0;
    unsigned char header[4];
    if (!pc_read_exact(c->fd, header, 4))
        return 0;
    uint32_t length = pc_load32(header) & 0xffff;
    unsigned char challenge[4 + 4 + 32];
    if (length != 4 + sizeof challenge || !pc_read_exact(c->fd, challenge, length - 4) ||
        pc_load32(challenge) != 2)
        return 0;
    unsigned char keys[64];
    pc_session_key(password, "brightmoor client to server ", challenge + 8, keys);
    pc_session_key(password, "brightmoor server to client ", challenge + 8, keys + 32);
    unsigned char iv[16] = {0};
    c->seal = EVP_CIPHER_CTX_new();
    c->open = EVP_CIPHER_CTX_new();
    c->digest = EVP_MD_CTX_new();
    EVP_CipherInit_ex2(c->seal, EVP_aes_256_cbc(), keys, iv, 1, NULL);
    EVP_CipherInit_ex2(c->open, EVP_aes_256_cbc(), keys + 32, iv, 0, NULL);
    EVP_CIPHER_CTX_set_padding(c->seal, 0);
    EVP_CIPHER_CTX_set_padding(c->open, 0);
    fcntl(c->fd, F_SETFL, O_NONBLOCK);
    return 1;
}

static void pc_close(struct PlainClient* c) {
    if (c->fd >= 0)
        close(c->fd);
    EVP_CIPHER_CTX_free(c->seal);
    EVP_CIPHER_CTX_free(c->open);
    EVP_MD_CTX_free(c->digest);
    free(c->out);
    free(c->in);
    free(c->scratch);
}

// Appends one enciphered frame of message `type` with `body` to the output.
static void pc_queue(struct PlainClient* c, uint32_t type, const unsigned char* body, size_t n) {
    size_t plain = 20 + 4 + n;
    size_t padded = plain + 16 - plain % 16;
    pc_reserve(&c->scratch, &c->scratchCap, padded);
    unsigned char* s = c->scratch;
    pc_store32(s, ++c->sequence);
    pc_store32(s + 20, type);
    memcpy(s + 24, body, n);
    unsigned int len = 0;
    EVP_DigestInit_ex2(c->digest, EVP_md5(), NULL);
    EVP_DigestUpdate(c->digest, s + 20, 4 + n);
    EVP_DigestFinal_ex(c->digest, s + 4, &len);
    memset(s + plain, (int)(padded - plain), padded - plain);
    if (c->outStart == c->outEnd)
        c->outStart = c->outEnd = 0;
    pc_reserve(&c->out, &c->outCap, c->outEnd + 4 + padded);
    unsigned char* f = c->out + c->outEnd;
    pc_store32(f, (uint32_t)(4 + padded));
    pc_cbc(c->seal, 1, s, f + 4, padded);
    c->outEnd += 4 + padded;
}

// Writes what the socket takes; 0 on a failure.
static int pc_flush(struct PlainClient* c) {
    while (c->outStart < c->outEnd) {
        ssize_t w = send(c->fd, c->out + c->outStart, c->outEnd - c->outStart, MSG_NOSIGNAL);
        if (w < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        c->outStart += (size_t)w;
    }
    return 1;
}

// Reads what has arrived and counts the whole frames of `type`; -1 on a failure.
static int pc_receive(struct PlainClient* c, uint32_t type) {
    for (;;) {
        pc_reserve(&c->in, &c->inCap, c->inEnd + 65536);
        ssize_t r = recv(c->fd, c->in + c->inEnd, c->inCap - c->inEnd, 0);
        if (r == 0)
            return -1;
        if (r < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            return -1;
        }
        c->inEnd += (size_t)r;
    }
    int count = 0;
    size_t at = 0;
    while (c->inEnd - at >= 4) {
        uint32_t header = pc_load32(c->in + at);
        size_t length = header & 0xffff;
        if (length < 8)
            return -1;
        if (c->inEnd - at < length)
            break;
        size_t n = length - 4;
        pc_reserve(&c->scratch, &c->scratchCap, n);
        if ((header >> 16) & 0xff) {
            if (n % 16 || !pc_cbc(c->open, 0, c->in + at + 4, c->scratch, n))
                return -1;
            unsigned char p = c->scratch[n - 1];
            if (p >= 1 && p <= 16)
                n -= p;
        } else {
            memcpy(c->scratch, c->in + at + 4, n);
        }
        if (n >= 4 && pc_load32(c->scratch) == type)
            ++count;
        at += length;
    }
    memmove(c->in, c->in + at, c->inEnd - at);
    c->inEnd -= at;
    return count;
}

// Waits for the socket: readable, or writable too while output is pending.
static int pc_wait(struct PlainClient* c) {
    struct pollfd p;
    p.fd = c->fd;
    p.events = (short)(POLLIN | (c->outStart < c->outEnd ? POLLOUT : 0));
    p.revents = 0;
    return poll(&p, 1, 5000) > 0;
}

#endif
