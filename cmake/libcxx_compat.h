/* Forced into every C++ source of the build for WebAssembly (the web preset).
 * Emscripten's libc++ has no std::bit_cast; the compiler's builtin is the
 * same operation. */
#ifndef GRIDCASTER_LIBCXX_COMPAT_H
#define GRIDCASTER_LIBCXX_COMPAT_H

#ifdef __cplusplus
#include <version>
#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From> constexpr To bit_cast(const From &from) noexcept {
    return __builtin_bit_cast(To, from);
}
} // namespace std
#endif
#endif

#endif
