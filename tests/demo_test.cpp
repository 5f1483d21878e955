// The demo parser: the text a person writes by hand, the records it becomes,
// and the error a mistake gets. Every case runs through both the in-memory
// parser and the file reader, which must agree.
#include "case_name.h"
#include "demo_file/demo_file.h"
#include "temp_name.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace gc {
namespace {

// The in-memory parser puts this name at the front of its messages. The expected errors below
// spell it out, so a new name here means changing those texts too.
const char *const FILE_NAME = "t.demo";

// Writes `text` to a file in the temporary directory (temp_name.h) and
// answers its path.
std::string write_temp(const std::string &name, const std::string &text) {
    const std::string path = temp_file_path("demo_test", name);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file, so a reader opening the path next finds the whole text. Binary mode keeps "\r\n" as
    // given on platforms that translate line ends.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Parses `text` both ways; the file reader names the file by its path, so its
// error is compared with the path replaced by FILE_NAME.
struct Parsed {
    bool ok;
    Demo demo;
    std::string error;
};

// Checks that both readers agree on the verdict, the error, the number of steps and the frame
// total. The steps themselves are not compared with each other, and the in-memory result is the
// one returned, so the field checks in GoodDemo apply to parse_demo's steps.
Parsed parse_both(const std::string &text) {
    Parsed in_memory{};
    in_memory.ok = parse_demo(text, FILE_NAME, in_memory.demo, in_memory.error);
    const std::string path = write_temp(FILE_NAME, text);
    Parsed from_file{};
    from_file.ok = read_demo_file(path.c_str(), from_file.demo, from_file.error);
    std::filesystem::remove(path);
    // rfind with position 0 can match only at the start, so this is a prefix test. The path's own
    // length is cut off: "/tmp/t.demo:1: expected" becomes "t.demo:1: expected". An empty error
    // does not match and stays empty.
    if (from_file.error.rfind(path, 0) == 0) {
        from_file.error = FILE_NAME + from_file.error.substr(path.size());
    }
    // EXPECT rather than ASSERT, because the fatal form returns without a value and does not
    // compile in a function that returns Parsed.
    EXPECT_EQ(in_memory.ok, from_file.ok) << text;
    EXPECT_EQ(in_memory.error, from_file.error) << text;
    EXPECT_EQ(in_memory.demo.steps.size(), from_file.demo.steps.size()) << text;
    EXPECT_EQ(in_memory.demo.frame_count, from_file.demo.frame_count) << text;
    return in_memory;
}

struct BadCase {
    const char *why;
    // A std::string, because one case holds a NUL byte that would end a C string early.
    std::string text;
    const char *error;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadCase. Without it a failing case would be printed as a dump of the struct's bytes.
void PrintTo(const BadCase &row, std::ostream *out) { *out << row.why; }

class BadDemo : public testing::TestWithParam<BadCase> {};

// The empty demo matters most for texts such as "1 0 - -" followed by an over-long line, where a
// valid step comes before the error.
TEST_P(BadDemo, IsRefusedWithTheExpectedError) {
    const Parsed parsed = parse_both(GetParam().text);
    EXPECT_FALSE(parsed.ok);
    EXPECT_EQ(parsed.error, GetParam().error);
    EXPECT_TRUE(parsed.demo.steps.empty()) << "a refused demo must leave nothing to run";
    EXPECT_EQ(parsed.demo.frame_count, 0u);
}

// 256 - 15 = 241 bytes. After the nine bytes of "1 0 - - #" that makes 250, so six more reach the
// limit exactly and are accepted, while a seventh is refused.
const std::string LONG_COMMENT(MAX_LINE_LENGTH - 15, 'x');
// 82 two-byte characters and 83 one-byte ones: "1 0 - - #" and these make a
// line of 174 characters in exactly 256 bytes.
const std::string UTF8_COMMENT = [] {
    std::string comment;
    for (int i = 0; i < 82; ++i) {
        comment += "\xc3\xa9";
    }
    // 82 x 2 + 83 = 247 bytes, and nine more bring the line to 256. The refused case adds one more
    // two-byte character; a limit that counted characters would see 175 there and accept it.
    return comment + std::string(83, 'x');
}();

// The messages show the order of the checks: the comment goes first, so "10 0.016 W #-" has three
// fields, and fields are counted before keys are read, so "W, S" fails as five fields and not as
// an empty key. The NUL case gives its length, 9, since a C string would stop at the NUL. Literals
// are split after "\xbf" because the hexadecimal escape would swallow the "1" behind it. In the
// later-line mark case 3 + 254 = 257 bytes exceed the limit, while 254 without the mark would not.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDemo,
    testing::Values(
        BadCase{"empty file", "", "t.demo: expected at least one step line FRAMES FRAME_TIME HELD PRESSED, got none"},
        BadCase{"only comments and blanks", "# nothing\n\n   \t\n",
                "t.demo: expected at least one step line FRAMES FRAME_TIME HELD PRESSED, got none"},
        BadCase{"missing PRESSED", "10 0.016 W\n", "t.demo:1: expected 4 fields FRAMES FRAME_TIME HELD PRESSED, got 3"},
        BadCase{"one field", "10\n", "t.demo:1: expected 4 fields FRAMES FRAME_TIME HELD PRESSED, got 1"},
        BadCase{"space inside a key list", "10 0.016 W, S -\n",
                "t.demo:1: expected 4 fields FRAMES FRAME_TIME HELD PRESSED, got 5"},
        BadCase{"the comment hides a field", "10 0.016 W #-\n",
                "t.demo:1: expected 4 fields FRAMES FRAME_TIME HELD PRESSED, got 3"},
        BadCase{"error on a later line names that line", "# start\n1 0 - -\n\n2 0 - - -\n",
                "t.demo:4: expected 4 fields FRAMES FRAME_TIME HELD PRESSED, got 5"},
        BadCase{"zero frames", "0 0.016 - -\n",
                "t.demo:1: expected FRAMES to be a whole number from 1 to 1000000000, got '0'"},
        BadCase{"negative frames", "-3 0.016 - -\n",
                "t.demo:1: expected FRAMES to be a whole number from 1 to 1000000000, got '-3'"},
        BadCase{"plus sign", "+3 0.016 - -\n",
                "t.demo:1: expected FRAMES to be a whole number from 1 to 1000000000, got '+3'"},
        BadCase{"fractional frames", "1.5 0.016 - -\n",
                "t.demo:1: expected FRAMES to be a whole number from 1 to 1000000000, got '1.5'"},
        BadCase{"hexadecimal frames", "0x10 0.016 - -\n",
                "t.demo:1: expected FRAMES to be a whole number from 1 to 1000000000, got '0x10'"},
        BadCase{"one above the bound", "1000000001 0.016 - -\n",
                "t.demo:1: expected FRAMES to be a whole number from 1 to 1000000000, got '1000000001'"},
        BadCase{"beyond 64 bits", "99999999999999999999999 0.016 - -\n",
                "t.demo:1: expected FRAMES to be a whole number from 1 to 1000000000, got '99999999999999999999999'"},
        BadCase{"word for a count", "ten 0.016 - -\n",
                "t.demo:1: expected FRAMES to be a whole number from 1 to 1000000000, got 'ten'"},
        BadCase{"negative frame time", "1 -0.5 - -\n",
                "t.demo:1: expected FRAME_TIME to be a decimal number of seconds from 0 to the largest float, got "
                "'-0.5'"},
        BadCase{"nan", "1 nan - -\n",
                "t.demo:1: expected FRAME_TIME to be a decimal number of seconds from 0 to the largest float, got "
                "'nan'"},
        BadCase{"infinity", "1 inf - -\n",
                "t.demo:1: expected FRAME_TIME to be a decimal number of seconds from 0 to the largest float, got "
                "'inf'"},
        BadCase{"finite double, infinite float", "1 1e39 - -\n",
                "t.demo:1: expected FRAME_TIME to be a decimal number of seconds from 0 to the largest float, got "
                "'1e39'"},
        BadCase{"halfway above the largest float rounds to infinity", "1 340282356779733661637539395458142568448 - -\n",
                "t.demo:1: expected FRAME_TIME to be a decimal number of seconds from 0 to the largest float, got "
                "'340282356779733661637539395458142568448'"},
        BadCase{"beyond the double range", "1 1e400 - -\n",
                "t.demo:1: expected FRAME_TIME to be a decimal number of seconds from 0 to the largest float, got "
                "'1e400'"},
        BadCase{"unit suffix", "1 16ms - -\n",
                "t.demo:1: expected FRAME_TIME to be a decimal number of seconds from 0 to the largest float, got "
                "'16ms'"},
        BadCase{"hexadecimal float", "1 0x1p-6 - -\n",
                "t.demo:1: expected FRAME_TIME to be a decimal number of seconds from 0 to the largest float, got "
                "'0x1p-6'"},
        BadCase{"unknown held key", "1 0 Q -\n",
                "t.demo:1: expected HELD to be '-' or a comma list of W, S, A, D, LALT, got unknown key 'Q'"},
        BadCase{"keys are upper case", "1 0 w -\n",
                "t.demo:1: expected HELD to be '-' or a comma list of W, S, A, D, LALT, got unknown key 'w'"},
        BadCase{"a pressed key among the held", "1 0 SPACE -\n",
                "t.demo:1: expected HELD to be '-' or a comma list of W, S, A, D, LALT, got unknown key 'SPACE'"},
        BadCase{"'-' inside a list", "1 0 W,- -\n",
                "t.demo:1: expected HELD to be '-' or a comma list of W, S, A, D, LALT, got unknown key '-'"},
        BadCase{"held key twice", "1 0 W,A,W -\n",
                "t.demo:1: expected HELD to be '-' or a comma list of W, S, A, D, LALT, got 'W' twice"},
        BadCase{"trailing comma", "1 0 W, -\n",
                "t.demo:1: expected HELD to be '-' or a comma list of W, S, A, D, LALT, got an empty key in 'W,'"},
        BadCase{"leading comma", "1 0 ,W -\n",
                "t.demo:1: expected HELD to be '-' or a comma list of W, S, A, D, LALT, got an empty key in ',W'"},
        BadCase{"unknown pressed key", "1 0 - ESC\n",
                "t.demo:1: expected PRESSED to be '-' or a comma list of SPACE, RALT, got unknown key 'ESC'"},
        BadCase{"a held key among the pressed", "1 0 - W\n",
                "t.demo:1: expected PRESSED to be '-' or a comma list of SPACE, RALT, got unknown key 'W'"},
        BadCase{"pressed key twice", "1 0 - RALT,RALT\n",
                "t.demo:1: expected PRESSED to be '-' or a comma list of SPACE, RALT, got 'RALT' twice"},
        BadCase{"bytes that do not print are spelt out", std::string("1 0 W\x1b[2J -\n"),
                "t.demo:1: expected HELD to be '-' or a comma list of W, S, A, D, LALT, got unknown key "
                "'W\\x1b[2J'"},
        BadCase{"a NUL byte", std::string("1 0 W\0 -\n", 9),
                "t.demo:1: expected HELD to be '-' or a comma list of W, S, A, D, LALT, got unknown key 'W\\x00'"},
        BadCase{"a backslash is escaped too", "1 0 \\x41 -\n",
                "t.demo:1: expected HELD to be '-' or a comma list of W, S, A, D, LALT, got unknown key '\\x5cx41'"},
        BadCase{"a lone carriage return inside a line", "1 0\r - -\n",
                "t.demo:1: expected FRAME_TIME to be a decimal number of seconds from 0 to the largest float, got "
                "'0\\x0d'"},
        BadCase{"line one above the limit, even if a comment", "1 0 - - #" + LONG_COMMENT + "xxxxxxx\n",
                "t.demo:1: expected a line of at most 256 bytes, got a longer one"},
        BadCase{"the limit counts bytes: 256 characters of UTF-8 are more", "1 0 - - #" + UTF8_COMMENT + "\xc3\xa9\n",
                "t.demo:1: expected a line of at most 256 bytes, got a longer one"},
        BadCase{"a byte-order mark only before the first line",
                "1 0 - -\n\xef\xbb\xbf"
                "1 0 - -\n",
                "t.demo:2: expected FRAMES to be a whole number from 1 to 1000000000, got '\\xef\\xbb\\xbf1'"},
        BadCase{"a byte-order mark is skipped once",
                "\xef\xbb\xbf\xef\xbb\xbf"
                "1 0 - -\n",
                "t.demo:1: expected FRAMES to be a whole number from 1 to 1000000000, got '\\xef\\xbb\\xbf1'"},
        BadCase{"a byte-order mark does not lengthen a later line",
                "\xef\xbb\xbf"
                "1 0 - -\n\xef\xbb\xbf" +
                    std::string(254, '#') + "\n",
                "t.demo:2: expected a line of at most 256 bytes, got a longer one"},
        BadCase{"over-long last line without a newline", "1 0 - -\n" + std::string(300, '#'),
                "t.demo:2: expected a line of at most 256 bytes, got a longer one"}),
    case_name<BadCase>);

struct GoodCase {
    const char *why;
    std::string text;
    std::vector<DemoStep> steps;
};

void PrintTo(const GoodCase &row, std::ostream *out) { *out << row.why; }

class GoodDemo : public testing::TestWithParam<GoodCase> {};

// Both ASSERTs come before the loop because a refused text or too few steps would make
// parsed.demo.steps[i] read past the end.
TEST_P(GoodDemo, GivesTheExpectedSteps) {
    const Parsed parsed = parse_both(GetParam().text);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.error, "");
    const std::vector<DemoStep> &expected = GetParam().steps;
    ASSERT_EQ(parsed.demo.steps.size(), expected.size());
    // 64 bits wide because a step may have up to 1000000000 frames: five such steps already exceed
    // 32 bits. Summed from the expected steps, so it checks frame_count independently of the
    // parsed ones.
    uint64_t frames = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const DemoStep &got = parsed.demo.steps[i];
        const DemoStep &want = expected[i];
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(got.frames, want.frames);
        // Bit for bit: the frame time is the game's float, not an approximation of it.
        EXPECT_EQ(std::bit_cast<uint32_t>(got.frame_time), std::bit_cast<uint32_t>(want.frame_time));
        EXPECT_EQ(got.held.w, want.held.w);
        EXPECT_EQ(got.held.s, want.held.s);
        EXPECT_EQ(got.held.a, want.held.a);
        EXPECT_EQ(got.held.d, want.held.d);
        EXPECT_EQ(got.held.left_alt, want.held.left_alt);
        EXPECT_EQ(got.pressed.space, want.pressed.space);
        EXPECT_EQ(got.pressed.right_alt, want.pressed.right_alt);
        EXPECT_EQ(got.line, want.line);
        frames += want.frames;
    }
    EXPECT_EQ(parsed.demo.frame_count, frames);
}

// What '-' in the HELD column must become. Where the table spells the members out, their order is
// w, s, a, d, left_alt, so "W,A" is {true, false, true, false, false}.
constexpr KeysHeld NO_HELD{};
constexpr KeysPressed NO_PRESSED{};
// Worked out in float arithmetic; the text 0.016666668 must read back as these very bits.
constexpr float SIXTIETH = 1.0f / 60.0f;

// Values around the largest float expect the result of rounding once, straight to float. The
// midpoint between FLT_MAX and 2^128 is about 3.40282356779733662e38, and a tie there goes to
// infinity. The text 3.4028235677973366e38 lies just below it, but its nearest double is the
// midpoint itself, so going through a double would give infinity where FLT_MAX is expected. At the
// other end 1e-45 is more than half of the smallest float, about 1.4e-45, and rounds up to it.
// GoodDemo compares bits, so -0.0f and 0.0f count as different.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoodDemo,
    testing::Values(
        GoodCase{"the smallest demo", "1 0 - -\n", {{1, 0.0f, NO_HELD, NO_PRESSED, 1}}},
        GoodCase{"1/60 as a float, written to nine digits",
                 "60 0.016666668 W -\n",
                 {{60, SIXTIETH, {true, false, false, false, false}, NO_PRESSED, 1}}},
        GoodCase{"a double rounds to the nearest float", "1 0.1 - -\n", {{1, 0.1f, NO_HELD, NO_PRESSED, 1}}},
        GoodCase{"the largest float", "1 3.4028234663852886e38 - -\n", {{1, FLT_MAX, NO_HELD, NO_PRESSED, 1}}},
        GoodCase{"the largest float written to nine digits, just above it",
                 "1 3.40282347e38 - -\n",
                 {{1, FLT_MAX, NO_HELD, NO_PRESSED, 1}}},
        GoodCase{"the last double that still rounds to the largest float",
                 "1 3.4028235677973362e38 - -\n",
                 {{1, FLT_MAX, NO_HELD, NO_PRESSED, 1}}},
        GoodCase{"below the float range: 0", "1 1e-50 - -\n", {{1, 0.0f, NO_HELD, NO_PRESSED, 1}}},
        GoodCase{"exponent and bare fraction",
                 "1 5e-1 - -\n2 .25 - -\n",
                 {{1, 0.5f, NO_HELD, NO_PRESSED, 1}, {2, 0.25f, NO_HELD, NO_PRESSED, 2}}},
        GoodCase{"the largest count, leading zeros",
                 "1000000000 0 - -\n007 0 - -\n",
                 {{MAX_STEP_FRAMES, 0.0f, NO_HELD, NO_PRESSED, 1}, {7, 0.0f, NO_HELD, NO_PRESSED, 2}}},
        GoodCase{"every key, in any order",
                 "2 0.02 LALT,D,A,S,W RALT,SPACE\n",
                 {{2, 0.02f, {true, true, true, true, true}, {true, true}, 1}}},
        GoodCase{"each key alone",
                 "1 0 S SPACE\n1 0 A RALT\n1 0 D -\n1 0 LALT -\n",
                 {{1, 0.0f, {false, true, false, false, false}, {true, false}, 1},
                  {1, 0.0f, {false, false, true, false, false}, {false, true}, 2},
                  {1, 0.0f, {false, false, false, true, false}, NO_PRESSED, 3},
                  {1, 0.0f, {false, false, false, false, true}, NO_PRESSED, 4}}},
        GoodCase{"comments, blanks, tabs, trailing comment, step lines numbered in the file",
                 "# a tour\n\n\t3\t0.5  W,A\t- # turn left\n   # indented comment\n4 0 - SPACE#no space before\n",
                 {{3, 0.5f, {true, false, true, false, false}, NO_PRESSED, 3}, {4, 0.0f, NO_HELD, {true, false}, 5}}},
        GoodCase{"CRLF line ends",
                 "1 0 W -\r\n2 0 - -\r\n",
                 {{1, 0.0f, {true, false, false, false, false}, NO_PRESSED, 1}, {2, 0.0f, NO_HELD, NO_PRESSED, 2}}},
        GoodCase{"no newline after the last line",
                 "1 0 - -\n5 0 - -",
                 {{1, 0.0f, NO_HELD, NO_PRESSED, 1}, {5, 0.0f, NO_HELD, NO_PRESSED, 2}}},
        GoodCase{"a line exactly at the limit",
                 "1 0 - - #" + LONG_COMMENT + "xxxxxx\n",
                 {{1, 0.0f, NO_HELD, NO_PRESSED, 1}}},
        GoodCase{"at the limit before its CRLF",
                 "1 0 - - #" + LONG_COMMENT + "xxxxxx\r\n",
                 {{1, 0.0f, NO_HELD, NO_PRESSED, 1}}},
        GoodCase{"a last line at the limit, its carriage return and no newline",
                 "1 0 - -\n2 0 - - #" + LONG_COMMENT + "xxxxxx\r",
                 {{1, 0.0f, NO_HELD, NO_PRESSED, 1}, {2, 0.0f, NO_HELD, NO_PRESSED, 2}}},
        GoodCase{"negative zero is not below 0", "1 -0 - -\n", {{1, -0.0f, NO_HELD, NO_PRESSED, 1}}},
        GoodCase{"a tiny negative number reads as negative zero, however tiny",
                 "1 -1e-50 - -\n1 -1e-400 - -\n",
                 {{1, -0.0f, NO_HELD, NO_PRESSED, 1}, {1, -0.0f, NO_HELD, NO_PRESSED, 2}}},
        GoodCase{"just below halfway above the largest float: the largest float",
                 "1 3.4028235677973366e38 - -\n",
                 {{1, FLT_MAX, NO_HELD, NO_PRESSED, 1}}},
        GoodCase{
            "below the double range too: still the float 0", "1 1e-400 - -\n", {{1, 0.0f, NO_HELD, NO_PRESSED, 1}}},
        GoodCase{"the smallest double, then below its half",
                 "1 4.9e-324 - -\n1 2e-324 - -\n",
                 {{1, 0.0f, NO_HELD, NO_PRESSED, 1}, {1, 0.0f, NO_HELD, NO_PRESSED, 2}}},
        GoodCase{"the smallest float, and what rounds up to it",
                 "1 1.4e-45 - -\n1 1e-45 - -\n",
                 {{1, FLT_TRUE_MIN, NO_HELD, NO_PRESSED, 1}, {1, FLT_TRUE_MIN, NO_HELD, NO_PRESSED, 2}}},
        GoodCase{"a line at the limit in bytes, with UTF-8 text in its comment",
                 "1 0 - - #" + UTF8_COMMENT + "\n",
                 {{1, 0.0f, NO_HELD, NO_PRESSED, 1}}},
        GoodCase{"a byte-order mark before the first line, which may then fill the limit",
                 "\xef\xbb\xbf"
                 "1 0 - - #" +
                     LONG_COMMENT + "xxxxxx\n2 0 W -\n",
                 {{1, 0.0f, NO_HELD, NO_PRESSED, 1}, {2, 0.0f, {true, false, false, false, false}, NO_PRESSED, 2}}},
        GoodCase{"a byte-order mark before a comment line",
                 "\xef\xbb\xbf# tour\n1 0 - -\n",
                 {{1, 0.0f, NO_HELD, NO_PRESSED, 2}}}),
    case_name<GoodCase>);

TEST(DemoLineLimit, TheLimitCountsTheLineWithoutItsEnd) {
    // 9 + 241 + 6 = 256. LONG_COMMENT is derived from MAX_LINE_LENGTH, so this still holds when
    // the limit moves.
    EXPECT_EQ(("1 0 - - #" + LONG_COMMENT + "xxxxxx").size(), MAX_LINE_LENGTH);
    // UTF8_COMMENT has fixed counts, 9 + 247, so this check fails when the limit moves and shows
    // that they need changing with it.
    EXPECT_EQ(("1 0 - - #" + UTF8_COMMENT).size(), MAX_LINE_LENGTH);
}

// No line was read, so the message has no line number: just the path as passed, "cannot read" and
// the system's own wording for the failure.
TEST(DemoFile, AMissingFileNamesTheFileAndTheReason) {
    Demo demo;
    std::string error;
    const std::string path = testing::TempDir() + "/no_such.demo";
    EXPECT_FALSE(read_demo_file(path.c_str(), demo, error));
    EXPECT_EQ(error, path + ": cannot read: No such file or directory");
}

// On Linux a directory can be opened for reading and only the read itself fails, with EISDIR. The
// reader has to report that failure and must not take it for the end of an empty file, which would
// give the message about a missing step line.
TEST(DemoFile, ADirectoryIsUnreadable) {
    Demo demo;
    std::string error;
    const std::string path = testing::TempDir();
    EXPECT_FALSE(read_demo_file(path.c_str(), demo, error));
    EXPECT_EQ(error, path + ": cannot read: Is a directory");
    EXPECT_TRUE(demo.steps.empty());
}

// /dev/zero delivers zero bytes without end and never a newline. A reader that first loaded the
// whole file, or waited for the line to finish, would not return, so the length limit has to be
// applied while the line is still being read.
TEST(DemoFile, AnEndlessFileStopsAtItsFirstLine) {
    Demo demo;
    std::string error;
    EXPECT_FALSE(read_demo_file("/dev/zero", demo, error));
    EXPECT_EQ(error, "/dev/zero:1: expected a line of at most 256 bytes, got a longer one");
}

// The reader takes the file in chunks; lines that straddle a chunk boundary,
// and a "\r\n" split across one, must read as if whole.
TEST(DemoFile, LinesAcrossChunkBoundariesReadWhole) {
    std::string text;
    uint64_t frames = 0;
    int lines = 0;
    // 300 KiB is more than four reads of 64 KiB, so several boundaries fall inside the text.
    while (text.size() < 300 * 1024) {
        ++lines;
        // The padding runs through 0 to 199 characters, so the boundaries meet lines at different
        // places. The fixed part is 36 bytes, so with a four-digit number the longest line has 4 +
        // 36 + 199 = 239 bytes and stays below the limit.
        text += std::to_string(lines) + " 0.016666668 W,LALT SPACE # padding " + std::string(lines % 200, 'p') +
                (lines % 2 == 0 ? "\r\n" : "\n");
        // Line n asks for n frames, which ties a step to its line: a lost or doubled line shows up
        // as a wrong count.
        frames += lines;
    }
    const std::string path = write_temp("chunks.demo", text);
    Demo demo;
    std::string error;
    const bool read = read_demo_file(path.c_str(), demo, error);
    // Removed before the first ASSERT, because a failed ASSERT leaves the test at once and would
    // leave the file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(demo.steps.size(), static_cast<std::size_t>(lines));
    EXPECT_EQ(demo.frame_count, frames);
    for (int i = 0; i < lines; ++i) {
        ASSERT_EQ(demo.steps[i].frames, static_cast<uint32_t>(i + 1));
        ASSERT_EQ(demo.steps[i].line, i + 1);
        ASSERT_TRUE(demo.steps[i].held.left_alt && demo.steps[i].pressed.space) << "line " << i + 1;
    }
}

// The reader takes 64 KiB at a time: a line at the limit whose "\r" is the
// last byte of the first read waits for its "\n" one character over the
// limit.
TEST(DemoFile, ALineAtTheLimitWhoseCarriageReturnEndsARead) {
    // Has to match the reader's own read size: with another value the carriage return would not
    // fall on the last byte of a read, and the test would pass without reaching its case.
    const std::size_t chunk = 64 * 1024;
    const std::string at_limit = "2 0 - - #" + LONG_COMMENT + "xxxxxx";
    ASSERT_EQ(at_limit.size(), MAX_LINE_LENGTH);
    std::string text;
    int steps = 0;
    // Steps of up to 200 characters, the last one padded so that the line at
    // the limit ends its "\r" on the read's last byte.
    while (text.size() < chunk - at_limit.size() - 1) {
        // Bytes still to fill before the long line, which with its "\r" takes the last 257 of the
        // chunk: 65536 - 256 - 1 = 65279 in the first round.
        const std::size_t room = chunk - at_limit.size() - 1 - text.size();
        const std::string step = "1 0 - - #";
        // Adds exactly min(room, 200) bytes: nine for the step, then the padding, then the
        // newline. The subtraction is unsigned, so the last room must be at least 10. Here 65279
        // is 326 x 200 + 79, so the last line gets 69 characters of padding and there are 327
        // steps.
        text += step + std::string(std::min<std::size_t>(room, 200) - step.size() - 1, 'p') + "\n";
        ++steps;
    }
    text += at_limit + "\r\n3 0 - -\n";
    // 65279 + 256 bytes come before the "\r", which puts it at index 65535; its "\n" opens the
    // second read.
    ASSERT_EQ(text[chunk - 1], '\r');
    const std::string path = write_temp("limit_at_chunk.demo", text);
    Demo demo;
    std::string error;
    const bool read = read_demo_file(path.c_str(), demo, error);
    std::filesystem::remove(path);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(demo.steps.size(), static_cast<std::size_t>(steps + 2));
    EXPECT_EQ(demo.frame_count, static_cast<uint64_t>(steps + 2 + 3));
}

// Two steps have to go: the one left in the demo by the first call, and the one the second call
// meets on its valid first line before "bad" fails.
TEST(DemoFile, AFailedParseEmptiesADemoThatHeldSteps) {
    Demo demo;
    std::string error;
    ASSERT_TRUE(parse_demo("3 0 - -\n", FILE_NAME, demo, error));
    EXPECT_FALSE(parse_demo("3 0 - -\nbad\n", FILE_NAME, demo, error));
    EXPECT_TRUE(demo.steps.empty());
    EXPECT_EQ(demo.frame_count, 0u);
}

// step_input takes the frame's index within the step, counted from 0. A step of 3 frames presses
// SPACE once and not three times, while the held keys and the frame time repeat on all three.
TEST(StepInput, PressedKeysOnTheFirstFrameOnlyHeldKeysOnEvery) {
    const DemoStep step{3, 0.25f, {true, false, true, false, true}, {true, true}, 1};
    struct Row {
        uint32_t frame;
        bool pressed;
    };
    for (const Row row : {Row{0, true}, Row{1, false}, Row{2, false}}) {
        const FrameInput input = step_input(step, row.frame);
        SCOPED_TRACE("frame " + std::to_string(row.frame));
        EXPECT_TRUE(input.held.w && input.held.a && input.held.left_alt);
        EXPECT_FALSE(input.held.s || input.held.d);
        EXPECT_EQ(input.pressed.space, row.pressed);
        EXPECT_EQ(input.pressed.right_alt, row.pressed);
        EXPECT_EQ(input.frame_time, 0.25f);
    }
}

} // namespace
} // namespace gc
