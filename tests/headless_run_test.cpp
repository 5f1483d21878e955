// A long run of the game's frame without a window: a million frames of the
// simulation (the count can be changed through GRIDCASTER_HEADLESS_FRAMES)
// and the 3-D view rendered every RENDER_EVERY-th frame, with the player
// armed, far outside the map, and the keys held in changing patterns. A full
// render costs about fifty simulation steps, so rendering every frame would
// stretch the run from about a minute to about an hour. The state must stay
// sane and bounded all along, and every line printed must be one of the
// game's.
#include "controls.h"
#include "frame.h"
#include "level.h"
#include "minimap.h"
#include "raylib_double.h"
#include "rendering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace gc {
namespace {

constexpr int RENDER_EVERY = 1000;
constexpr int PATTERN_FRAMES = 600;
constexpr int KEYS[] = {KEY_CODE_W,        KEY_CODE_S,     KEY_CODE_A,        KEY_CODE_D,
                        KEY_CODE_LEFT_ALT, KEY_CODE_SPACE, KEY_CODE_RIGHT_ALT};

uint64_t frame_count() {
    const char *text = std::getenv("GRIDCASTER_HEADLESS_FRAMES");
    return text != nullptr ? std::strtoull(text, nullptr, 10) : 1000000;
}

// The keys held in frame `frame`, by its place in a 10-second pattern: walk,
// walk and turn, spin, strafe, walk with S overriding W. Space goes down once
// a pattern, right Alt once every five patterns.
void set_keys(uint64_t frame) {
    for (const int key : KEYS) {
        raylib_double::release_key(key);
    }
    const uint64_t at = frame % PATTERN_FRAMES;
    std::vector<int> held;
    if (at < 300) {
        held = {KEY_CODE_W};
    } else if (at < 360) {
        held = {KEY_CODE_W, KEY_CODE_D};
    } else if (at < 420) {
        held = {KEY_CODE_A};
    } else if (at < 480) {
        held = {KEY_CODE_LEFT_ALT, KEY_CODE_D};
    } else {
        held = {KEY_CODE_W, KEY_CODE_S};
    }
    for (const int key : held) {
        raylib_double::hold_key(key);
    }
    if (at == 100) {
        raylib_double::press_key(KEY_CODE_SPACE);
    }
    if (frame % (5 * PATTERN_FRAMES) == 0) {
        raylib_double::press_key(KEY_CODE_RIGHT_ALT);
    }
}

// How far p lies outside the map, in cells along the farther axis.
double distance_outside_map(Vec2 p) {
    const double dx = p.x < 0.0 ? -p.x : (p.x > MAP_WIDTH ? p.x - MAP_WIDTH : 0.0);
    const double dy = p.y < 0.0 ? -p.y : (p.y > MAP_HEIGHT ? p.y - MAP_HEIGHT : 0.0);
    return dx > dy ? dx : dy;
}

TEST(HeadlessRun, MillionFramesFarOutsideTheMapStaySaneAndBounded) {
    raylib_double::reset();
    time = 0;
    draw_minimap = false;
    draw_floor_and_ceiling = true;

    std::vector<MapCell> map(MAP_CELLS, 0);
    World world{map.data(), {}};
    build_level_walls(world.map);
    EntityList entities;
    add_level_entities(entities);
    // A follower too, which chases the player out of the map.
    entities.push_back(Entity{new_sprite(4, 0.0, {1.0, 1.0}), {10.0, 20.0}, FOLLOWER, new_body(1.0, 1.0), false});
    Player player = start_player();
    player.pos = {-2000.5, 3000.25};
    player.gun = PISTOL;

    Assets assets;
    assets.missing = raylib_double::make_image(64, 64, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8, 90);
    std::vector<Colour> pixels(VIEW_PIXELS);
    std::vector<double> z_buffer(VIEW_WIDTH);
    SpriteList sprites;

    const uint64_t frames = frame_count();
    uint64_t shots = 0;
    uint64_t renders = 0;
    uint64_t renders_far_away = 0;
    testing::internal::CaptureStdout();
    for (uint64_t frame = 1; frame <= frames; ++frame) {
        time += 1;
        rebuild_sprite_list(entities, sprites);
        if (frame % RENDER_EVERY == 0) {
            render_view(world, player, assets, sprites, pixels.data(), z_buffer.data());
            if (draw_minimap) {
                draw_minimap_overlay(world, player);
            }
            ++renders;
            // More than 51 cells away no ray reaches the grid within the
            // caster's step limit: no wall anywhere in the view.
            if (distance_outside_map(player.pos) > 60.0) {
                ++renders_far_away;
                for (const double depth : z_buffer) {
                    ASSERT_EQ(depth, DEPTH_RESET) << "frame " << frame;
                }
            }
            ASSERT_EQ(sprites.size(), entities.size()) << "frame " << frame;
        }
        set_keys(frame);
        shots += IsKeyPressed(KEY_CODE_SPACE) ? 1 : 0;
        step_simulation(world, entities, player);
        raylib_double::next_frame();
        raylib_double::clear_drawing();

        ASSERT_TRUE(std::isfinite(player.pos.x) && std::isfinite(player.pos.y)) << "frame " << frame;
        ASSERT_TRUE(std::isfinite(player.dir)) << "frame " << frame;
        ASSERT_LE(world.occupied_cells.size(), 13u) << "frame " << frame;
        for (const uint64_t index : world.occupied_cells) {
            ASSERT_LT(index, static_cast<uint64_t>(MAP_CELLS)) << "frame " << frame;
        }
    }
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(time, frames);
    EXPECT_GT(distance_outside_map(player.pos), 60.0) << "the player came back to the map";
    EXPECT_GT(distance_outside_map(entities[2].pos), 60.0) << "the follower did not follow";
    EXPECT_FALSE(entities[1].dead) << "the pickup, inside the map, was collected from outside it";
    // A million small turns: the camera plane keeps its length.
    EXPECT_NEAR(length(player.camera_plane), 0.66, 1e-9);
    EXPECT_LE(world.occupied_cells.capacity(), 64u);
    EXPECT_EQ(renders, frames / RENDER_EVERY);
    EXPECT_GT(renders_far_away, renders * 9 / 10);

    std::istringstream lines(out);
    std::string line;
    uint64_t printed = 0;
    while (std::getline(lines, line)) {
        ++printed;
        ASSERT_TRUE(line == "Raycast hits" || line == "Raycast MISSES") << "line " << printed << ": " << line;
    }
    EXPECT_EQ(printed, shots) << "one line per shot";
    EXPECT_GT(shots, frames / PATTERN_FRAMES - 1);
    UnloadImage(assets.missing);
}

} // namespace
} // namespace gc
