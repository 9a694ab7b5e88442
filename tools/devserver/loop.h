// The game side's socket loop: one thread, one poll over the listener and every client.
#ifndef BM_DEVSERVER_LOOP_H
#define BM_DEVSERVER_LOOP_H

#include <csignal>
#include <map>
#include <string>

#include "protocol.h"

namespace devserver {

class GameLoop {
public:
    // Binds and listens; port 0 lets the system pick. False with errno set on failure.
    bool listenOn(const std::string& host, int port);
    int port() const { return m_port; }
    // Serves until `stop` becomes non-zero (checked at least every half second).
    void run(const volatile std::sig_atomic_t& stop);

private:
    void acceptClients();
    void readFrom(Client& client);
    void writeTo(Client& client);

    int m_listener = -1;
    int m_port = 0;
    int m_nextId = 0;
    std::map<int, Client> m_clients;
};

}  // namespace devserver

#endif
