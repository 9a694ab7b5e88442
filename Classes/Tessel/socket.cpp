/*
 * Wraps one descriptor, with -1 in m_fd meaning there is none, and each call checks for that
 * before using it. open() must come first, then connect(), then transfers. receive() and the
 * buffer form of send() hand the Buffer's own memory to the system as an iovec list, so no bytes
 * are copied in between. Transfers interrupted by a signal are started again rather than reported
 * as failures.
 */
#include "socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace Tessel {

namespace {
#ifdef MSG_NOSIGNAL
const int kSendFlags = MSG_NOSIGNAL;
#else
// Where MSG_NOSIGNAL does not exist, open() sets SO_NOSIGPIPE on the socket if the platform has
// it.
const int kSendFlags = 0;
#endif
#ifndef IOV_MAX
#define IOV_MAX 1024
#endif
}  // namespace

Socket::Socket() : m_fd(-1) {}

Socket::~Socket() {
    close();
}

bool Socket::open() {
    // Drops an earlier descriptor, so reopening does not leak it.
    close();
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0)
        return false;
    if (m_fd == 0) {
        // A process started with its standard input closed hands out descriptor 0, which the
        // I/O manager refuses ("fd > 0"): move the socket to a higher number.
        int moved = fcntl(m_fd, F_DUPFD_CLOEXEC, 1);
        ::close(m_fd);
        m_fd = moved;
        if (m_fd < 0)
            return false;
    }
    // Keeps the descriptor from being inherited by a program started with exec.
    fcntl(m_fd, F_SETFD, FD_CLOEXEC);
#ifdef SO_NOSIGPIPE
    int on = 1;
    setsockopt(m_fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
    return true;
}

int Socket::connect(const char* host, int port) {
    if (m_fd < 0 || !host || !*host)
        return -1;
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return -1;
    sockaddr_in address;
    std::memcpy(&address, found->ai_addr, sizeof address);
    freeaddrinfo(found);
    // getaddrinfo was given no service name, so the port is filled in here, in network byte order.
    address.sin_port = htons((uint16_t)port);
    int result;
    do {
        result = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } while (result < 0 && errno == EINTR);
    return result == 0 ? 0 : -1;
}

int Socket::receive(Buffer& buffer, uint32_t max) {
    if (m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    std::vector<iovec> space = buffer.writeBuffers(max);
    msghdr message;
    std::memset(&message, 0, sizeof message);
    message.msg_iov = space.data();
    // The system rejects a longer list outright. Capping it gives a shorter transfer, and the rest
    // is left for a later call.
    message.msg_iovlen = space.size() > IOV_MAX ? IOV_MAX : space.size();
    ssize_t result;
    do {
        result = recvmsg(m_fd, &message, 0);
    } while (result < 0 && errno == EINTR);
    // Zero (the peer has closed) and -1 leave the buffer's contents as they were.
    if (result > 0)
        buffer.produce((uint32_t)result);
    return (int)result;
}

int Socket::send(const Buffer& buffer, uint32_t max, bool dontWait) {
    if (m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    std::vector<iovec> data = buffer.readBuffers(max);
    msghdr message;
    std::memset(&message, 0, sizeof message);
    message.msg_iov = data.data();
    message.msg_iovlen = data.size() > IOV_MAX ? IOV_MAX : data.size();
    ssize_t result;
    do {
        result = sendmsg(m_fd, &message, kSendFlags | (dontWait ? MSG_DONTWAIT : 0));
    } while (result < 0 && errno == EINTR);
    // May be less than max, so the caller consumes just this many bytes.
    return (int)result;
}

int Socket::send(const void* data, uint32_t length, bool dontWait) {
    if (m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    ssize_t result;
    do {
        result = ::send(m_fd, data, length, kSendFlags | (dontWait ? MSG_DONTWAIT : 0));
    } while (result < 0 && errno == EINTR);
    return (int)result;
}

bool Socket::setNonBlocking() {
    return m_fd >= 0 && fcntl(m_fd, F_SETFL, O_NONBLOCK) == 0;
}

void Socket::shutdown() {
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

void Socket::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        // Makes a second close() do nothing, so it cannot hit a descriptor number that has since
        // been reused.
        m_fd = -1;
    }
}

}  // namespace Tessel
