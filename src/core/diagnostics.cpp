/*
 * Writes the program's messages to the standard streams and keeps those streams' descriptor
 * numbers occupied. reserve_standard_descriptors has to run before other files are opened, since a
 * new file takes the lowest free number. The printing functions format straight into the stream
 * and add the newline themselves.
 */
#include "core/diagnostics.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace gc {

const char *program_name() { return program_invocation_short_name; }

void reserve_standard_descriptors(int stdout_flags) {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        // F_GETFD changes nothing and fails on a closed descriptor, so open ones keep their
        // target.
        if (fcntl(fd, F_GETFD) == -1) {
            // The lowest free number is fd itself, as the lower ones are open.
            const int opened = open("/dev/null", fd == STDOUT_FILENO  ? stdout_flags
                                                 : fd == STDIN_FILENO ? O_RDONLY
                                                                      : O_WRONLY);
            if (opened != fd && opened != -1) {
                close(opened);
            }
        }
    }
}

void say_line(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void say_error(const char *format, ...) {
    std::fprintf(stderr, "%s: ", program_name());
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

void log_to_stderr(int, const char *text, va_list args) {
    std::vfprintf(stderr, text, args);
    std::fputc('\n', stderr);
}

void fatal_error(const char *file, const char *function, int line, const char *what) {
    // abort need not flush streams, so pending output is pushed out first.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: fatal: %s (%s, %s, line %d)\n", program_name(), what, file, function, line);
    std::abort();
}

namespace {

// Where the help's second column starts, after the two spaces before the first.
constexpr std::size_t HELP_COLUMN = 18;

} // namespace

std::string help_line(std::string_view label, std::string_view help) {
    std::string line(label);
    // The extra one guarantees a space: a 20-character label is padded to 21, a short one to 18.
    line.resize(std::max(line.size() + 1, HELP_COLUMN), ' ');
    return "  " + line + std::string(help) + "\n";
}

} // namespace gc
