/*
 * Runs a frame in two halves over the objects that FrameState points to. draw_frame raises the
 * time, rebuilds the sprite list and renders, so the picture shows what the previous simulation
 * left; simulate_frame then applies the input and moves everything. Both halves fill one
 * FrameOutput, which only draw_frame empties, so draw_frame comes first.
 */
#include "frame.h"

#include "controls.h"
#include "entities.h"
#include "minimap.h"
#include "occupied_cells.h"
#include "rendering.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace gc {

namespace {

using Clock = std::chrono::steady_clock;

// No clock is read unless times are asked for.
Clock::time_point start_clock(const FrameTimes *times) { return times != nullptr ? Clock::now() : Clock::time_point{}; }

// Stores the seconds since `since` in the field and restarts from now.
void lap(FrameTimes *times, double FrameTimes::*field, Clock::time_point &since) {
    if (times == nullptr) {
        return;
    }
    const Clock::time_point now = Clock::now();
    times->*field = std::chrono::duration<double>(now - since).count();
    // The reading that ends one pass also starts the next, so no time is lost between laps.
    since = now;
}

} // namespace

void rebuild_sprite_list(EntityList &entities, SpriteList &sprites) {
    // Swapping with a temporary hands it the old storage, which is freed at the end of the
    // statement; clear() would keep the capacity.
    SpriteList().swap(sprites);
    const std::size_t count = entities.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entity &entity = entities[i];
        if (!entity.dead) {
            sprites.push_back(entity.get_sprite());
        }
    }
}

void render_view(const World &world, const Player &player, const Assets &assets, SpriteList &sprites, Colour *pixels,
                 double *z_buffer, FrameTimes *times) {
    Clock::time_point since = start_clock(times);
    // Without this fill, pixels that no floor or ceiling covers would keep the last frame's
    // colours.
    if (!draw_floor_and_ceiling || !floors_cover_view(assets)) {
        fill_view(pixels, BACKGROUND);
    }
    if (draw_floor_and_ceiling) {
        raycast_floors(player, world.map, assets, pixels);
    }
    lap(times, &FrameTimes::floors, since);
    // Must come before the walls, or depths from the last frame could hide this frame's sprites.
    std::fill(z_buffer, z_buffer + VIEW_WIDTH, DEPTH_RESET);
    raycast_walls(player, world.map, assets, pixels, z_buffer);
    lap(times, &FrameTimes::walls, since);
    render_sprites(player, sprites, assets, pixels, z_buffer);
    lap(times, &FrameTimes::sprites, since);
}

void draw_frame(const FrameState &state, FrameOutput &out, FrameTimes *times) {
    out.minimap.clear();
    out.debug.clear();
    time += 1;
    rebuild_sprite_list(*state.entities, *state.sprites);
    // Without a pixel buffer the time and sprite list still advance, and the view's fields in
    // times stay untouched.
    if (state.pixels != nullptr) {
        render_view(*state.world, *state.player, *state.assets, *state.sprites, state.pixels, state.z_buffer, times);
    }
    if (draw_minimap) {
        list_minimap(*state.world, *state.player, out.minimap);
    }
}

float simulated_frame_time(float frame_time) {
    // Tested first because a NaN compares false with everything and would pass through the cap
    // below.
    if (std::isnan(frame_time)) {
        return 0.0f;
    }
    return frame_time > MAX_FRAME_TIME ? MAX_FRAME_TIME : frame_time;
}

void simulate_frame(const FrameState &state, const FrameInput &frame_input, FrameOutput &out, FrameTimes *times) {
    Clock::time_point since = start_clock(times);
    FrameInput input = frame_input;
    input.frame_time = simulated_frame_time(frame_input.frame_time);
    World &world = *state.world;
    toggle_minimap(input.pressed);
    update_player(world, *state.entities, *state.player, input, out.debug);
    // Runs after update_player, so entities react to where the player now stands.
    update_entities(*state.entities, *state.player, input.frame_time);
    move_followers(world.map, *state.entities, input.frame_time, out.debug);
    // Rebuilt last, from the positions the next frame's hit scan will see.
    update_world_occupied_cells(world, *state.entities, *state.player);
    lap(times, &FrameTimes::simulation, since);
}

} // namespace gc
