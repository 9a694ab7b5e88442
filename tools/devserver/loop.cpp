/*
 * Serves the game clients on one thread with non-blocking sockets. After listenOn() has opened the
 * listener, a turn of run() polls, accepts, reads into the clients' input buffers, passes them to
 * handleInput, sends what is queued in their output buffers and finally removes the clients marked
 * as closing. Reading and writing only set that mark; the socket is closed and the entry erased in
 * the last pass.
 */
#include "loop.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "log.h"

namespace devserver {

bool GameLoop::listenOn(const std::string& host, int port) {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0)
        return false;
    int on = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons((uint16_t)port);
    // A numeric address is taken as it is; a name such as "localhost" is looked up and its first
    // IPv4 result used.
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        addrinfo hints;
        std::memset(&hints, 0, sizeof hints);
        hints.ai_family = AF_INET;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
            return false;
        address.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return false;
    if (listen(m_listener, 64) != 0)
        return false;
    // acceptClients() loops until accept fails, so a blocking listener would hang the whole loop
    // there. getsockname then reads back the real port, which matters when port was 0.
    fcntl(m_listener, F_SETFL, O_NONBLOCK);
    socklen_t length = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    return true;
}

void GameLoop::run(const volatile std::sig_atomic_t& stop) {
    while (!stop) {
        std::vector<pollfd> fds;
        fds.push_back(pollfd{m_listener, POLLIN, 0});
        for (auto& entry : m_clients) {
            // POLLOUT is asked for only while output is waiting; an idle socket is nearly always
            // writable, and poll would return at once in every turn.
            short events = POLLIN;
            if (!entry.second.output.empty())
                events |= POLLOUT;
            fds.push_back(pollfd{entry.first, events, 0});
        }
        int ready = poll(fds.data(), fds.size(), 500);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            std::perror("poll");
            return;
        }
        if (fds[0].revents & POLLIN)
            acceptClients();
        for (size_t i = 1; i < fds.size(); ++i) {
            auto it = m_clients.find(fds[i].fd);
            if (it == m_clients.end())
                continue;
            Client& client = it->second;
            // Hang-ups and errors go through recv as well, which reports them and marks the
            // client. Input that arrived before the end is still handled.
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                readFrom(client);
                handleInput(client, m_clients);
            }
        }
        // Replies (and relays to other clients) go out in the turn that made them.
        for (auto& entry : m_clients) {
            if (!entry.second.closing && !entry.second.output.empty())
                writeTo(entry.second);
            if (entry.second.endAfterReply && entry.second.output.empty())
                entry.second.closing = true;
        }
        // Erasing waits for this separate pass so that the references and iterators used above
        // stay valid during the turn.
        for (auto it = m_clients.begin(); it != m_clients.end();) {
            if (it->second.closing) {
                logVerbose("client %d left", it->second.id);
                close(it->first);
                it = m_clients.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void GameLoop::acceptClients() {
    for (;;) {
        int fd = accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            return;
        fcntl(fd, F_SETFL, O_NONBLOCK);
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        Client& client = m_clients[fd];
        client.fd = fd;
        // Ids count up from 1 and are not reused, unlike descriptors, so log lines stay distinct.
        client.id = ++m_nextId;
        logVerbose("client %d connected", client.id);
    }
}

void GameLoop::readFrom(Client& client) {
    char chunk[65536];
    for (;;) {
        ssize_t n = recv(client.fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            client.input.append(chunk, (size_t)n);
            // Bounds what one client can buffer in a turn, to within one chunk. The rest stays in
            // the socket, and poll reports it again next turn.
            if (client.input.size() > kMaxClientFrame + 4)
                break;
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            client.closing = true;
            return;
        }
        if (errno != EINTR)
            break;
    }
}

void GameLoop::writeTo(Client& client) {
    size_t done = 0;
    // A send may take only part: if 60 of 100 bytes go out before EAGAIN, the last 40 stay in
    // output and wait for POLLOUT. MSG_NOSIGNAL turns a closed peer into an error return.
    while (done < client.output.size()) {
        ssize_t n = ::send(client.fd, client.output.data() + done, client.output.size() - done,
                           MSG_NOSIGNAL);
        if (n > 0) {
            done += (size_t)n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        client.closing = true;
        break;
    }
    client.output.erase(0, done);
}

}  // namespace devserver
