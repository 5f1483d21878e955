// The program's ways of speaking: one line on standard output for an
// unfinished or unexpected situation (flushed at once; a failed write is
// ignored, the game carries on), a fatal error for a broken invariant or a
// failed allocation, which names the source file, the function and the line,
// and raylib's log, which goes to standard error so that standard output
// carries only the game's own lines.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace gc {

// One line of a program's --help: two spaces, `label`, and `help` in the
// column where the help text starts (18 characters in), or a space after a
// longer label.
std::string help_line(std::string_view label, std::string_view help);

// The name the program was started by, without its directory, which begins
// each of its messages on standard error.
const char *program_name();

// Opens /dev/null on each standard descriptor that is closed, so that no file
// the program opens later takes its number and receives its lines. Standard
// output gets `stdout_flags`: O_WRONLY to swallow what is written, O_RDONLY to
// make every write fail as it would on the closed descriptor.
void reserve_standard_descriptors(int stdout_flags);

// printf-style; appends the newline and flushes.
[[gnu::format(printf, 1, 2)]] void say_line(const char *format, ...);

// printf-style; one line on standard error, after the program's name.
[[gnu::format(printf, 1, 2)]] void say_error(const char *format, ...);

// A raylib trace-log callback (SetTraceLogCallback): one line on standard error.
void log_to_stderr(int level, const char *text, va_list args);

[[noreturn]] void fatal_error(const char *file, const char *function, int line, const char *what);

#define GC_FATAL(what) ::gc::fatal_error(__FILE__, __func__, __LINE__, (what))
#define GC_CHECK(condition)                                                                                            \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            GC_FATAL("broken invariant: " #condition);                                                                 \
        }                                                                                                              \
    } while (0)

// A zero-filled buffer of `count` values; running out of memory ends the program.
template <class T> std::vector<T> zeroed_buffer(std::size_t count, const char *file, const char *function, int line) {
    try {
        return std::vector<T>(count, T{});
    } catch (const std::bad_alloc &) {
        fatal_error(file, function, line, "out of memory");
    }
}
#define GC_ZEROED_BUFFER(T, count) ::gc::zeroed_buffer<T>((count), __FILE__, __func__, __LINE__)

} // namespace gc
