/*
 * Reads a decimal number from a character range, through the library's floating-point from_chars
 * where it exists and otherwise through strtod behind a hand-written check of the text's form.
 */
#include "demo/decimal.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace gc {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::from_chars_result strtod_from_chars(const char *first, const char *last, double &value) {
    const std::from_chars_result invalid{first, std::errc::invalid_argument};
    const char *p = first;
    if (p != last && *p == '-') {
        ++p;
    }
    bool any_digit = false;
    bool non_zero_digit = false;
    bool point = false;
    for (; p != last && (is_digit(*p) || (*p == '.' && !point)); ++p) {
        point = point || *p == '.';
        any_digit = any_digit || is_digit(*p);
        non_zero_digit = non_zero_digit || (is_digit(*p) && *p != '0');
    }
    if (!any_digit) {
        return invalid;
    }
    if (p != last && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != last && (*p == '+' || *p == '-')) {
            ++p;
        }
        const char *exponent = p;
        while (p != last && is_digit(*p)) {
            ++p;
        }
        if (p == exponent) {
            return invalid;
        }
    }
    if (p != last) {
        return invalid;
    }
    // strtod needs a terminated string, which the range need not be. The checks above have already
    // refused what strtod would also accept, such as leading spaces, "0x10" or "inf".
    const std::string text(first, last);
    const double read = std::strtod(text.c_str(), nullptr);
    // "1e-400" reads as 0 although it has the digit 1, so it is out of range, while "0e5" is a
    // true zero. A refused text leaves `value` as it was.
    if (std::isinf(read) || (read == 0.0 && non_zero_digit)) {
        return {last, std::errc::result_out_of_range};
    }
    value = read;
    return {last, std::errc{}};
}

std::from_chars_result from_chars_general(const char *first, const char *last, double &value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value, std::chars_format::general);
#else
    return strtod_from_chars(first, last, value);
#endif
}

} // namespace gc
