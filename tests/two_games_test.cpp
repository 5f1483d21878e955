// Two games in one process, played frame by frame in turn: the tour and the
// play demos, each in its own Game, must each give exactly what the demo
// player gives for it alone (tests/demos/expected): the same trace line at
// every frame, the same lines on standard output, and at the frames kept there the
// same view, pixel for pixel, and the same draw lists. The play demo shows the
// minimap and collects the pickup while the tour does neither, and the pickup
// bobs with the frame counter, so state shared between the two games would
// show in the other game's trace, pictures or lists.
//
// Built against the real raylib, which reads the expected PNG files; run from
// the repository root, where the games find assets/missing.png.
#include "core/diagnostics.h"
#include "demo/demo_options.h"
#include "demo/trace.h"
#include "demo_file/demo_file.h"
#include "game/frame.h"
#include "game/game.h"
#include "game/minimap.h"
#include "render/rendering.h"

#include <raylib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace gc {
namespace {

const std::string EXPECTED = "tests/demos/expected/";

std::string file_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The draw lists of a frame as the demo player writes them: one command a
// line, the minimap's and then the collision resolver's obstacles.
std::string draw_lists_text(const FrameOutput &out) {
    const DrawList &minimap = out.minimap;
    DrawList debug;
    list_obstacles(out.obstacles, debug);
    std::string text;
    for (const auto &[name, list] : {std::pair{"minimap", &minimap}, std::pair{"debug", &std::as_const(debug)}}) {
        for (const DrawCommand &c : *list) {
            char line[128];
            std::snprintf(line, sizeof line, "%s %s %d %d %d %d %d %d %d %d\n", name,
                          c.kind == DRAW_RECTANGLE ? "rectangle" : "line", c.x0, c.y0, c.x1, c.y1, c.colour.r,
                          c.colour.g, c.colour.b, c.colour.a);
            text += line;
        }
    }
    return text;
}

// The lines of a text, each with its line end.
std::vector<std::string> lines_with_ends(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line + "\n");
    }
    return lines;
}

// Whether the view equals the PNG at `path`; says where it first differs.
testing::AssertionResult same_view(const std::string &path, const std::vector<Colour> &pixels) {
    Image image = LoadImage(path.c_str());
    if (image.data == nullptr || image.width != VIEW_WIDTH || image.height != VIEW_HEIGHT) {
        UnloadImage(image);
        return testing::AssertionFailure() << "cannot read an 800 x 450 picture from " << path;
    }
    ImageFormat(&image, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8);
    const auto *expected = static_cast<const Colour *>(image.data);
    int differing = 0;
    int first = -1;
    for (int i = 0; i < VIEW_PIXELS; ++i) {
        if (!(expected[i] == pixels[static_cast<std::size_t>(i)])) {
            first = first < 0 ? i : first;
            ++differing;
        }
    }
    UnloadImage(image);
    if (differing == 0) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << differing << " pixels differ from " << path << ", the first at ("
                                       << first % VIEW_WIDTH << ", " << first / VIEW_WIDTH << ")";
}

// One demo played in its own game, a frame at a time, with what it gave so far.
struct DemoGame {
    std::string name;
    Demo demo;
    std::set<std::string> kept_frames; // the file stems of tests/demos/expected/NAME/
    std::vector<std::string> expected_trace;
    Game game;
    FrameOutput out;
    std::size_t step = 0;
    uint32_t step_frame = 0;
    uint64_t frame = 0;
    std::string printed;

    bool done() const { return step == demo.steps.size(); }

    void play_one_frame() {
        const FrameInput input = step_input(demo.steps[step], step_frame);
        testing::internal::CaptureStdout();
        run_frame(game, out, [&](const Colour *, const DrawList &) { return input; });
        printed += testing::internal::GetCapturedStdout();
        const std::string line = trace_line(frame, game.player, game.entities, game.world.occupied_cells);
        EXPECT_EQ(line, frame < expected_trace.size() ? expected_trace[frame] : "(past the expected trace)")
            << name << " frame " << frame;
        const std::string stem = frame_file_stem(frame);
        if (kept_frames.count(stem) != 0) {
            const std::string kept = EXPECTED + name + "/" + stem;
            EXPECT_TRUE(same_view(kept + ".png", game.pixels)) << name << " frame " << frame;
            EXPECT_EQ(draw_lists_text(out), file_text(kept + ".txt")) << name << " frame " << frame;
        }
        ++frame;
        if (++step_frame == demo.steps[step].frames) {
            ++step;
            step_frame = 0;
        }
    }
};

std::unique_ptr<DemoGame> start_demo_game(const std::string &name) {
    auto played = std::make_unique<DemoGame>();
    played->name = name;
    std::string error;
    EXPECT_TRUE(read_demo_file(("demos/" + name + ".demo").c_str(), played->demo, error)) << error;
    for (const auto &entry : std::filesystem::directory_iterator(EXPECTED + name)) {
        played->kept_frames.insert(entry.path().stem().string());
    }
    EXPECT_FALSE(played->kept_frames.empty()) << "no frames kept for " << name;
    played->expected_trace = lines_with_ends(file_text(EXPECTED + name + ".trace"));
    start_game(played->game);
    return played;
}

TEST(TwoGames, PlayedInTurnEachGivesWhatItGivesAlone) {
    SetTraceLogCallback(log_to_stderr);
    SetTraceLogLevel(LOG_WARNING);
    std::unique_ptr<DemoGame> games[] = {start_demo_game("tour"), start_demo_game("play")};
    ASSERT_FALSE(HasFailure());
    while (!games[0]->done() || !games[1]->done()) {
        for (const std::unique_ptr<DemoGame> &played : games) {
            if (!played->done()) {
                played->play_one_frame();
            }
        }
        ASSERT_FALSE(HasFailure()) << "tour at frame " << games[0]->frame << ", play at frame " << games[1]->frame;
    }
    for (const std::unique_ptr<DemoGame> &played : games) {
        SCOPED_TRACE(played->name);
        EXPECT_EQ(played->frame, played->expected_trace.size());
        EXPECT_EQ(played->printed, file_text(EXPECTED + played->name + ".stdout"));
        UnloadImage(played->game.assets.missing);
    }
}

} // namespace
} // namespace gc
