// A long run of the game's frame without a window: a million frames of the
// simulation (the count can be changed through GRIDCASTER_HEADLESS_FRAMES)
// and the 3-D view rendered every RENDER_EVERY-th frame, with the player
// armed, far outside the map, and the keys held in changing patterns. A full
// render costs about fifty simulation steps, so rendering every frame would
// stretch the run from about a minute to about an hour. The state must stay
// sane and bounded all along, every frame lent the picture must render the
// view, and every line printed must be a shot's, a miss for a shot fired
// from beyond the caster's reach.
#include "game/frame.h"
#include "game/game.h"
#include "game/input.h"
#include "play_fixture.h"
#include "printed.h"
#include "raylib_double.h"
#include "render/rendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

namespace gc {
namespace {

constexpr int RENDER_EVERY = 1000;
constexpr int PATTERN_FRAMES = 600;

uint64_t frame_count() {
    const char *text = std::getenv("GRIDCASTER_HEADLESS_FRAMES");
    return text != nullptr ? std::strtoull(text, nullptr, 10) : 1000000;
}

// The input of frame `frame`, by its place in a 10-second pattern at 60
// frames a second: walk, walk and turn, spin, strafe, walk with S overriding
// W. Space goes down once a pattern, right Alt once every five patterns.
FrameInput input_of(uint64_t frame) {
    FrameInput input{};
    input.frame_time = 1.0f / 60.0f;
    const uint64_t at = frame % PATTERN_FRAMES;
    if (at < 300) {
        input.held.w = true;
    } else if (at < 360) {
        input.held.w = input.held.d = true;
    } else if (at < 420) {
        input.held.a = true;
    } else if (at < 480) {
        input.held.left_alt = input.held.d = true;
    } else {
        input.held.w = input.held.s = true;
    }
    input.pressed.space = at == 100;
    input.pressed.right_alt = frame % (5 * PATTERN_FRAMES) == 0;
    return input;
}

// How far p lies outside the map, in cells along the farther axis.
double distance_outside_map(Vec2 p) {
    const double dx = p.x < 0.0 ? -p.x : (p.x > MAP_WIDTH ? p.x - MAP_WIDTH : 0.0);
    const double dy = p.y < 0.0 ? -p.y : (p.y > MAP_HEIGHT ? p.y - MAP_HEIGHT : 0.0);
    return dx > dy ? dx : dy;
}

TEST(HeadlessRun, MillionFramesFarOutsideTheMapStaySaneAndBounded) {
    Game game;
    start_game(game, {[] {
                          Assets assets;
                          assets.missing = raylib_double::make_image(64, 64, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8, 90);
                          return assets;
                      },
                      {},
                      true});
    World &world = game.world;
    EntityList &entities = game.entities;
    Player &player = game.player;
    // A follower too, which chases the player out of the map.
    entities.push_back(Entity{new_sprite(4, 0.0, {1.0, 1.0}), {10.0, 20.0}, FOLLOWER, new_body(1.0, 1.0), false});
    player.pos = {-2000.5, 3000.25};
    player.gun = PISTOL;
    // Most frames run without their picture: a game without pixels skips the
    // view, so the pixels are lent to it only on the frames that render.
    std::vector<Colour> picture;
    picture.swap(game.pixels);
    FrameOutput output;

    const uint64_t frames = frame_count();
    // For each shot in turn, whether it was fired from beyond the caster's reach.
    std::vector<bool> shot_from_afar;
    uint64_t renders_far_away = 0;
    // GoogleTest prints a failure where it happens, here into the captured
    // output, which is therefore shown when the run fails.
    const std::string out = stdout_of([&] {
        for (uint64_t frame = 1; frame <= frames; ++frame) {
            const bool render = frame % RENDER_EVERY == 0;
            const FrameInput input = input_of(frame);
            if (render) {
                picture.swap(game.pixels);
                // No frame leaves a negative depth, so one left here is a view
                // the frame did not render.
                std::fill(game.z_buffer.begin(), game.z_buffer.end(), -1.0);
            }
            if (input.pressed.space) {
                shot_from_afar.push_back(distance_outside_map(player.pos) > 60.0);
            }
            run_frame(game, output, [&](const Colour *, const DrawList &) { return input; });
            if (render) {
                picture.swap(game.pixels);
                // More than 51 cells away no ray reaches the grid within the
                // caster's step limit: no wall anywhere in the view.
                const bool far_away = distance_outside_map(player.pos) > 60.0;
                renders_far_away += far_away ? 1 : 0;
                for (const double depth : game.z_buffer) {
                    ASSERT_GE(depth, 0.0) << "frame " << frame;
                    if (far_away) {
                        ASSERT_EQ(depth, DEPTH_RESET) << "frame " << frame;
                    }
                }
                ASSERT_EQ(game.sprites.size(), entities.size()) << "frame " << frame;
            }
            ASSERT_TRUE(std::isfinite(player.pos.x) && std::isfinite(player.pos.y)) << "frame " << frame;
            ASSERT_TRUE(std::isfinite(player.dir)) << "frame " << frame;
            ASSERT_LE(world.occupied_cells.size(), 13u) << "frame " << frame;
            for (const uint64_t index : world.occupied_cells) {
                ASSERT_LT(index, static_cast<uint64_t>(MAP_CELLS)) << "frame " << frame;
            }
        }
    });
    ASSERT_FALSE(HasFatalFailure()) << out;

    EXPECT_EQ(game.time, frames);
    EXPECT_GT(distance_outside_map(player.pos), 60.0) << "the player came back to the map";
    EXPECT_GT(distance_outside_map(entities[2].pos), 60.0) << "the follower did not follow";
    EXPECT_FALSE(entities[1].dead) << "the pickup, inside the map, was collected from outside it";
    // A million small turns: the camera plane keeps its length.
    EXPECT_NEAR(length(player.camera_plane), 0.66, 1e-9);
    EXPECT_LE(world.occupied_cells.capacity(), 64u);
    EXPECT_GT(renders_far_away, frames / RENDER_EVERY * 9 / 10);

    const std::vector<std::string> lines = lines_of(out);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_TRUE(lines[i] == "Raycast hits" || lines[i] == "Raycast MISSES") << "line " << i + 1 << ": " << lines[i];
    }
    ASSERT_EQ(lines.size(), shot_from_afar.size()) << "one line per shot";
    // The hit scan casts as far as the walls are drawn: beyond that nothing is hit.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (shot_from_afar[i]) {
            EXPECT_EQ(lines[i], "Raycast MISSES") << "shot " << i + 1;
        }
    }
    UnloadImage(game.assets.missing);
}

} // namespace
} // namespace gc
