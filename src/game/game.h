// The game's long-lived objects and all of its mutable state in one record,
// and the one start-up that every program runs: the desktop window, the demo
// player, the headless run, the tests, the benchmarks and the fuzz targets. A
// program owns its `Game` as a local for the whole run and lends it to one
// frame at a time (frame.h); nothing else keeps a reference between calls, and
// no state lives outside it, so two games run side by side in one process.
#pragma once

#include "core/assets.h"
#include "core/records.h"
#include "render/rendering.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace gc {

// Not copyable or movable: `world.map` points into `map`, and the sprite list
// into the entities' storage.
struct Game {
    std::vector<MapCell> map; // MAP_CELLS, zero-filled at start-up
    World world{};
    Assets assets;
    std::vector<double> z_buffer; // VIEW_WIDTH, or empty without a picture
    std::vector<Colour> pixels;   // VIEW_PIXELS, or empty without a picture
    Player player{};
    SpriteList sprites;
    SpriteOrder sprite_order; // the sprite pass's storage, reused from frame to frame
    EntityList entities;
    uint64_t time = 0;                  // frames started; 1 during the first frame
    bool draw_minimap = false;          // the minimap is drawn instead of the view; right Alt flips it
    bool draw_floor_and_ceiling = true; // the floor and ceiling pass runs; nothing in the game clears it

    Game() = default;
    Game(const Game &) = delete;
    Game &operator=(const Game &) = delete;
};

// What a program chooses about its start-up.
struct GameStart {
    // Makes the asset store: the full `load_assets` for the game, which
    // prints the store's lines; just the missing image for the tools. A
    // program hands them the folders its image is looked for in.
    std::function<Assets()> load_assets = [] { return load_missing_image_only(); };
    // The program's step between the asset store and the level: the window
    // opens its view texture and runs the asset check there. Answering false
    // ends the start-up before the level is built.
    std::function<bool(const Assets &)> open_view;
    // Without a picture no pixel or depth buffer is made and frames only
    // simulate (long headless runs).
    bool picture = true;
};

// The start-up in the game's order: the world with its zero-filled map, the
// asset store, the program's `open_view`, the depth and pixel buffers, then
// the level's walls, the player and the two entities. Answers false, with the
// level unbuilt, when `open_view` does.
bool start_game(Game &game, const GameStart &start = {});

} // namespace gc
