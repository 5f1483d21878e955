#include "frame.h"

#include "controls.h"
#include "entities.h"
#include "minimap.h"
#include "occupied_cells.h"
#include "rendering.h"

#include <algorithm>

namespace gc {

void rebuild_sprite_list(EntityList &entities, SpriteList &sprites) {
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
                 double *z_buffer) {
    fill_view(pixels, BACKGROUND);
    if (draw_floor_and_ceiling) {
        raycast_floors(player, world.map, assets, pixels);
    }
    std::fill(z_buffer, z_buffer + VIEW_WIDTH, DEPTH_RESET);
    raycast_walls(player, world.map, assets, pixels, z_buffer);
    render_sprites(player, sprites, assets, pixels, z_buffer);
}

void step_simulation(World &world, EntityList &entities, Player &player) {
    toggle_minimap();
    update_player(world, entities, player);
    update_entities(entities, player);
    move_followers(world.map, entities);
    // Rebuilt last, from the positions the next frame's hit scan will see.
    update_world_occupied_cells(world, entities, player);
}

} // namespace gc
