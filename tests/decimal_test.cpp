// The strtod stand-in for floating-point from_chars (emscripten's libc++ has
// none): on the library that has both, the two must read every text alike,
// the same number or the same refusal; everywhere, the stand-in must give the
// answers this table knows.
#include "case_name.h"
#include "demo/decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace gc {
namespace {

// What the demo parser takes from a reading: refused, or a finite number.
struct Reading {
    bool accepted;
    uint64_t bits;
};

template <class Read> Reading read_whole(const std::string &text, Read read) {
    double value = 0.0;
    const char *last = text.data() + text.size();
    const auto [end, status] = read(text.data(), last, value);
    if (status != std::errc{} || end != last || !std::isfinite(value)) {
        return {false, 0};
    }
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return {true, bits};
}

struct KnownCase {
    const char *why;
    const char *text;
    bool accepted;
    double value;
};

class StrtodFromChars : public testing::TestWithParam<KnownCase> {};

TEST_P(StrtodFromChars, ReadsOrRefusesAsFromCharsDoes) {
    const KnownCase &c = GetParam();
    const Reading got = read_whole(c.text, strtod_from_chars);
    ASSERT_EQ(got.accepted, c.accepted) << c.text;
    if (c.accepted) {
        uint64_t want = 0;
        std::memcpy(&want, &c.value, sizeof want);
        EXPECT_EQ(got.bits, want) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StrtodFromChars,
    testing::Values(KnownCase{"the game's pace", "0.016666668", true, 0.016666668},
                    KnownCase{"a whole number", "00012", true, 12.0}, KnownCase{"a point last", "1.", true, 1.0},
                    KnownCase{"a point first", ".5", true, 0.5}, KnownCase{"minus zero", "-0", true, -0.0},
                    KnownCase{"an exponent with a sign", "1.5E+3", true, 1500.0},
                    KnownCase{"the smallest subnormal", "4.9406564584124654e-324", true, 4.9406564584124654e-324},
                    KnownCase{"just above half the smallest subnormal", "2.4703282292062328e-324", true,
                              4.9406564584124654e-324},
                    KnownCase{"zero with a vast exponent", "0e999999999999", true, 0.0},
                    KnownCase{"the largest double", "1.7976931348623157e308", true, 1.7976931348623157e308},
                    KnownCase{"rounds to zero", "2.4703282292062327e-324", false, 0},
                    KnownCase{"far below the range", "1e-400", false, 0},
                    KnownCase{"rounds to infinity", "1.797693134862315808e308", false, 0},
                    KnownCase{"a plus sign", "+1", false, 0}, KnownCase{"two minus signs", "--1", false, 0},
                    KnownCase{"a point alone", ".", false, 0}, KnownCase{"a minus alone", "-", false, 0},
                    KnownCase{"nothing", "", false, 0}, KnownCase{"a leading space", " 1", false, 0},
                    KnownCase{"an exponent without digits", "1e+", false, 0}, KnownCase{"two points", "1..5", false, 0},
                    KnownCase{"a hexadecimal float", "0x1p3", false, 0}, KnownCase{"an infinity", "inf", false, 0},
                    KnownCase{"a NaN", "nan(1)", false, 0}, KnownCase{"a decimal comma", "1,5", false, 0},
                    KnownCase{"more after the number", "1e5x", false, 0}),
    case_name<KnownCase>);

#if defined(__cpp_lib_to_chars)

std::from_chars_result library_from_chars(const char *first, const char *last, double &value) {
    return std::from_chars(first, last, value, std::chars_format::general);
}

// Texts drawn from the characters a frame time is written with, and a few
// that it is not, short enough that every form and its mistakes come up.
TEST(StrtodFromChars, AgreesWithTheLibraryOnRandomTexts) {
    const std::string alphabet = "0123456789012345678901234567890123456789..--++eEeExinfa ";
    std::mt19937 random(20261224);
    std::uniform_int_distribution<std::size_t> length(0, 14);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    int accepted = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string text(length(random), ' ');
        for (char &c : text) {
            c = alphabet[pick(random)];
        }
        const Reading want = read_whole(text, library_from_chars);
        const Reading got = read_whole(text, strtod_from_chars);
        ASSERT_EQ(got.accepted, want.accepted) << "'" << text << "'";
        ASSERT_EQ(got.bits, want.bits) << "'" << text << "'";
        accepted += want.accepted ? 1 : 0;
    }
    EXPECT_GT(accepted, 10000);
}

// Numbers at the edges of the range and of rounding, written to 17 to 25
// digits with exponents around the double's limits.
TEST(StrtodFromChars, AgreesWithTheLibraryAtTheRangesEdges) {
    std::mt19937_64 random(17);
    std::uniform_int_distribution<int> exponent(-330, 310);
    std::uniform_int_distribution<int> digits(17, 25);
    std::uniform_int_distribution<int> digit(0, 9);
    for (int i = 0; i < 100000; ++i) {
        std::string text = std::to_string(digit(random)) + ".";
        for (int k = digits(random); k > 0; --k) {
            text += static_cast<char>('0' + digit(random));
        }
        text += "e" + std::to_string(exponent(random));
        const Reading want = read_whole(text, library_from_chars);
        const Reading got = read_whole(text, strtod_from_chars);
        ASSERT_EQ(got.accepted, want.accepted) << text;
        ASSERT_EQ(got.bits, want.bits) << text;
    }
}

#endif

} // namespace
} // namespace gc
