// The demo player's command line and its choice of frames.
#include "case_name.h"
#include "demo/demo_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gc {
namespace {

// Puts a program name in front, as main would receive it, so the rows list only the arguments that
// matter. No null pointer follows the last argument, so the parser has to go by the count.
bool parse(const std::vector<const char *> &args, DemoOptions &options, std::string &error) {
    std::vector<const char *> argv{"gridcaster_demo"};
    argv.insert(argv.end(), args.begin(), args.end());
    return parse_demo_options(static_cast<int>(argv.size()), argv.data(), options, error);
}

// A command line that must be refused, with the full text of the message it must give.
struct BadLine {
    const char *why;
    std::vector<const char *> args;
    const char *error;
};
// GoogleTest finds this by the type's namespace and prints a row by its description; without it a
// failure would show the row's raw bytes.
void PrintTo(const BadLine &row, std::ostream *out) { *out << row.why; }

class BadCommandLine : public testing::TestWithParam<BadLine> {};

// Checks the message and not just the refusal, so a line turned down for another reason than the
// row's own still fails.
TEST_P(BadCommandLine, IsAUsageError) {
    DemoOptions options;
    std::string error;
    EXPECT_FALSE(parse(GetParam().args, options, error));
    EXPECT_EQ(error, GetParam().error);
}

// Each row about a bad --frames or --every value also gives --png d, because choosing frames for
// no output is a mistake of its own (the last two rows) and the row should hold only one. The
// message quotes the value as typed, so "1,,2" comes back whole and not just its empty entry.
// "--fps=60" is reported as '--fps', cut at the '=', but "-h=1" is quoted in full, since a
// single-dash option is not split there.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    testing::Values(
        BadLine{"nothing at all", {}, "no demo given"}, BadLine{"options but no demo", {"--timedemo"}, "no demo given"},
        BadLine{"unknown option", {"a.demo", "--fast"}, "unknown option '--fast'"},
        BadLine{"a single-dash option", {"-x", "a.demo"}, "unknown option '-x'"},
        BadLine{"two demos", {"a.demo", "b.demo"}, "one demo at a time: 'a.demo' and 'b.demo'"},
        BadLine{"an empty demo path", {""}, "the demo's path is empty"},
        BadLine{"--png without its directory", {"a.demo", "--png"}, "--png needs a value"},
        BadLine{"--draw-lists without its directory", {"a.demo", "--draw-lists"}, "--draw-lists needs a value"},
        BadLine{"--trace without its file", {"a.demo", "--trace"}, "--trace needs a value"},
        BadLine{"--frames without its list", {"a.demo", "--png", "d", "--frames"}, "--frames needs a value"},
        BadLine{"--every without its number", {"a.demo", "--png", "d", "--every"}, "--every needs a value"},
        BadLine{"a word for a frame",
                {"a.demo", "--png", "d", "--frames", "one"},
                "--frames expects a comma list of frame numbers, got 'one'"},
        BadLine{"a negative frame looks like an option",
                {"a.demo", "--png", "d", "--frames", "-1"},
                "--frames needs a value, got '-1', which looks like an option (write ./-1 for a path)"},
        BadLine{"an option where a value belongs is no directory",
                {"a.demo", "--png", "--timedemo"},
                "--png needs a value, got '--timedemo', which looks like an option (write ./--timedemo for a path)"},
        BadLine{"an empty value after '='", {"a.demo", "--png="}, "--png needs a value, got an empty one"},
        BadLine{"an empty value as the next argument",
                {"a.demo", "--draw-lists", ""},
                "--draw-lists needs a value, got an empty one"},
        BadLine{"'=' gives no value to a flag",
                {"a.demo", "--timedemo=yes"},
                "--timedemo takes no value, got '--timedemo=yes'"},
        BadLine{"an unknown option with a value", {"a.demo", "--fps=60"}, "unknown option '--fps'"},
        BadLine{"'=' belongs to long options alone", {"a.demo", "-h=1"}, "unknown option '-h=1'"},
        BadLine{"after '--' still one demo", {"--", "a.demo", "b.demo"}, "one demo at a time: 'a.demo' and 'b.demo'"},
        BadLine{"'--' alone is no demo", {"--"}, "no demo given"},
        BadLine{"an empty entry in the list",
                {"a.demo", "--png", "d", "--frames", "1,,2"},
                "--frames expects a comma list of frame numbers, got '1,,2'"},
        BadLine{"a trailing comma",
                {"a.demo", "--png", "d", "--frames", "1,"},
                "--frames expects a comma list of frame numbers, got '1,'"},
        BadLine{"a range is not a list",
                {"a.demo", "--png", "d", "--frames", "1-5"},
                "--frames expects a comma list of frame numbers, got '1-5'"},
        BadLine{"every 0 frames",
                {"a.demo", "--png", "d", "--every", "0"},
                "--every expects a whole number of frames from 1, got '0'"},
        BadLine{"every 2.5 frames",
                {"a.demo", "--png", "d", "--every", "2.5"},
                "--every expects a whole number of frames from 1, got '2.5'"},
        BadLine{"both ways of choosing",
                {"a.demo", "--png", "d", "--frames", "3", "--every", "2"},
                "--frames and --every both choose frames; give one of them"},
        BadLine{"frames chosen for nothing",
                {"a.demo", "--frames", "3", "--timedemo"},
                "--frames and --every choose frames for --png or --draw-lists, and neither is given"},
        BadLine{"every Nth for nothing",
                {"a.demo", "--every", "3"},
                "--frames and --every choose frames for --png or --draw-lists, and neither is given"}),
    case_name<BadLine>);

// The demo stands between options here, so its place on the line must not matter, and --timedemo
// before it must not take the next argument for a value.
TEST(CommandLine, TakesEveryOptionInAnyOrder) {
    DemoOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--timedemo", "--draw-lists", "lists", "a.demo", "--frames", "30,0,7,30", "--trace", "t.txt",
                       "--png", "views"},
                      options, error))
        << error;
    EXPECT_EQ(options.demo_path, "a.demo");
    EXPECT_EQ(options.png_dir, "views");
    EXPECT_EQ(options.draw_lists_dir, "lists");
    EXPECT_EQ(options.trace_path, "t.txt");
    EXPECT_EQ(options.frames, (std::vector<uint64_t>{0, 7, 30})) << "sorted, a repeat dropped";
    // 0 stands for "--every not given". It cannot clash with a real choice, as a typed 0 is
    // refused.
    EXPECT_EQ(options.every, 0u);
    EXPECT_TRUE(options.timedemo);
    EXPECT_FALSE(options.help);
}

// Joined and separate values are mixed on purpose: both forms must work, even on one line as in
// the second parse.
TEST(CommandLine, TakesAValueAfterAnEqualsSign) {
    DemoOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--png=views", "--draw-lists=a=b", "--every=60", "a.demo"}, options, error)) << error;
    EXPECT_EQ(options.png_dir, "views");
    EXPECT_EQ(options.draw_lists_dir, "a=b") << "only the first '=' splits";
    EXPECT_EQ(options.every, 60u);
    // Uses the same options again. The --every=60 of the first parse must be gone by now, or
    // together with --frames it would count as two ways of choosing frames.
    ASSERT_TRUE(parse({"a.demo", "--png", "d", "--frames=0,5"}, options, error)) << error;
    EXPECT_EQ(options.frames, (std::vector<uint64_t>{0, 5}));
}

// After the first "--" even a known option's name is a path. In the first row --timedemo is still
// an option and --png is the demo; in the third the second "--" is the demo. The last row has no
// "--" at all: a lone "-" counts as a path, not as an option.
TEST(CommandLine, AfterTwoDashesEverythingIsTheDemo) {
    struct Row {
        std::vector<const char *> args;
        const char *demo;
    };
    for (const Row &row : {Row{{"--timedemo", "--", "--png"}, "--png"}, Row{{"--", "-h"}, "-h"},
                           Row{{"--", "--"}, "--"}, Row{{"-"}, "-"}}) {
        // Fresh for each row, so that nothing an earlier row set can hide a failure.
        DemoOptions options;
        std::string error;
        ASSERT_TRUE(parse(row.args, options, error)) << error;
        EXPECT_EQ(options.demo_path, row.demo);
        // Catches a "-h" after the dashes that is taken both as the demo and as the option.
        EXPECT_FALSE(options.help);
        EXPECT_TRUE(options.png_dir.empty());
    }
}

// Without --version an empty line is refused with "no demo given", so the option has to lift that
// demand.
TEST(CommandLine, VersionNeedsNoDemo) {
    DemoOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--version"}, options, error)) << error;
    EXPECT_TRUE(options.version);
    EXPECT_FALSE(options.help);
}

// Sets down the defaults: empty paths, no frames listed and no flag set. Empty means not given,
// which is unambiguous because an empty value is refused on the command line.
TEST(CommandLine, TheDemoAloneAsksForNothingElse) {
    DemoOptions options;
    std::string error;
    ASSERT_TRUE(parse({"a.demo"}, options, error)) << error;
    EXPECT_EQ(options.demo_path, "a.demo");
    EXPECT_TRUE(options.png_dir.empty() && options.draw_lists_dir.empty() && options.trace_path.empty() &&
                options.frames.empty());
    EXPECT_FALSE(options.timedemo || options.help || options.version);
}

// The second line has two mistakes that would be refused without -h: it names no demo, and it
// chooses frames with no output to write them to. Both are checks of the line as a whole, and
// asking for help skips them.
TEST(CommandLine, HelpNeedsNoDemoAndSkipsTheChecksOfTheWholeLine) {
    for (const std::vector<const char *> &args : {std::vector<const char *>{"--help"}, {"-h", "--every", "3"}}) {
        DemoOptions options;
        std::string error;
        EXPECT_TRUE(parse(args, options, error)) << args[0];
        EXPECT_TRUE(options.help) << args[0];
    }
}

// Made from the options' table, the help stays what it was when it was
// written out by hand: the same lines, the second column at one place.
TEST(CommandLine, HelpListsEveryOptionInItsColumnThenTheExitStatuses) {
    // Compares the full text, so an option added, renamed or reordered has to be changed here as
    // well. The last line carries no newline; whoever prints the help must add one if it is
    // wanted.
    EXPECT_EQ(demo_help(), "Replays DEMO, a game's input written down as text, without a window, and prints the lines\n"
                           "the game prints during play.\n"
                           "\n"
                           "  --png DIR         write the view of each chosen frame as DIR/frame_NNNNNN.png\n"
                           "  --draw-lists DIR  write the draw lists of each chosen frame as DIR/frame_NNNNNN.txt\n"
                           "  --frames LIST     choose the frames in the comma list LIST, counted from 0\n"
                           "  --every N         choose frames 0, N, 2N, ...\n"
                           "  --trace FILE      write the simulation's state at the end of every frame to FILE\n"
                           "  --timedemo        after the run, print the timings of the passes\n"
                           "  -h, --help        print this help and exit\n"
                           "  --version         print the version and exit\n"
                           "  --                end the options: what follows is the demo\n"
                           "\n"
                           "A value follows its option as the next argument or after '=' (--png=DIR); it may not be\n"
                           "empty or begin with '-'. Without --frames or --every, every frame is chosen.\n"
                           "\n"
                           "Exit status: 0 when the demo ran and everything was written; 1 when a file or standard\n"
                           "output could not be written; 2 for a bad demo or a mistake on the command line.");
}

// The options are filled with leftovers first, and the parse must clear them. A kept every of 4
// would do more than linger: with neither --png nor --draw-lists given, choosing frames is an
// error.
TEST(CommandLine, AParseStartsFromNothing) {
    DemoOptions options;
    options.timedemo = true;
    options.every = 4;
    std::string error;
    ASSERT_TRUE(parse({"a.demo"}, options, error)) << error;
    EXPECT_FALSE(options.timedemo);
    EXPECT_EQ(options.every, 0u);
}

// A valid command line and the frames it picks. The rows go through the parser instead of filling
// DemoOptions by hand, so parser and frame_chosen are tested to agree on what an empty list or an
// every of 0 means.
struct Choice {
    const char *why;
    std::vector<const char *> args;
    std::vector<uint64_t> chosen; // of frames 0 to 12
};
// Serves the same purpose as the one for BadLine; each row type needs its own overload.
void PrintTo(const Choice &row, std::ostream *out) { *out << row.why; }

class FrameChoice : public testing::TestWithParam<Choice> {};

// Asks about each frame in turn and collects the answers, so a frame wrongly chosen shows up as
// well as one wrongly left out.
TEST_P(FrameChoice, ChoosesExactlyTheseFrames) {
    DemoOptions options;
    std::string error;
    // Has to stop the test on failure: the choice of a refused line means nothing.
    ASSERT_TRUE(parse(GetParam().args, options, error)) << error;
    std::vector<uint64_t> chosen;
    // 13 frames, with 12 included. That makes 13 the smallest step that picks frame 0 alone, as in
    // the table's last row; the next frame it would choose is 13.
    for (uint64_t frame = 0; frame <= 12; ++frame) {
        if (frame_chosen(options, frame)) {
            chosen.push_back(frame);
        }
    }
    EXPECT_EQ(chosen, GetParam().chosen);
}

// "12,0,5" gives 0, 5, 12 here because the loop asks in rising order; that the list itself is
// sorted is checked in the test that takes every option. Every 5th means the multiples of 5, so
// frame 0 is always among them and the fifth frame, number 4, is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameChoice,
    testing::Values(
        Choice{"no choice: every frame", {"a.demo", "--png", "d"}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        Choice{"a list, unsorted", {"a.demo", "--png", "d", "--frames", "12,0,5"}, {0, 5, 12}},
        Choice{"one frame", {"a.demo", "--draw-lists", "d", "--frames", "7"}, {7}},
        Choice{"every 5th starts at frame 0", {"a.demo", "--png", "d", "--every", "5"}, {0, 5, 10}},
        Choice{"every frame", {"a.demo", "--png", "d", "--every", "1"}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        Choice{"every 13th: frame 0 only", {"a.demo", "--png", "d", "--every", "13"}, {0}}),
    case_name<Choice>);

// Six digits are the least, not the most: 42 is padded to 000042, while 1000000 keeps its seven
// digits, as cutting them would give two frames one name. Plain text order therefore matches frame
// order up to 999999 only, since "frame_1000000" sorts before "frame_999999".
TEST(FrameFileStem, SixDigitsAtLeastSoNamesSortInFrameOrder) {
    struct Row {
        uint64_t frame;
        const char *stem;
    };
    // The largest 64-bit number, 20 digits long, shows that the frame is neither narrowed nor
    // taken as signed on its way into the name.
    for (const Row row : {Row{0, "frame_000000"}, Row{42, "frame_000042"}, Row{999999, "frame_999999"},
                          Row{1000000, "frame_1000000"}, Row{UINT64_MAX, "frame_18446744073709551615"}}) {
        EXPECT_EQ(frame_file_stem(row.frame), row.stem);
    }
}

} // namespace
} // namespace gc
