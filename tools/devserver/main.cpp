// brightmoor-devserver: a local game server and HTTP service for development and tests. The
// game side speaks the client's wire format on plain sockets and OpenSSL, sharing no code with
// the client library, so the client is tested against a separate implementation; the HTTP side
// serves files, the push endpoint and fault switches. README.md has both protocols.
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "http.h"
#include "updates.h"
#include "log.h"
#include "loop.h"
#include "protocol.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

// Only sets the flag, since little else is allowed inside a signal handler; GameLoop::run sees it
// at its next check.
void onSignal(int) {
    g_stop = 1;
}

void usage() {
    std::fprintf(
        stderr,
        "usage: brightmoor-devserver [--host ADDRESS] [--port N] [--clock-offset MS]\n"
        "                            [--http-port N] [--http-root DIR] [--no-http]\n"
        "                            [--account NAME:PASSWORD]... [--verbose]\n"
        "                            [--updates DIR | --demo-updates]\n"
        "       brightmoor-devserver --build-updates SOURCE OUTPUT BASE-URL [BUNDLE-VERSION]\n"
        "  A port of 0 picks a free one; the first lines on standard output are\n"
        "  \"listening on PORT\" (game) and \"http on PORT\".\n"
        "  Without --account the demo account of the build settings is served.\n"
        "  --updates serves the update service built from DIR's version folders at\n"
        "  /update/ (--demo-updates: the demo game's update, as the build lays it out).\n");
}

// Trailing text and values outside 0 to 65535 are refused, so "80a" and "70000" both fail and
// leave *port unchanged. Zero is accepted and means a free port.
bool parsePort(const char* text, int* port) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!end || *end || value < 0 || value > 65535)
        return false;
    *port = (int)value;
    return true;
}

// The update service of a running server: the archives and the version file are built at start
// into a folder of their own (removed at exit), with the URLs of the port actually bound, so a
// server on a free port serves an update that points back at itself.
class ServedUpdates {
public:
    // The folder name is empty unless prepare() succeeded, so only a folder made here is removed.
    // The error code keeps a failed removal from throwing out of the destructor.
    ~ServedUpdates() {
        std::error_code ec;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ec);
    }
    // Makes the folder; false when it cannot be made.
    bool prepare() {
        const char* tmp = std::getenv("TMPDIR");
        // A relative TMPDIR is ignored in favour of /tmp. mkdtemp replaces the X characters in
        // place, so the pattern has to be a writable string, and afterwards it holds the real
        // folder name.
        std::string pattern =
            std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/bm_devserver_updates_XXXXXX";
        if (!mkdtemp(&pattern[0]))
            return false;
        m_folder = pattern;
        return true;
    }
    const std::string& folder() const { return m_folder; }

private:
    std::string m_folder;
};

}  // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    int port = 7000;
    int httpPort = 8765;
    std::string httpRoot = BM_DEVSERVER_FILES;
    bool http = true;
    bool accountsGiven = false;
    std::string updatesSource;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that lacks its value matches none of the branches and ends in the usage text
        // with exit code 2. Failures while running give 1.
        bool hasValue = i + 1 < argc;
        if (arg == "--host" && hasValue) {
            host = argv[++i];
        } else if (arg == "--port" && hasValue) {
            if (!parsePort(argv[++i], &port)) {
                usage();
                return 2;
            }
        } else if (arg == "--http-port" && hasValue) {
            if (!parsePort(argv[++i], &httpPort)) {
                usage();
                return 2;
            }
        } else if (arg == "--http-root" && hasValue) {
            httpRoot = argv[++i];
        } else if (arg == "--no-http") {
            http = false;
        } else if (arg == "--clock-offset" && hasValue) {
            devserver::setClockOffset(std::strtoll(argv[++i], nullptr, 10));
        } else if (arg == "--account" && hasValue) {
            std::string entry = argv[++i];
            size_t colon = entry.find(':');
            // The first colon splits the entry, so "ann:a:b" is the name "ann" with the password
            // "a:b". An empty name or password is refused.
            if (colon == std::string::npos || colon == 0 || colon + 1 == entry.size()) {
                usage();
                return 2;
            }
            devserver::addAccount(entry.substr(0, colon), entry.substr(colon + 1));
            accountsGiven = true;
        } else if (arg == "--build-updates" && i + 3 < argc) {
            devserver::UpdateBuild build{argv[i + 1], argv[i + 2], argv[i + 3],
                                         i + 4 < argc ? argv[i + 4] : "0"};
            std::string error;
            if (!devserver::buildUpdates(build, &error)) {
                std::fprintf(stderr, "brightmoor-devserver: %s\n", error.c_str());
                return 1;
            }
            std::printf("updates built in %s\n", build.output.c_str());
            return 0;
        } else if (arg == "--updates" && hasValue) {
            updatesSource = argv[++i];
        } else if (arg == "--demo-updates") {
            updatesSource = BM_DEVSERVER_DEMO_UPDATES;
        } else if (arg == "--verbose") {
            devserver::setVerbose(true);
        } else {
            usage();
            return 2;
        }
    }
    if (!updatesSource.empty() && !http) {
        std::fprintf(stderr, "brightmoor-devserver: the update service needs the HTTP side\n");
        return 2;
    }
    if (!accountsGiven)
        devserver::addAccount(BM_DEV_ACCOUNT, BM_DEV_PASSWORD);
    // Writing to a connection the peer has closed then fails with an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);
    struct sigaction stop;
    std::memset(&stop, 0, sizeof stop);
    stop.sa_handler = onSignal;
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);

    devserver::GameLoop game;
    if (!game.listenOn(host, port)) {
        std::fprintf(stderr, "brightmoor-devserver: cannot listen on %s:%d (%s)\n", host.c_str(),
                     port, std::strerror(errno));
        return 1;
    }
    std::unique_ptr<devserver::HttpService> service;
    // Declared after service and so destroyed before it. On the normal way out service->stop() has
    // already run, so no handler is reading the folder while it is removed.
    ServedUpdates updates;
    if (http) {
        service.reset(new devserver::HttpService(httpRoot));
        if (!updatesSource.empty()) {
            if (!updates.prepare()) {
                std::fprintf(stderr, "brightmoor-devserver: no folder for the updates (%s)\n",
                             std::strerror(errno));
                return 1;
            }
            // The route needs only the folder's name, so it can be added while the folder is still
            // empty. It has to come before bind(), which adds the catch-all route.
            service->serveFolder("/update/", updates.folder());
        }
        if (!service->bind(host, httpPort)) {
            std::fprintf(stderr, "brightmoor-devserver: cannot listen for HTTP on %s:%d\n",
                         host.c_str(), httpPort);
            return 1;
        }
        if (!updatesSource.empty()) {
            devserver::UpdateBuild build{
                updatesSource, updates.folder(),
                "http://" + host + ":" + std::to_string(service->port()) + "/update", "0"};
            std::string error;
            if (!devserver::buildUpdates(build, &error)) {
                std::fprintf(stderr, "brightmoor-devserver: %s\n", error.c_str());
                return 1;
            }
        }
        // The HTTP threads leave the stop signals to the main thread, whose poll they wake.
        sigset_t blocked, previous;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGINT);
        sigaddset(&blocked, SIGTERM);
        // A new thread inherits the signal mask of the one that creates it, so the signals are
        // blocked just around start() and the old mask is restored afterwards. A signal that
        // arrives in between stays pending and is delivered at the restore.
        pthread_sigmask(SIG_BLOCK, &blocked, &previous);
        service->start();
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    std::printf("listening on %d\n", game.port());
    if (service)
        std::printf("http on %d\n", service->port());
    // Standard output is fully buffered when it is a pipe, so without the flush a program waiting
    // for these lines would not see them while the server runs.
    std::fflush(stdout);
    // Blocks until a stop signal. If one came during start-up, the flag is already set and run()
    // returns without serving.
    game.run(g_stop);
    if (service)
        service->stop();
    return 0;
}
