// A scripted play-through of the start level, with a follower added, run
// frame by frame as the program runs it (keys and frame time scripted in the
// raylib double), with every raylib drawing call and
// every printed line written to a log. The log must equal the one recorded in
// tests/golden/playthrough_calls.txt: the window's pixels (as hashes of the
// uploads) and the order and arguments of every drawing call stay exactly as
// they are. GRIDCASTER_REGENERATE_GOLDENS=1 rewrites the file instead.
#include "case_name.h"
#include "game/frame.h"
#include "game/game.h"
#include "game/input.h"
#include "platform/window.h"
#include "play_fixture.h"
#include "printed.h"
#include "raylib_double.h"
#include "render/rendering.h"
#include "render_scenes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace gc {
namespace {

struct ScriptStep {
    int frames;
    float frame_time;
    std::vector<int> held;
    std::vector<int> pressed; // on the step's first frame
};

// Frame times of 1/60 and 1/30 s keep every move under half a cell.
const std::vector<ScriptStep> SCRIPT = {
    {3, 1.0f / 60.0f, {}, {}},
    {1, 1.0f / 60.0f, {}, {KEY_RIGHT_ALT}},       // minimap on
    {12, 1.0f / 60.0f, {KEY_S}, {}},              // walking under the minimap
    {4, 1.0f / 60.0f, {KEY_LEFT_ALT, KEY_D}, {}}, // strafing under the minimap
    {1, 1.0f / 60.0f, {}, {KEY_RIGHT_ALT}},       // minimap off
    {1, 1.0f / 60.0f, {}, {KEY_SPACE}},           // no gun yet
    {50, 1.0f / 60.0f, {KEY_S}, {}},
    {30, 1.0f / 60.0f, {KEY_LEFT_ALT, KEY_D}, {}}, // strafing onto the pickup
    {10, 1.0f / 60.0f, {}, {KEY_SPACE}},
    {8, 1.0f / 30.0f, {KEY_A}, {}},
    {2, 1.0f / 30.0f, {}, {KEY_SPACE}},
    {12, 1.0f / 30.0f, {KEY_W, KEY_LEFT_ALT, KEY_A}, {}},
    {1, 1.0f / 60.0f, {}, {KEY_RIGHT_ALT}},
    {6, 1.0f / 60.0f, {KEY_W, KEY_S}, {KEY_SPACE}},
};

std::string golden_path() { return std::string(GOLDEN_DIR) + "/playthrough_calls.txt"; }

std::vector<std::string> read_lines(const std::string &path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> play_through() {
    raylib_double::reset();

    Game game;
    start_game(game, {[] {
                          Assets assets;
                          assets.missing = render_scenes::standard_texture();
                          return assets;
                      },
                      {},
                      true});
    game.entities.push_back(Entity{new_sprite(2, 0.0, {1.0, 1.0}), {8.0, 12.0}, FOLLOWER, new_body(1.0, 1.0), false});
    const Texture tex{1, VIEW_WIDTH, VIEW_HEIGHT, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    FrameOutput out;

    std::vector<std::string> log;
    PendingPresses presses{};
    int frame = 0;
    for (const ScriptStep &step : SCRIPT) {
        for (int k = 0; k < step.frames; ++k) {
            raylib_double::set_frame_time(step.frame_time);
            for (const int key : step.held) {
                raylib_double::hold_key(key);
            }
            if (k == 0) {
                for (const int key : step.pressed) {
                    raylib_double::press_key(key);
                }
            }
            raylib_double::clear_call_log();
            const std::string printed =
                stdout_of([&] { play_frame(game, out, tex, nullptr, [&] { return read_frame_input(presses); }); });
            log.push_back("frame " + std::to_string(frame++));
            log.insert(log.end(), raylib_double::call_log().begin(), raylib_double::call_log().end());
            for (const std::string &line : lines_of(printed)) {
                log.push_back("stdout " + line);
            }
            raylib_double::next_frame();
            for (const int key : step.held) {
                raylib_double::release_key(key);
            }
            for (const int key : step.pressed) {
                raylib_double::release_key(key);
            }
        }
    }
    UnloadImage(game.assets.missing);
    return log;
}

TEST(FrameCalls, ScriptedPlayThroughDrawsAndPrintsExactlyAsRecorded) {
    const std::vector<std::string> log = play_through();

    // The script does what it is for: the pickup is collected, then shots are fired.
    std::vector<std::string> printed;
    for (const std::string &line : log) {
        if (line.rfind("stdout ", 0) == 0) {
            printed.push_back(line.substr(7));
        }
    }
    ASSERT_GE(printed.size(), 2u);
    EXPECT_EQ(printed.front(), "TODO: implement picking up items.");
    for (std::size_t i = 1; i < printed.size(); ++i) {
        EXPECT_TRUE(printed[i] == "Raycast hits" || printed[i] == "Raycast MISSES") << printed[i];
    }

    if (std::getenv("GRIDCASTER_REGENERATE_GOLDENS") != nullptr) {
        std::ofstream out(golden_path());
        for (const std::string &line : log) {
            out << line << '\n';
        }
        GTEST_SKIP() << "rewrote " << golden_path();
    }
    const std::vector<std::string> expected = read_lines(golden_path());
    ASSERT_FALSE(expected.empty()) << "no recorded log at " << golden_path();
    for (std::size_t i = 0; i < expected.size() && i < log.size(); ++i) {
        ASSERT_EQ(log[i], expected[i]) << "line " << i + 1 << " of " << golden_path();
    }
    EXPECT_EQ(log.size(), expected.size());
}

TEST(WindowEdge, ReadsHeldKeysPressesAndTheFrameTimeIntoOneRecord) {
    raylib_double::reset();
    raylib_double::set_frame_time(0.125f);
    raylib_double::hold_key(KEY_S);
    raylib_double::hold_key(KEY_LEFT_ALT);
    raylib_double::press_key(KEY_SPACE);
    PendingPresses presses{};
    FrameInput input = read_frame_input(presses);
    EXPECT_FALSE(input.held.w);
    EXPECT_TRUE(input.held.s);
    EXPECT_FALSE(input.held.a);
    EXPECT_FALSE(input.held.d);
    EXPECT_TRUE(input.held.left_alt);
    EXPECT_TRUE(input.pressed.space);
    EXPECT_FALSE(input.pressed.right_alt);
    EXPECT_EQ(input.frame_time, 0.125f);

    // Space still down in the next frame is no new press; right Alt is.
    raylib_double::next_frame();
    raylib_double::press_key(KEY_RIGHT_ALT);
    input = read_frame_input(presses);
    EXPECT_FALSE(input.pressed.space);
    EXPECT_TRUE(input.pressed.right_alt);
    EXPECT_FALSE(input.held.d) << "right Alt is not the D key";
}

// What raylib saw between frames (its key state and queue of presses) and
// the presses of the next frames. A frame takes one press of each key.
struct PressCase {
    const char *why;
    std::vector<std::pair<void (*)(int), int>> before_first_frame;
    std::vector<KeysPressed> frames;
    bool focused_before = true; // whether the window had the focus before the first frame
};

void PrintTo(const PressCase &c, std::ostream *os) { *os << c.why; }

class PressesNeverLost : public ::testing::TestWithParam<PressCase> {};

TEST_P(PressesNeverLost, EachPressActsInAFrameOfItsOwn) {
    const PressCase &c = GetParam();
    raylib_double::reset();
    for (const auto &[script, key] : c.before_first_frame) {
        script(key);
    }
    PendingPresses presses{{}, c.focused_before};
    for (std::size_t frame = 0; frame < c.frames.size(); ++frame) {
        const FrameInput input = read_frame_input(presses);
        EXPECT_EQ(input.pressed.space, c.frames[frame].space) << "Space in frame " << frame;
        EXPECT_EQ(input.pressed.right_alt, c.frames[frame].right_alt) << "right Alt in frame " << frame;
        raylib_double::next_frame();
    }
}

constexpr KeysPressed NONE{false, false};
constexpr KeysPressed SPACE{true, false};
constexpr KeysPressed RIGHT_ALT{false, true};
constexpr KeysPressed BOTH{true, true};
const auto tap = raylib_double::tap_key;
const auto press = raylib_double::press_key;
const auto hold = raylib_double::hold_key;

INSTANTIATE_TEST_SUITE_P(
    Cases, PressesNeverLost,
    ::testing::Values(
        // The fault raylib's IsKeyPressed has: down and up again before the
        // frame looks, so neither this frame's state nor the last one's has it.
        PressCase{"tapped within a frame", {{tap, KEY_SPACE}}, {SPACE, NONE}},
        PressCase{"held on after its press", {{press, KEY_RIGHT_ALT}}, {RIGHT_ALT, NONE, NONE}},
        PressCase{"down since an earlier frame", {{hold, KEY_SPACE}}, {NONE}},
        // Two toggles of the minimap must leave it as it was: the second press
        // waits for the next frame instead of merging into the first.
        PressCase{
            "tapped twice within a frame", {{tap, KEY_RIGHT_ALT}, {tap, KEY_RIGHT_ALT}}, {RIGHT_ALT, RIGHT_ALT, NONE}},
        PressCase{"two keys tapped together",
                  {{tap, KEY_SPACE}, {tap, KEY_RIGHT_ALT}, {tap, KEY_SPACE}},
                  {BOTH, SPACE, NONE}},
        // Keys that act while held, and keys the game does not read, are no presses.
        PressCase{"other keys tapped", {{tap, KEY_W}, {tap, KEY_LEFT_ALT}, {tap, KEY_ESCAPE}}, {NONE}},
        // Down, up and down again, still held: as the window gains the focus,
        // SDL's replay of a held Alt, one press; with the focus, a tap and then
        // a press within one frame, two.
        PressCase{"an Alt held as the window gains the focus",
                  {{press, KEY_RIGHT_ALT}, {tap, KEY_RIGHT_ALT}},
                  {RIGHT_ALT, NONE},
                  false},
        PressCase{"a tap and a press held on within a frame",
                  {{press, KEY_RIGHT_ALT}, {tap, KEY_RIGHT_ALT}},
                  {RIGHT_ALT, RIGHT_ALT, NONE}},
        PressCase{
            "taps as the window gains the focus", {{tap, KEY_SPACE}, {tap, KEY_SPACE}}, {SPACE, SPACE, NONE}, false}),
    case_name<PressCase>);

TEST(WindowEdge, IssuesADrawListInOrderWithItsColours) {
    raylib_double::reset();
    DrawList list;
    draw_rectangle(list, 1, 2, 3, 4, Colour{5, 6, 7, 8});
    draw_line(list, -1, -2, 30, 40, Colour{9, 10, 11, 12});
    draw_rectangle(list, 0, 0, 50, 50, Colour{255, 0, 0, 255});
    issue_draw_list(list);
    const std::vector<std::string> expected = {
        "DrawRectangle 1 2 3 4 5 6 7 8",
        "DrawLine -1 -2 30 40 9 10 11 12",
        "DrawRectangle 0 0 50 50 255 0 0 255",
    };
    EXPECT_EQ(raylib_double::call_log(), expected);
}

} // namespace
} // namespace gc
