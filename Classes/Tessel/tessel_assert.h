// Precondition checks of the network library. A failed check is a programming error of the
// caller (never something a peer can cause): it prints the standard assertion report, naming the
// operation, the source file and the expression, and stops the process. The checks stay on in
// every build type, so a broken precondition never turns into a read outside a buffer.
#ifndef __TESSEL_ASSERT_H__
#define __TESSEL_ASSERT_H__

namespace Tessel {

[[noreturn]] void assertionFailed(const char* expression, const char* file, unsigned line,
                                  const char* operation);

}  // namespace Tessel

// TESSEL_ASSERT(condition, "operation", "expression text") — the file is the caller's
// TESSEL_SOURCE_FILE, for example "Classes/Tessel/buffer".
#define TESSEL_ASSERT(condition, operation, text) \
    ((condition) ? (void)0                        \
                 : ::Tessel::assertionFailed(text, TESSEL_SOURCE_FILE, __LINE__, operation))

#endif
