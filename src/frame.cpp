#include "frame.h"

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

void render_view([[maybe_unused]] const World &world, [[maybe_unused]] const Player &player,
                 [[maybe_unused]] const Assets &assets, [[maybe_unused]] SpriteList &sprites, Colour *pixels,
                 double *z_buffer) {
    std::fill(pixels, pixels + VIEW_PIXELS, BACKGROUND);
    std::fill(z_buffer, z_buffer + VIEW_WIDTH, DEPTH_RESET);
}

void step_simulation([[maybe_unused]] World &world, [[maybe_unused]] EntityList &entities,
                     [[maybe_unused]] Player &player) {}

} // namespace gc
