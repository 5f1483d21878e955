// cast_ray with any map, origin and direction. Besides the sanitizers' own
// checks, a hit must name a wall cell inside the grid and a miss must be the
// all-zero record.
#include "core/raycast.h"
#include "fuzz_input.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    fuzz::Input in(data, size);
    std::vector<gc::MapCell> map(gc::MAP_CELLS);
    fuzz::fill_map(in, map.data());
    const gc::Vec2 og = in.vec();
    const gc::Vec2 dir = in.vec();

    const gc::RaycastHit hit = gc::cast_ray(map.data(), og, dir);
    if (hit.hit) {
        FUZZ_CHECK(hit.map_pos.x >= 0 && hit.map_pos.x < gc::MAP_WIDTH);
        FUZZ_CHECK(hit.map_pos.y >= 0 && hit.map_pos.y < gc::MAP_HEIGHT);
        FUZZ_CHECK(map[hit.map_pos.y * gc::MAP_WIDTH + hit.map_pos.x] > 0);
        FUZZ_CHECK(hit.side == 0 || hit.side == 1);
    } else {
        FUZZ_CHECK(hit.dist == 0.0 && hit.side == 0 && hit.map_pos.x == 0 && hit.map_pos.y == 0);
    }
    return 0;
}
