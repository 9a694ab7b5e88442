/*
 * Turns printf-style messages into prefixed lines on standard error, with both logging functions
 * handing their arguments to one shared writer.
 */
#include "log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace devserver {

namespace {

std::atomic<bool> g_verbose{false};
std::mutex g_logMutex;  // the HTTP side logs from its own threads

void write(const char* format, va_list args) {
    // Held across all four calls, so that lines from different threads cannot mix.
    std::lock_guard<std::mutex> lock(g_logMutex);
    std::fprintf(stderr, "devserver: ");
    std::vfprintf(stderr, format, args);
    std::fprintf(stderr, "\n");
    std::fflush(stderr);
}

}  // namespace

void setVerbose(bool verbose) {
    g_verbose = verbose;
}

void logVerbose(const char* format, ...) {
    if (!g_verbose)
        return;
    va_list args;
    va_start(args, format);
    write(format, args);
    va_end(args);
}

void logNote(const char* format, ...) {
    va_list args;
    va_start(args, format);
    write(format, args);
    va_end(args);
}

}  // namespace devserver
