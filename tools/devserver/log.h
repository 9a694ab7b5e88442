// The dev server's diagnostics on standard error ("devserver: ..."). Verbose lines are shown
// only with --verbose; notes (what the push endpoint got, start-up problems) always.
#ifndef BM_DEVSERVER_LOG_H
#define BM_DEVSERVER_LOG_H

namespace devserver {

void setVerbose(bool verbose);
void logVerbose(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logNote(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace devserver

#endif
