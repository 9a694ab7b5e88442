// The dev server's HTTP side (cpp-httplib): a folder of files (GET, HEAD, byte ranges, gzip),
// the push-registration endpoint, and switches under /_dev/ that make a path answer with an
// error, wait before answering, or cut its transfer half-way. README.md lists the routes.
#ifndef BM_DEVSERVER_HTTP_H
#define BM_DEVSERVER_HTTP_H

#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devserver {

// What the fault switches do to one path. A zero field does nothing.
struct Fault {
    int status = 0;    // answer with this status and a short text instead of the content
    int delayMs = 0;   // wait this long before answering
    bool cut = false;  // send the headers and half of the body, then close the connection
};

class HttpService {
public:
    explicit HttpService(std::string root);
    ~HttpService();

    // Further routes (the update service …) are added here before start(); the folder's catch-all
    // route comes last, so a route added here wins over a file of the same path.
    httplib::Server& server() { return m_server; }
    // Serves the files of `root` under the URL prefix `prefix` (plain path characters, with
    // the slashes: "/update/"), with the folder route's ranges, gzip and fault switches. Called
    // before bind(), so it wins over the catch-all folder.
    void serveFolder(const std::string& prefix, const std::string& root);

    // Binds; port 0 lets the system pick. False when the address cannot be bound.
    bool bind(const std::string& host, int port);
    int port() const { return m_port; }
    // Serves on threads of its own until stop().
    void start();
    void stop();

private:
    void addControlRoutes();
    void addPushRoute();
    void addFolderRoute(const std::string& prefix, const std::string& root);
    Fault faultFor(const std::string& path);
    bool sleepUnlessStopped(int milliseconds);

    std::string m_root;
    httplib::Server m_server;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_listenEnded{false};  // the listening thread has left listen
    int m_port = 0;

    std::mutex m_mutex;  // guards what follows: the handlers run on the server's threads
    std::map<std::string, Fault> m_faults;
    std::map<std::string, int> m_hits;
    std::vector<std::string> m_pushes;
};

}  // namespace devserver

#endif
