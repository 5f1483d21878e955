// The recorder: frame times that read back as the very same float, steps
// merged in place while nothing changes, the header, and a recording that the
// demo reader turns back into the inputs it was made from, also when a write
// fails half-way.
#include "demo_file/demo_file.h"
#include "game/frame.h"
#include "temp_name.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace gc {
namespace {

const std::string HEADER = "# A game of gridcaster as it was played, recorded frame by frame; replay it\n"
                           "# with gridcaster_demo FILE. Frame times are the game's clock, written so that\n"
                           "# they read back as the very same float.\n"
                           "# Each line: frames, frame time in seconds, keys held, keys pressed.\n";

// A path in the temporary directory (temp_name.h), removed at the end.
struct TempPath {
    std::string path;
    explicit TempPath(const std::string &name) : path(temp_file_path("recording_test", name)) {}
    ~TempPath() { std::filesystem::remove(path); }
};

std::string contents(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

// The frame time the demo reader makes of `text` in a step line.
float read_back(const std::string &text) {
    Demo demo{};
    std::string error;
    EXPECT_TRUE(parse_demo("1 " + text + " - -\n", "t.demo", demo, error)) << error;
    return demo.steps.empty() ? std::numeric_limits<float>::quiet_NaN() : demo.steps[0].frame_time;
}

struct TimeCase {
    const char *why;
    float frame_time;
    const char *text;
};

void PrintTo(const TimeCase &row, std::ostream *out) { *out << row.why; }

class FrameTimeText : public testing::TestWithParam<TimeCase> {};

TEST_P(FrameTimeText, IsTheShortestFormAndReadsBackAsTheSameFloat) {
    const TimeCase &row = GetParam();
    EXPECT_EQ(frame_time_text(row.frame_time), row.text);
    EXPECT_EQ(bits(read_back(row.text)), bits(row.frame_time)) << row.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameTimeText,
    testing::Values(TimeCase{"zero", 0.0f, "0"}, TimeCase{"negative zero", -0.0f, "-0"},
                    TimeCase{"the smallest subnormal", std::numeric_limits<float>::denorm_min(), "1e-45"},
                    TimeCase{"a subnormal", 0x1.5p-140f, "9.42e-43"},
                    TimeCase{"the smallest normal", FLT_MIN, "1.1754944e-38"},
                    TimeCase{"a sixtieth of a second", 1.0f / 60.0f, "0.016666668"},
                    TimeCase{"the longest simulated frame", MAX_FRAME_TIME, "0.25"},
                    // Read as a double and narrowed, this one decimal lands on
                    // the midpoint of two floats and rounds to the wrong one.
                    TimeCase{"the shortest form that a double misreads", 0x1.5c87fap-84f, "7.038531e-26"},
                    TimeCase{"the largest finite float", FLT_MAX, "3.4028235e+38"}));

// Floats spread over every binade, from the subnormals to the largest.
TEST(FrameTimeText, ReadsBackAsTheSameFloatAcrossTheWholeRange) {
    for (uint32_t b = 0; b < bits(std::numeric_limits<float>::infinity()); b += 65521) {
        const float f = std::bit_cast<float>(b);
        ASSERT_EQ(bits(read_back(frame_time_text(f))), b) << frame_time_text(f);
    }
}

TEST(RecordedFrameTime, IsWhatTheSimulationPlaysWhereTheFormatCannotHoldTheFrameTime) {
    EXPECT_EQ(bits(recorded_frame_time(std::numeric_limits<float>::quiet_NaN())), bits(0.0f));
    EXPECT_EQ(bits(recorded_frame_time(std::numeric_limits<float>::infinity())), bits(MAX_FRAME_TIME));
    EXPECT_EQ(bits(recorded_frame_time(-0.5f)), bits(0.0f));
    for (const float kept : {0.0f, -0.0f, 1.0f / 60.0f, 3.0f, FLT_MAX}) {
        EXPECT_EQ(bits(recorded_frame_time(kept)), bits(kept));
    }
    EXPECT_EQ(simulated_frame_time(recorded_frame_time(std::numeric_limits<float>::infinity())),
              simulated_frame_time(std::numeric_limits<float>::infinity()));
}

constexpr float SIXTIETH = 1.0f / 60.0f;
constexpr KeysHeld NONE_HELD{};
constexpr KeysHeld W_HELD{true, false, false, false, false};
constexpr KeysHeld STRAFE_RIGHT{false, false, false, true, true};
constexpr KeysPressed NONE_PRESSED{};
constexpr KeysPressed FIRE{true, false};
constexpr KeysPressed BOTH_PRESSED{true, true};

struct Recorded {
    int failed;        // frames whose write failed
    std::string error; // the first failure's
    uint64_t frames;   // in the file, as the recording counts them
};

Recorded record_all(const std::string &path, const std::vector<FrameInput> &inputs) {
    Recording recording;
    Recorded recorded{};
    EXPECT_TRUE(open_recording(path.c_str(), recording, recorded.error)) << recorded.error;
    for (const FrameInput &input : inputs) {
        std::string error;
        if (!record_frame(recording, input, error) && recorded.failed++ == 0) {
            recorded.error = error;
        }
    }
    recorded.frames = recording.frames;
    close_recording(recording);
    return recorded;
}

// The frames of a demo file, one input each, as the demo player plays them.
std::vector<FrameInput> replayed(const std::string &path) {
    Demo demo{};
    std::string error;
    EXPECT_TRUE(read_demo_file(path.c_str(), demo, error)) << error;
    std::vector<FrameInput> frames;
    for (const DemoStep &step : demo.steps) {
        for (uint32_t i = 0; i < step.frames; ++i) {
            frames.push_back(step_input(step, i));
        }
    }
    return frames;
}

void expect_same_frames(const std::vector<FrameInput> &got, const std::vector<FrameInput> &want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const FrameInput &g = got[i];
        const FrameInput &w = want[i];
        EXPECT_EQ(bits(g.frame_time), bits(recorded_frame_time(w.frame_time))) << "frame " << i;
        EXPECT_TRUE(g.held.w == w.held.w && g.held.s == w.held.s && g.held.a == w.held.a && g.held.d == w.held.d &&
                    g.held.left_alt == w.held.left_alt)
            << "held keys of frame " << i;
        EXPECT_TRUE(g.pressed.space == w.pressed.space && g.pressed.right_alt == w.pressed.right_alt)
            << "pressed keys of frame " << i;
    }
}

TEST(Recording, WritesTheHeaderThenMergesFramesWhileTheTimeAndHeldKeysStayAndNothingIsPressed) {
    const TempPath file("merged.demo");
    const std::vector<FrameInput> inputs = {
        {W_HELD, NONE_PRESSED, SIXTIETH},
        {W_HELD, NONE_PRESSED, SIXTIETH},
        {W_HELD, NONE_PRESSED, SIXTIETH},
        // A press starts a step; the frames after it may join that step.
        {W_HELD, FIRE, SIXTIETH},
        {W_HELD, NONE_PRESSED, SIXTIETH},
        // Another frame time, by one bit.
        {W_HELD, NONE_PRESSED, std::nextafter(SIXTIETH, 1.0f)},
        // Other held keys.
        {STRAFE_RIGHT, BOTH_PRESSED, SIXTIETH},
        {NONE_HELD, NONE_PRESSED, SIXTIETH},
        // A clock that is no number, twice: one step of zeros.
        {NONE_HELD, NONE_PRESSED, std::numeric_limits<float>::quiet_NaN()},
        {NONE_HELD, NONE_PRESSED, 0.0f},
    };
    EXPECT_EQ(record_all(file.path, inputs).failed, 0);
    EXPECT_EQ(contents(file.path), HEADER + "3          0.016666668 W -\n"
                                            "2          0.016666668 W SPACE\n"
                                            "1          0.01666667 W -\n"
                                            "1          0.016666668 D,LALT SPACE,RALT\n"
                                            "1          0.016666668 - -\n"
                                            "2          0 - -\n");
    expect_same_frames(replayed(file.path), inputs);
}

// Many frames of a few times and key sets, as a player's are: the recording
// reads back as the very frames, whatever merges it made.
TEST(Recording, ParsesBackToTheInputsItWasMadeFrom) {
    const TempPath file("random.demo");
    std::mt19937 random(20261224);
    const float times[] = {SIXTIETH, SIXTIETH, SIXTIETH, 0.0166f, 0x1.5c87fap-84f, 3.0f, FLT_MAX};
    std::vector<FrameInput> inputs;
    FrameInput input{};
    for (int i = 0; i < 5000; ++i) {
        if (random() % 8 == 0) {
            input.held = {random() % 2 == 0, random() % 3 == 0, random() % 2 == 0, random() % 3 == 0,
                          random() % 4 == 0};
        }
        input.pressed = {random() % 16 == 0, random() % 32 == 0};
        if (random() % 4 == 0) {
            input.frame_time = times[random() % std::size(times)];
        }
        inputs.push_back(input);
    }
    EXPECT_EQ(record_all(file.path, inputs).failed, 0);
    expect_same_frames(replayed(file.path), inputs);
}

// A file already there, longer than the recording, holds the recording alone:
// what was there before is emptied out, not left behind the last line.
TEST(Recording, EmptiesAFileItIsMadeOver) {
    const TempPath file("over.demo");
    {
        std::ofstream old(file.path, std::ios::binary);
        for (int i = 0; i < 20; ++i) {
            old << "60         0.016666668 W,LALT SPACE,RALT\n";
        }
    }
    const std::vector<FrameInput> inputs = {{W_HELD, NONE_PRESSED, SIXTIETH}, {W_HELD, NONE_PRESSED, SIXTIETH}};
    EXPECT_EQ(record_all(file.path, inputs).failed, 0);
    EXPECT_EQ(contents(file.path), HEADER + "2          0.016666668 W -\n");
    expect_same_frames(replayed(file.path), inputs);
}

// A pipe cannot be rewritten: every frame is a line of its own, written whole.
TEST(Recording, WritesALineAFrameToWhatIsNoRegularFile) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string path = "/proc/self/fd/" + std::to_string(ends[1]);
    EXPECT_EQ(record_all(path, std::vector<FrameInput>(3, {W_HELD, NONE_PRESSED, SIXTIETH})).failed, 0);
    close(ends[1]);
    std::string text;
    char chunk[4096];
    for (ssize_t got = read(ends[0], chunk, sizeof chunk); got > 0; got = read(ends[0], chunk, sizeof chunk)) {
        text.append(chunk, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    EXPECT_EQ(text, HEADER + "1          0.016666668 W -\n"
                             "1          0.016666668 W -\n"
                             "1          0.016666668 W -\n");
}

struct OpenCase {
    const char *why;
    std::string path;
    const char *reason;
};

void PrintTo(const OpenCase &row, std::ostream *out) { *out << row.why; }

class UnrecordableDestination : public testing::TestWithParam<OpenCase> {};

TEST_P(UnrecordableDestination, IsRefusedWithThePathAndTheReason) {
    Recording recording;
    std::string error;
    EXPECT_FALSE(open_recording(GetParam().path.c_str(), recording, error));
    EXPECT_EQ(error, "cannot record to " + GetParam().path + ": " + GetParam().reason);
    EXPECT_EQ(recording.fd, -1);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnrecordableDestination,
                         testing::Values(OpenCase{"a missing directory", "/nonexistent-dir/game.demo",
                                                  "No such file or directory"},
                                         OpenCase{"a directory", "/", "Is a directory"},
                                         OpenCase{"a full device", "/dev/full", "No space left on device"}));

// The file size limit cuts writes short as a full disk does (its signal
// ignored, as the game ignores it).
struct FileSizeLimit {
    rlimit saved{};
    void (*saved_handler)(int);
    explicit FileSizeLimit(rlim_t bytes) : saved_handler(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &saved);
        const rlimit limit{bytes, saved.rlim_max};
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, saved_handler);
    }
};

TEST(Recording, AFailedWriteIsReportedOnceAndLeavesTheWholeLinesBeforeIt) {
    const TempPath file("full.demo");
    const std::string line = "1          0.016666668 W SPACE\n";
    // Never merged, as each frame presses a key: a line a frame, and the
    // limit falls in the middle of the third.
    const std::vector<FrameInput> inputs(40, {W_HELD, FIRE, SIXTIETH});
    Recorded recorded{};
    {
        const FileSizeLimit limit(HEADER.size() + 2 * line.size() + line.size() / 2);
        recorded = record_all(file.path, inputs);
    }
    EXPECT_EQ(recorded.failed, 1);
    EXPECT_EQ(recorded.error, "cannot record to " + file.path + ": File too large");
    EXPECT_EQ(recorded.frames, 2u);
    EXPECT_EQ(contents(file.path), HEADER + line + line);
    expect_same_frames(replayed(file.path), {inputs.begin(), inputs.begin() + 2});
}

TEST(Recording, KeepsMergingInPlaceWhenTheFileIsFull) {
    const TempPath file("full_merged.demo");
    const std::vector<FrameInput> inputs(100, {W_HELD, NONE_PRESSED, SIXTIETH});
    Recorded recorded{};
    {
        const FileSizeLimit limit(HEADER.size() + 27);
        recorded = record_all(file.path, inputs);
    }
    EXPECT_EQ(recorded.failed, 0) << recorded.error;
    EXPECT_EQ(recorded.frames, 100u);
    EXPECT_EQ(contents(file.path), HEADER + "100        0.016666668 W -\n");
}

} // namespace
} // namespace gc
