// process_body_collisions with any map, 0 to 15 entities and any position,
// velocity and frame time, inside and far outside the map. The answer moves
// each axis either by its whole step or not at all. The same move made as
// the frame makes it (frame time capped, sub-stepped) never carries a body
// that starts inside the map past a wall cell in its row or column.
#include "fuzz_input.h"
#include "game/frame.h"
#include "sim/collision.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// NaN matches NaN, whatever its payload.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool inside_map(gc::Vec2 p) { return 0.0 <= p.x && p.x < gc::MAP_WIDTH && 0.0 <= p.y && p.y < gc::MAP_HEIGHT; }

// Whether a wall cell lies strictly between cells a and b of one row (or
// column): `at(k)` reads the k-th cell along it.
template <class At> bool wall_between(int a, int b, At at) {
    for (int k = std::min(a, b) + 1; k < std::max(a, b); ++k) {
        if (k >= 0 && k < gc::MAP_WIDTH && at(k) > 0) {
            return true;
        }
    }
    return false;
}

// Moves longer than this are bounded in their sub-steps (see MAX_SUB_STEPS).
constexpr double LONGEST_SPLIT_MOVE = gc::MAX_STEP_CELLS * gc::MAX_SUB_STEPS;

void check_no_wall_passed(const gc::MapCell *map, const gc::EntityList &entities, gc::Vec2 pos, gc::Body body,
                          float frame_time) {
    const double played = static_cast<double>(gc::simulated_frame_time(frame_time));
    if (!inside_map(pos) || !(std::fabs(body.vel.x * played) < LONGEST_SPLIT_MOVE) ||
        !(std::fabs(body.vel.y * played) < LONGEST_SPLIT_MOVE)) {
        return;
    }
    gc::Obstacles tested;
    const gc::Vec2 end = gc::move_body(map, entities, pos, body, nullptr, played, tested);
    if (!std::isfinite(end.x) || !std::isfinite(end.y) || std::fabs(end.x) > 1e9 || std::fabs(end.y) > 1e9) {
        return;
    }
    const int x0 = static_cast<int>(std::floor(pos.x));
    const int y0 = static_cast<int>(std::floor(pos.y));
    const int x1 = static_cast<int>(std::floor(end.x));
    const int y1 = static_cast<int>(std::floor(end.y));
    if (y0 == y1) {
        FUZZ_CHECK(!wall_between(x0, x1, [&](int x) { return map[y0 * gc::MAP_WIDTH + x]; }));
    }
    if (x0 == x1) {
        FUZZ_CHECK(!wall_between(y0, y1, [&](int y) { return map[y * gc::MAP_WIDTH + x0]; }));
    }
}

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
    gc::Obstacles tested;
    const gc::Vec2 result = gc::process_body_collisions(map.data(), entities, pos, body, self_ptr, f, tested);

    FUZZ_CHECK(same(result.x, pos.x) || same(result.x, pos.x + body.vel.x * f));
    FUZZ_CHECK(same(result.y, pos.y) || same(result.y, pos.y + body.vel.y * f));
    FUZZ_CHECK(tested.size() <= 19);
    check_no_wall_passed(map.data(), entities, pos, body, frame_time);
    return 0;
}
