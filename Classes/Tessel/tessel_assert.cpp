#include "tessel_assert.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace Tessel {

// Same shape as the C library's report: "prog: file:line: function: Assertion `expr' failed."
void assertionFailed(const char* expression, const char* file, unsigned line,
                     const char* operation) {
    std::fprintf(stderr, "%s: %s:%u: %s: Assertion `%s' failed.\n", program_invocation_short_name,
                 file, line, operation, expression);
    std::fflush(stderr);
    std::abort();
}

}  // namespace Tessel
