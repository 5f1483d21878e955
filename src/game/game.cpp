/*
 * Fills a Game in place, each step building on the earlier ones.
 */
#include "game/game.h"

#include "core/diagnostics.h"
#include "game/level.h"
#include "render/rendering.h"

namespace gc {

bool start_game(Game &game, const GameStart &start) {
    game.map = GC_ZEROED_BUFFER(MapCell, MAP_CELLS);
    // The world borrows the map's storage, so resizing the vector later would leave it dangling.
    game.world = World{game.map.data(), {}};
    game.assets = start.load_assets();
    if (start.open_view && !start.open_view(game.assets)) {
        return false;
    }
    if (start.picture) {
        game.z_buffer = GC_ZEROED_BUFFER(double, VIEW_WIDTH);
        game.pixels = GC_ZEROED_BUFFER(Colour, VIEW_PIXELS);
    }
    // Writes through world.map, so the world must already be set.
    build_level_walls(game.world.map);
    game.player = start_player();
    add_level_entities(game.entities);
    return true;
}

} // namespace gc
