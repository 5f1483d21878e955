// The stand-ins for floating-point from_chars and to_chars (emscripten's
// libc++ has neither): on the library that has both, each must read every text
// alike, the same number or the same refusal, and write every float alike;
// everywhere, they must give the answers these tables know.
#include "case_name.h"
#include "core/decimal.h"
#include "slices.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace gc {
namespace {

// What the demo parser takes from a reading: refused, or a finite number;
// and apart from both, a whole text out of range, which it reads again.
struct Reading {
    bool accepted;
    // Bits instead of the number itself, so that minus zero and zero count as different readings.
    // A refusal leaves 0 here, which lets two refusals compare equal field by field.
    uint64_t bits;
    bool out_of_range = false;
};

// Runs one reader over the whole text and sorts its answer into a Reading. The reader has
// from_chars's shape: it takes the two ends of the text and the value to fill, and returns where
// it stopped and a status.
template <class T = double, class Read> Reading read_whole(const std::string &text, Read read) {
    T value = 0;
    const char *last = text.data() + text.size();
    const auto [end, status] = read(text.data(), last, value);
    // This has to come before the general refusal below, which would swallow it, since out of
    // range is an error status too. Stopping at the very end is part of the condition: "1e-400"
    // sets the flag, while "1e-400x" is refused plainly.
    if (end == last && status == std::errc::result_out_of_range) {
        return {false, 0, true};
    }
    // Three refusals in one: an error status, text left over ("1e5x" stops at the x), and a value
    // that is not finite. The last is needed because from_chars itself reads "inf" and "nan"
    // without an error.
    if (status != std::errc{} || end != last || !std::isfinite(value)) {
        return {false, 0};
    }
    uint64_t bits = 0;
    // Copies as many bytes as T has. For a float that is 4 of the 8, and the rest keep the 0 they
    // were given above, so two float readings still compare by their value alone.
    std::memcpy(&bits, &value, sizeof value);
    return {true, bits};
}

// One text with its known answer. The value is compared in accepted rows only; the 0 in a refused
// row is a filler.
struct KnownCase {
    const char *why;
    const char *text;
    bool accepted;
    double value;
};

class StrtodFromChars : public testing::TestWithParam<KnownCase> {};

TEST_P(StrtodFromChars, ReadsOrRefusesAsFromCharsDoes) {
    const KnownCase &c = GetParam();
    // The lambda settles the value type as double. The same function is called with a float
    // further down, so its bare name would not tell read_whole which one is meant.
    const Reading got =
        read_whole(c.text, [](const char *f, const char *l, double &v) { return strtod_from_chars(f, l, v); });
    ASSERT_EQ(got.accepted, c.accepted) << c.text;
    if (c.accepted) {
        uint64_t want = 0;
        // The wanted value is turned into bits as well: -0.0 == 0.0 holds for doubles, so a plain
        // comparison would let "-0" be read as zero without its sign.
        std::memcpy(&want, &c.value, sizeof want);
        EXPECT_EQ(got.bits, want) << c.text;
    }
}

// The edges come in pairs. Half the smallest subnormal lies between 2.4703282292062327e-324 and
// ...328e-324, so the first rounds to zero and is refused, the second rounds up and is accepted.
// At the top, 1.7976931348623157e308 is the largest double and 1.797693134862315808e308 already
// rounds to infinity. Zero digits stay zero whatever the exponent, so "0e999999999999" is no range
// error.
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

struct WrittenCase {
    const char *why;
    float value;
    const char *text;
};

class PrintfToCharsTable : public testing::TestWithParam<WrittenCase> {};

TEST_P(PrintfToCharsTable, WritesTheShortestText) {
    char text[64];
    const auto [end, status] = printf_to_chars(text, text + sizeof text, GetParam().value);
    // Stops the test on a failure, before the range up to end is used as text.
    ASSERT_EQ(status, std::errc{});
    // The string is built from the two pointers, as to_chars puts no terminating null behind what
    // it writes.
    EXPECT_EQ(std::string(text, end), GetParam().text);
}

// Shortest means the fewest characters that still read back as the same float. 1e-5f takes "1e-05"
// at 5 characters over "0.00001" at 7; for 0.001f "0.001" and "1e-03" both take 5, and a tie goes
// to fixed notation.
INSTANTIATE_TEST_SUITE_P(Table, PrintfToCharsTable,
                         testing::Values(WrittenCase{"the game's pace", 1.0f / 60.0f, "0.016666668"},
                                         WrittenCase{"zero", 0.0f, "0"}, WrittenCase{"minus zero", -0.0f, "-0"},
                                         WrittenCase{"a whole number", 250.0f, "250"},
                                         WrittenCase{"scientific when shorter", 1e-5f, "1e-05"},
                                         WrittenCase{"fixed on a tie", 0.001f, "0.001"},
                                         WrittenCase{"a large power of ten", 1e10f, "1e+10"},
                                         WrittenCase{"the largest float", FLT_MAX, "3.4028235e+38"},
                                         WrittenCase{"the smallest subnormal", FLT_TRUE_MIN, "1e-45"},
                                         WrittenCase{"a quarter of a second", 0.25f, "0.25"}),
                         case_name<WrittenCase>);

#if defined(__cpp_lib_to_chars)

// A wrapper, because std::from_chars is overloaded and takes a format besides; a template argument
// here names one function that read_whole can be given.
template <class T> std::from_chars_result library_from_chars(const char *first, const char *last, T &value) {
    return std::from_chars(first, last, value, std::chars_format::general);
}

template <class T> std::from_chars_result stand_in_from_chars(const char *first, const char *last, T &value) {
    return strtod_from_chars(first, last, value);
}

// Texts drawn from the characters a frame time is written with, and a few
// that it is not, short enough that every form and its mistakes come up.
TEST(StrtodFromChars, AgreesWithTheLibraryOnRandomTexts) {
    // 40 of the 56 characters are digits, so numbers turn up often enough, while signs, points and
    // exponent letters are still frequent enough to land in wrong places.
    const std::string alphabet = "0123456789012345678901234567890123456789..--++eEeExinfa ";
    // The seed is fixed so that a failing text comes up again on the next run.
    std::mt19937 random(20261224);
    // Length 0 is included, so the empty text is tried as well.
    std::uniform_int_distribution<std::size_t> length(0, 14);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    int accepted = 0;
    for (int i = 0; i < 200000; ++i) {
        std::string text(length(random), ' ');
        for (char &c : text) {
            c = alphabet[pick(random)];
        }
        const Reading want = read_whole(text, library_from_chars<double>);
        const Reading got = read_whole(text, stand_in_from_chars<double>);
        ASSERT_EQ(got.accepted, want.accepted) << "'" << text << "'";
        ASSERT_EQ(got.out_of_range, want.out_of_range) << "'" << text << "'";
        ASSERT_EQ(got.bits, want.bits) << "'" << text << "'";
        // The float is read from the text anew, not narrowed from the double: rounding twice can
        // differ from rounding once, and a text such as "1e99" fits a double but not a float.
        const Reading want_float = read_whole<float>(text, library_from_chars<float>);
        const Reading got_float = read_whole<float>(text, stand_in_from_chars<float>);
        ASSERT_EQ(got_float.accepted, want_float.accepted) << "'" << text << "' as a float";
        ASSERT_EQ(got_float.out_of_range, want_float.out_of_range) << "'" << text << "' as a float";
        ASSERT_EQ(got_float.bits, want_float.bits) << "'" << text << "' as a float";
        accepted += want.accepted ? 1 : 0;
    }
    // Guards the test itself. If nearly every text were refused, both readers would agree without
    // having converted much.
    EXPECT_GT(accepted, 10000);
}

// Numbers at the edges of the range and of rounding, written to 17 to 25
// digits with exponents around the double's and the float's limits.
TEST(StrtodFromChars, AgreesWithTheLibraryAtTheRangesEdges) {
    std::mt19937_64 random(17);
    // Both ranges reach past the limits on either side: doubles run from about 4.9e-324 to
    // 1.8e308, floats from about 1.4e-45 to 3.4e38. Some texts therefore fall out of range and
    // must be reported so by both readers.
    std::uniform_int_distribution<int> exponent(-330, 310);
    std::uniform_int_distribution<int> float_exponent(-48, 40);
    std::uniform_int_distribution<int> digits(17, 25);
    std::uniform_int_distribution<int> digit(0, 9);
    for (int i = 0; i < 100000; ++i) {
        std::string text = std::to_string(digit(random)) + ".";
        // The count is drawn once, as the loop starts; k then runs down to 1.
        for (int k = digits(random); k > 0; --k) {
            text += static_cast<char>('0' + digit(random));
        }
        // Kept before the exponent is added, so that the float text below can take the same digits
        // with an exponent near the float's own limits.
        const std::string mantissa = text;
        text += "e" + std::to_string(exponent(random));
        const Reading want = read_whole(text, library_from_chars<double>);
        const Reading got = read_whole(text, stand_in_from_chars<double>);
        ASSERT_EQ(got.accepted, want.accepted) << text;
        ASSERT_EQ(got.out_of_range, want.out_of_range) << text;
        ASSERT_EQ(got.bits, want.bits) << text;
        const std::string float_text = mantissa + "e" + std::to_string(float_exponent(random));
        const Reading want_float = read_whole<float>(float_text, library_from_chars<float>);
        const Reading got_float = read_whole<float>(float_text, stand_in_from_chars<float>);
        ASSERT_EQ(got_float.accepted, want_float.accepted) << float_text;
        ASSERT_EQ(got_float.out_of_range, want_float.out_of_range) << float_text;
        ASSERT_EQ(got_float.bits, want_float.bits) << float_text;
    }
}

// Takes either writer through one pointer type and returns its text, so the two can be compared as
// strings.
std::string written(std::to_chars_result (*write)(char *, char *, float), float value) {
    char text[64];
    const auto [end, status] = write(text, text + sizeof text, value);
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and so
    // cannot stand in a function that returns a string.
    EXPECT_EQ(status, std::errc{});
    return std::string(text, end);
}

// Picks the float overload of std::to_chars without a format, the form that chooses between fixed
// and scientific notation by length.
std::to_chars_result library_to_chars(char *first, char *last, float value) {
    return std::to_chars(first, last, value);
}

// Floats of every exponent, drawn by their bits, and the powers of ten and
// of two, where fixed and scientific notation trade places.
class PrintfToCharsOfEveryFloat : public Slice {};

// Each slice builds the whole list from the same seed and then compares only the entries mine()
// gives it. The list must not depend on the slice, or the indices would mean different floats in
// different slices and some would go unchecked.
TEST_P(PrintfToCharsOfEveryFloat, WritesAsTheLibraryDoes) {
    std::mt19937 random(99);
    std::vector<float> values;
    for (int i = 0; i < 300000; ++i) {
        // Drawing the bits gives each exponent the same chance. Infinities and NaNs, which have
        // all exponent bits set, come up about once in 256 draws and are dropped below.
        uint32_t bits = random();
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) {
            values.push_back(value);
        }
    }
    for (int e = -45; e <= 38; ++e) {
        const float power = std::strtof(("1e" + std::to_string(e)).c_str(), nullptr);
        // The power, its neighbours on both sides and its negative: one float step away from a
        // power of ten the shortest text can change from one digit to many.
        values.insert(values.end(), {power, std::nextafter(power, 0.0f), std::nextafter(power, INFINITY), -power});
    }
    // From the smallest subnormal, 2^-149, to the largest power of two a float holds, 2^127; ldexp
    // gives each of them exactly.
    for (int e = -149; e <= 127; ++e) {
        values.push_back(std::ldexp(1.0f, e));
    }
    values.insert(values.end(), {0.0f, -0.0f, 0.016666668f, FLT_MAX, FLT_MIN, FLT_TRUE_MIN, 123456.0f, 1e7f,
                                 16777216.0f, 8589934592.0f});
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (mine(i)) {
            ASSERT_EQ(written(printf_to_chars, values[i]), written(library_to_chars, values[i])) << values[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, PrintfToCharsOfEveryFloat, testing::Range(0, SLICES));

#endif

} // namespace
} // namespace gc
