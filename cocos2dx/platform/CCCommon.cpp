/*
 * Formats log lines into a fixed buffer and passes them to standard output and an optional sink,
 * one thread at a time.
 */
#include "CCCommon.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

NS_CC_BEGIN

namespace {
std::mutex g_logMutex;
std::function<void(const std::string&)> g_logSink;
// Constant-initialised, so it may be set from static constructors of other files.
std::atomic<bool> g_logQuiet{false};
}  // namespace

void CCLogSetQuiet(bool quiet) {
    g_logQuiet.store(quiet, std::memory_order_relaxed);
}

void CCLogSetSink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logSink = std::move(sink);
}

void CCLog(const char* pszFormat, ...) {
    if (g_logQuiet.load(std::memory_order_relaxed))
        return;
    char buf[kMaxLogLen + 1];
    va_list ap;
    va_start(ap, pszFormat);
    // Cuts longer texts to 16383 bytes and still ends them with a null.
    vsnprintf(buf, sizeof(buf), pszFormat, ap);
    va_end(ap);

    // Held while the sink runs, so a sink must not call CCLog or CCLogSetSink: the mutex is not
    // recursive.
    std::lock_guard<std::mutex> lock(g_logMutex);
    fprintf(stdout, "Cocos2d: %s\n", buf);
    fflush(stdout);
    if (g_logSink)
        g_logSink(buf);
}

void CCMessageBox(const char* pszMsg, const char* pszTitle) {
    CCLog("%s: %s", pszTitle ? pszTitle : "", pszMsg ? pszMsg : "");
}

NS_CC_END
