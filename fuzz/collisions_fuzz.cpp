// process_body_collisions with any map, 0 to 15 entities and any position,
// velocity and frame time, inside and far outside the map. The answer moves
// each axis either by its whole step or not at all.
#include "collision.h"
#include "fuzz_input.h"

#include <cmath>
#include <vector>

namespace {

// NaN matches NaN, whatever its payload.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::silence_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    fuzz::Input in(data, size);
    std::vector<gc::MapCell> map(gc::MAP_CELLS);
    fuzz::fill_map(in, map.data());
    const float frame_time = in.single();

    gc::EntityList entities;
    const unsigned count = in.below(16);
    for (unsigned i = 0; i < count; ++i) {
        entities.push_back(fuzz::entity(in));
    }
    const gc::Vec2 pos = in.vec();
    gc::Body body = gc::new_body(0.2, 0.2);
    body.vel = in.vec();
    const unsigned self = in.below(count + 1);
    const gc::Entity *self_ptr = self < count ? &entities[self] : nullptr;

    const double f = static_cast<double>(frame_time);
    gc::DrawList debug;
    const gc::Vec2 result = gc::process_body_collisions(map.data(), entities, pos, body, self_ptr, f, debug);

    FUZZ_CHECK(same(result.x, pos.x) || same(result.x, pos.x + body.vel.x * f));
    FUZZ_CHECK(same(result.y, pos.y) || same(result.y, pos.y + body.vel.y * f));
    FUZZ_CHECK(debug.size() <= 19);
    return 0;
}
