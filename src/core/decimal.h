// Decimal numbers read as std::from_chars reads them in general format, and
// floats written as std::to_chars writes them in their shortest form, on
// every C++ library the game is built with. Emscripten's libc++ has neither
// for floating point, so there stand-ins built on the C library's strtod,
// strtof and snprintf give the same answers: the same numbers read, the same
// texts refused, the same text written.
#pragma once

#include <charconv>

namespace gc {

// std::from_chars(first, last, value, std::chars_format::general) where the
// library has it, else strtod_from_chars.
std::from_chars_result from_chars_general(const char *first, const char *last, double &value);
std::from_chars_result from_chars_general(const char *first, const char *last, float &value);

// std::to_chars(first, last, value), the shortest text that reads back as
// the same float, where the library has it, else printf_to_chars.
std::to_chars_result to_chars_shortest(char *first, char *last, float value);

// The reading stand-in, for the texts the demo parser accepts whole: an
// optional '-', digits with at most one point among them (at least one
// digit), and an optional exponent ('e' or 'E', an optional sign, digits).
// Such a text is read by strtod or strtof, which round correctly as
// from_chars does; a text that reads as zero though it has a non-zero digit,
// or as an infinity, is out of range. Any other text, including infinities,
// NaNs and a text with more after the number, answers invalid_argument with
// `first` (from_chars would read a part of it or a non-finite number, which
// the parser refuses too).
std::from_chars_result strtod_from_chars(const char *first, const char *last, double &value);
std::from_chars_result strtod_from_chars(const char *first, const char *last, float &value);

// The writing stand-in, for finite floats: the fewest significant digits that
// read back as the same float (printf rounds them correctly, so they are the
// nearest such digits, as to_chars's), written in fixed or scientific
// notation, whichever is shorter, fixed on a tie, as to_chars writes them.
std::to_chars_result printf_to_chars(char *first, char *last, float value);

} // namespace gc
