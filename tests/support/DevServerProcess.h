// Runs build/bin/brightmoor-devserver on 127.0.0.1 with ports the system picks (game and HTTP),
// for tests and benchmarks that talk to it; stops it when destroyed. port() and httpPort() are
// 0 when it did not start. `extraArgs` go on its command line (for example "--http-root", DIR).
// It serves one account, kDevServerTestAccount with kDevServerTestPassword: a hello names it
// and both sides derive the session keys from the password (tests/support/DevServerKeys.h).
#ifndef BRIGHTMOOR_TESTS_DEV_SERVER_PROCESS_H
#define BRIGHTMOOR_TESTS_DEV_SERVER_PROCESS_H

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

static const char* const kDevServerTestAccount = "tester";
static const char* const kDevServerTestPassword = "tester-password";

class DevServerProcess {
public:
    // binaryDir: the build root (its bin/ holds the dev server).
    explicit DevServerProcess(const std::string& binaryDir,
                              const std::vector<std::string>& extraArgs = {}) {
        std::string binary = binaryDir + "/bin/brightmoor-devserver";
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<const char*> argv = {binary.c_str(), "--port",   "0", "--http-port", "0",
                                         "--host",       "127.0.0.1"};
        std::string account = std::string(kDevServerTestAccount) + ":" + kDevServerTestPassword;
        argv.push_back("--account");
        argv.push_back(account.c_str());
        for (const std::string& arg : extraArgs)
            argv.push_back(arg.c_str());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, binary.c_str(), &actions, nullptr,
                        const_cast<char* const*>(argv.data()), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        FILE* lines = fdopen(out[0], "r");
        if (lines && std::fscanf(lines, "listening on %d\n", &m_port) != 1)
            m_port = 0;
        if (lines && m_port && std::fscanf(lines, "http on %d", &m_httpPort) != 1)
            m_httpPort = 0;
        if (lines)
            std::fclose(lines);
    }
    ~DevServerProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // SIGTERM, then waits at most `milliseconds` for the process to end (SIGKILL after that);
    // true when it ended by itself in time.
    bool stopWithin(int milliseconds) {
        if (m_pid <= 0)
            return true;
        kill(m_pid, SIGTERM);
        bool ended = false;
        for (int waited = 0; !ended && waited < milliseconds; waited += 5) {
            ended = waitpid(m_pid, nullptr, WNOHANG) == m_pid;
            if (!ended)
                usleep(5000);
        }
        if (!ended) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
        return ended;
    }
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    int port() const { return m_port; }
    int httpPort() const { return m_httpPort; }
    // "http://127.0.0.1:PORT" (no trailing "/").
    std::string httpBase() const { return "http://127.0.0.1:" + std::to_string(m_httpPort); }

private:
    pid_t m_pid = -1;
    int m_port = 0;
    int m_httpPort = 0;
};

#endif
