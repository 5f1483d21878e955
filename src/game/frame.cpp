/*
 * Plays one frame in two halves on a Game that the caller owns. begin_frame raises the time,
 * rebuilds the sprite list and renders the view; simulate_frame then applies the input and moves
 * player and entities, which the next begin_frame shows. Within the view, walls are cast before
 * the floors and drawn after them, so one wall plan serves both passes.
 */
#include "game/frame.h"

#include "game/controls.h"
#include "game/minimap.h"
#include "render/rendering.h"
#include "sim/entities.h"
#include "sim/occupied_cells.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace gc {

namespace {

using Clock = std::chrono::steady_clock;

// No clock is read unless times are asked for.
Clock::time_point start_clock(const FrameTimes *times) { return times != nullptr ? Clock::now() : Clock::time_point{}; }

// The seconds since `since`, which restarts from now; 0 without times.
double lap(const FrameTimes *times, Clock::time_point &since) {
    if (times == nullptr) {
        return 0.0;
    }
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - since).count();
    since = now;
    return seconds;
}

} // namespace

void rebuild_sprite_list(EntityList &entities, SpriteList &sprites) {
    SpriteList().swap(sprites);
    const std::size_t count = entities.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A reference, not a copy, because the sprite list points into the entities' storage.
        Entity &entity = entities[i];
        if (!entity.dead) {
            sprites.push_back(entity.get_sprite());
        }
    }
}

void render_view(const World &world, const Player &player, const Assets &assets, const SpriteList &sprites,
                 SpriteOrder &order, Colour *pixels, double *z_buffer, FrameTimes *times, bool draw_floor_and_ceiling,
                 Instructions instructions) {
    Clock::time_point since = start_clock(times);
    const Camera camera = camera_of(player);
    // Reset before casting, which fills in the depths that the sprite pass reads at the end.
    std::fill(z_buffer, z_buffer + VIEW_WIDTH, DEPTH_RESET);
    WallPlan walls;
    // Cast ahead of the floors so that they can skip what the walls will cover.
    cast_walls(camera, world.map, assets, z_buffer, walls);
    const double casting = lap(times, since);
    // When the floor pass is off, the first test alone decides and the background is always
    // filled.
    if (!draw_floor_and_ceiling || !floors_cover_view(assets)) {
        fill_view(pixels, BACKGROUND);
    }
    if (draw_floor_and_ceiling) {
        raycast_floors(camera, assets, walls, pixels, instructions);
    }
    const double floors = lap(times, since);
    draw_walls(walls, pixels, instructions);
    const double drawing = lap(times, since);
    render_sprites(camera, sprites, assets, pixels, z_buffer, order, instructions);
    const double sprite_time = lap(times, since);
    if (times != nullptr) {
        times->floors = floors;
        // The floor pass runs between the two wall steps, so their laps are added: 0.002 s casting
        // and 0.003 s drawing give 0.005.
        times->walls = casting + drawing;
        times->sprites = sprite_time;
    }
}

void begin_frame(Game &game, FrameOutput &out, FrameTimes *times) {
    // Taken before simulate_frame can flip the switch, so a press of right Alt shows from the next
    // frame on.
    out.minimap_shown = game.draw_minimap;
    out.minimap.clear();
    out.obstacles.clear();
    game.time += 1;
    rebuild_sprite_list(game.entities, game.sprites);
    // An empty pixel buffer means the game was started without a picture; the view's fields in
    // times are then left as they were.
    if (!game.pixels.empty()) {
        render_view(game.world, game.player, game.assets, game.sprites, game.sprite_order, game.pixels.data(),
                    game.z_buffer.data(), times, game.draw_floor_and_ceiling);
    }
    if (out.minimap_shown) {
        list_minimap(game.world, game.player, out.minimap);
    }
}

float simulated_frame_time(float frame_time) {
    if (std::isnan(frame_time)) {
        return 0.0f;
    }
    // A 3 second stall plays as 0.25, while 0.016 passes unchanged.
    return frame_time > MAX_FRAME_TIME ? MAX_FRAME_TIME : frame_time;
}

void simulate_frame(Game &game, const FrameInput &frame_input, FrameOutput &out, FrameTimes *times) {
    Clock::time_point since = start_clock(times);
    FrameInput input = frame_input;
    input.frame_time = simulated_frame_time(frame_input.frame_time);
    toggle_minimap(input.pressed, game.draw_minimap);
    // The player moves first, so the entities and followers below work from its new position.
    update_player(game.world, game.entities, game.player, input, out.obstacles);
    update_entities(game.entities, game.player, input.frame_time, game.time);
    move_followers(game.world.map, game.entities, input.frame_time, out.obstacles);
    // Rebuilt last, from the positions the next frame's hit scan will see.
    update_world_occupied_cells(game.world, game.entities, game.player);
    const double simulation = lap(times, since);
    if (times != nullptr) {
        times->simulation = simulation;
    }
}

} // namespace gc
