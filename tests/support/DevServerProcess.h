// Runs build/bin/brightmoor-devserver on 127.0.0.1 with a port the system picks, for tests and
// benchmarks that talk to it; stops it when destroyed. port() is 0 when it did not start.
#ifndef BRIGHTMOOR_TESTS_DEV_SERVER_PROCESS_H
#define BRIGHTMOOR_TESTS_DEV_SERVER_PROCESS_H

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

extern char** environ;

class DevServerProcess {
public:
    // binaryDir: the build root (its bin/ holds the dev server).
    explicit DevServerProcess(const std::string& binaryDir) {
        std::string binary = binaryDir + "/bin/brightmoor-devserver";
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const char* argv[] = {binary.c_str(), "--port", "0", "--host", "127.0.0.1", nullptr};
        if (posix_spawn(&m_pid, binary.c_str(), &actions, nullptr, const_cast<char* const*>(argv),
                        environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        FILE* lines = fdopen(out[0], "r");
        if (lines && std::fscanf(lines, "listening on %d", &m_port) != 1)
            m_port = 0;
        if (lines)
            std::fclose(lines);
    }
    ~DevServerProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    int port() const { return m_port; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

#endif
