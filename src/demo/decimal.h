// Reading a decimal number as std::from_chars reads it in general format, on
// every C++ library the game is built with. Emscripten's libc++ has no
// floating-point from_chars, so there a reader built on strtod stands in for
// it, with the same answers: the same numbers read, the same texts refused.
#pragma once

#include <charconv>

namespace gc {

// std::from_chars(first, last, value, std::chars_format::general) where the
// library has it, else strtod_from_chars.
std::from_chars_result from_chars_general(const char *first, const char *last, double &value);

// The stand-in, for the texts the demo parser accepts whole: an optional '-',
// digits with at most one point among them (at least one digit), and an
// optional exponent ('e' or 'E', an optional sign, digits). Such a text is
// read by strtod, which rounds correctly as from_chars does; a text that
// reads as zero though it has a non-zero digit, or as an infinity, is out of
// range. Any other text, including infinities, NaNs and a text with more
// after the number, answers invalid_argument with `first` (from_chars would
// read a part of it or a non-finite number, which the parser refuses too).
std::from_chars_result strtod_from_chars(const char *first, const char *last, double &value);

} // namespace gc
