// Socket: one IPv4 stream socket with vectored receive into and send from a Buffer. Sends never
// raise SIGPIPE: a write to a reset connection fails with an error instead.
#ifndef __TESSEL_SOCKET_H__
#define __TESSEL_SOCKET_H__

#include <cstdint>

#include "buffer.h"

namespace Tessel {

class Socket {
public:
    Socket();
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Creates the socket; false (and fd() -1) when the system refuses.
    bool open();
    // Resolves host (IPv4) and connects; 0 on success, -1 on failure (unknown host included).
    int connect(const char* host, int port);
    // One scatter read of up to max bytes into the buffer's write space; on a positive result
    // that many bytes are produced. Returns the recvmsg result (errno tells a failure).
    int receive(Buffer& buffer, uint32_t max);
    // One gather write of the first max data bytes; nothing is consumed. With dontWait the
    // call never blocks, whatever the socket's mode (EAGAIN when nothing fits).
    int send(const Buffer& buffer, uint32_t max, bool dontWait = false);
    // One write of `length` contiguous bytes.
    int send(const void* data, uint32_t length, bool dontWait);
    bool setNonBlocking();
    // Ends both directions without releasing the descriptor: calls blocked in it return.
    void shutdown();
    void close();

    int fd() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

}  // namespace Tessel

#endif
