#include "core/decimal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace gc {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The unnamed second parameter only selects the overload. Floats go to strtof directly, since
// reading a double and narrowing it could round twice.
double read_text(const std::string &text, double) { return std::strtod(text.c_str(), nullptr); }
float read_text(const std::string &text, float) { return std::strtof(text.c_str(), nullptr); }

template <class T> std::from_chars_result read_decimal(const char *first, const char *last, T &value) {
    // Each refusal returns before `value` is assigned, so the caller's number stays as it was.
    const std::from_chars_result invalid{first, std::errc::invalid_argument};
    const char *p = first;
    if (p != last && *p == '-') {
        ++p;
    }
    bool any_digit = false;
    bool non_zero_digit = false;
    bool point = false;
    // A second point stops the loop and is then refused as leftover text, as in "1.2.3". "-.5" and
    // "5." pass, while "." has no digit and fails below.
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
        // An exponent mark needs digits after it, so "1e" and "1e+" are refused whole.
        if (p == exponent) {
            return invalid;
        }
    }
    if (p != last) {
        return invalid;
    }
    // The copy supplies the terminating null that strtod and strtof need and that the range may
    // lack.
    const T read = read_text(std::string(first, last), T{});
    // As a double, "1e400" reads as infinity and "1e-400" as zero despite its 1, so both are out
    // of range. "0e5" is a true zero, because exponent digits do not count towards non_zero_digit.
    if (std::isinf(read) || (read == 0 && non_zero_digit)) {
        return {last, std::errc::result_out_of_range};
    }
    value = read;
    return {last, std::errc{}};
}

bool same_float(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Fixed notation of the significant `digits` times ten to `exponent`, the
// power of the first digit, for `magnitude`, the float's absolute value. A
// whole number is written with all its digits, exactly, as to_chars does,
// rather than the shortest digits padded with zeros; its length is the same.
std::string fixed_text(const std::string &digits, int exponent, float magnitude) {
    const int count = static_cast<int>(digits.size());
    // Digits "15" with exponent -3 become "0." + "00" + "15", that is 0.0015.
    if (exponent < 0) {
        return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    // Digits "12" with exponent 3 have no fraction and print as 1200. The largest float has 39
    // digits, which fit the buffer.
    if (count <= exponent + 1) {
        char whole[48];
        std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(magnitude));
        return whole;
    }
    // Digits "125" with exponent 1 split after the second digit into "12.5".
    return digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
           digits.substr(static_cast<std::size_t>(exponent) + 1);
}

} // namespace

std::from_chars_result strtod_from_chars(const char *first, const char *last, double &value) {
    return read_decimal(first, last, value);
}

std::from_chars_result strtod_from_chars(const char *first, const char *last, float &value) {
    return read_decimal(first, last, value);
}

std::to_chars_result printf_to_chars(char *first, char *last, float value) {
    const bool negative = std::signbit(value);
    const float magnitude = std::fabs(value);
    // The shortest digits: printf's correctly rounded ones, or, where a power
    // of two leaves the float's rounding interval lopsided, the next ones up
    // or down; 9 significant digits always read back.
    std::string digits = "0";
    int exponent = 0;
    // Zero skips the search and keeps digits "0" and exponent 0.
    for (int count = 1; count <= 9 && magnitude != 0.0f; ++count) {
        char scientific[32];
        std::snprintf(scientific, sizeof scientific, "%.*e", count - 1, static_cast<double>(magnitude));
        const char *const e = std::strchr(scientific, 'e');
        const char *const fraction = scientific + 2;
        // Drops the point, so "1.25e+00" gives "125". With one digit there is no point and
        // `fraction` would start beyond the 'e', hence the test on count.
        const std::string mantissa = std::string(1, scientific[0]) + (count > 1 ? std::string(fraction, e) : "");
        const long long nearest = std::atoll(mantissa.c_str());
        const int nearest_exponent = std::atoi(e + 1);
        bool found = false;
        for (const long long candidate : {nearest, nearest + 1, nearest - 1}) {
            std::string text = std::to_string(candidate);
            // A carry (9.99 up to 10.0) or a borrow (1.00 down to 0.999) moves the first digit's power.
            const int power = nearest_exponent + static_cast<int>(text.size()) - count;
            // Written as a whole number with a shifted exponent: "125" with power 0 is read as
            // "125e-2".
            const std::string reading = text + "e" + std::to_string(power - static_cast<int>(text.size()) + 1);
            if (candidate <= 0 || !same_float(std::strtof(reading.c_str(), nullptr), magnitude)) {
                continue;
            }
            // A carry from 9 to 10 leaves a zero that is not significant. Removing it is harmless
            // to `power`, which belongs to the first digit.
            while (text.size() > 1 && text.back() == '0') {
                text.pop_back();
            }
            digits = text;
            exponent = power;
            found = true;
            break;
        }
        if (found) {
            break;
        }
    }
    char exponent_text[16];
    std::snprintf(exponent_text, sizeof exponent_text, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    const std::string scientific =
        digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") + exponent_text;
    std::string shortest = magnitude == 0.0f ? "0" : fixed_text(digits, exponent, magnitude);
    // Strictly shorter, so 10000 stays fixed against the equally long "1e+04", while 100000
    // becomes "1e+05".
    if (scientific.size() < shortest.size()) {
        shortest = scientific;
    }
    // The sign is added after the comparison, as it lengthens both forms equally; negative zero
    // comes out as "-0".
    shortest.insert(0, negative ? "-" : "");
    // Checked before copying, so a buffer that is too small is left untouched. No terminating null
    // is written on success.
    if (shortest.size() > static_cast<std::size_t>(last - first)) {
        return {last, std::errc::value_too_large};
    }
    std::memcpy(first, shortest.data(), shortest.size());
    return {first + shortest.size(), std::errc{}};
}

namespace {

template <class T> std::from_chars_result library_or_strtod(const char *first, const char *last, T &value) {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value, std::chars_format::general);
#else
    return read_decimal(first, last, value);
#endif
}

} // namespace

std::from_chars_result from_chars_general(const char *first, const char *last, double &value) {
    return library_or_strtod(first, last, value);
}

std::from_chars_result from_chars_general(const char *first, const char *last, float &value) {
    return library_or_strtod(first, last, value);
}

std::to_chars_result to_chars_shortest(char *first, char *last, float value) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value);
#else
    return printf_to_chars(first, last, value);
#endif
}

} // namespace gc
