#include "core/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace gc {

void say_line(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void log_to_stderr(int, const char *text, va_list args) {
    std::vfprintf(stderr, text, args);
    std::fputc('\n', stderr);
}

void fatal_error(const char *file, const char *function, int line, const char *what) {
    std::fflush(stdout);
    std::fprintf(stderr, "gridcaster: fatal: %s (%s, %s, line %d)\n", what, file, function, line);
    std::abort();
}

} // namespace gc
