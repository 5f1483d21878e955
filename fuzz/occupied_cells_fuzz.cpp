// update_world_occupied_cells and World::ray_hits with extreme positions and
// box sizes. The index lists what testing every cell against every box lists,
// and every listed index names a map cell; the hit scan also gets indices of
// 900 and more, which it must skip.
#include "fuzz_input.h"
#include "occupied_cells_reference.h"
#include "sim/occupied_cells.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    fuzz::Input in(data, size);
    std::vector<gc::MapCell> map(gc::MAP_CELLS);
    fuzz::fill_map(in, map.data());
    gc::World world{map.data(), {}};

    gc::EntityList entities;
    const unsigned count = in.below(16);
    for (unsigned i = 0; i < count; ++i) {
        entities.push_back(fuzz::entity(in));
    }
    gc::Player player{};
    player.pos = in.vec();

    gc::update_world_occupied_cells(world, entities, player);
    FUZZ_CHECK(world.occupied_cells == gc::occupied_cells_of_every_cell(entities, player));
    for (uint64_t index : world.occupied_cells) {
        FUZZ_CHECK(index < static_cast<uint64_t>(gc::MAP_CELLS));
    }
    FUZZ_CHECK(world.occupied_cells.size() <= static_cast<std::size_t>(gc::MAP_CELLS) + 1);

    const unsigned extra = in.below(8);
    for (unsigned i = 0; i < extra; ++i) {
        world.occupied_cells.push_back(in.raw<uint64_t>());
    }
    const gc::IndexList before = world.occupied_cells;
    const gc::Vec2 og = in.flag() ? player.pos : in.vec();
    const gc::Vec2 dir = in.flag() ? gc::angle_to_cart(in.single()) : in.vec();
    world.ray_hits(og, dir, &entities);
    FUZZ_CHECK(world.occupied_cells == before);
    return 0;
}
