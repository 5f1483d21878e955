// Turning a libFuzzer input into game values. The input is read front to back
// (so seed files are easy to write by hand: a selector byte, then the bytes it
// asks for) and reads past its end give zeros. Numbers favour what breaks
// numeric code: zeros of both signs, denormals, values near the edges of the
// int, int64 and uint64 ranges, huge, infinite and NaN values, and short
// fixed-point values around the 30 x 30 map.
#pragma once

#include "core/records.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace fuzz {

// A broken property: the input that produced it is a finding.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition);                      \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

class Input {
  public:
    Input(const uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    uint8_t byte() { return size_ > 0 ? (--size_, *data_++) : 0; }
    bool flag() { return (byte() & 1) != 0; }
    // A value in [0, bound).
    unsigned below(unsigned bound) { return bound == 0 ? 0 : byte() % bound; }

    template <class T> T raw() {
        uint8_t bytes[sizeof(T)] = {};
        for (uint8_t &b : bytes) {
            b = byte();
        }
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }

    // Selector byte: the low four bits pick the kind, bit 4 negates it.
    double number() {
        const uint8_t selector = byte();
        const double magnitude = kind(selector & 0x0f);
        return (selector & 0x10) != 0 ? -magnitude : magnitude;
    }

    float single() {
        if (flag()) {
            return raw<float>();
        }
        return static_cast<float>(number());
    }

    gc::Vec2 vec() {
        const double x = number();
        return {x, number()};
    }

    bool exhausted() const { return size_ == 0; }

  private:
    double kind(unsigned k) {
        switch (k) {
        case 0:
            return raw<double>();
        case 1:
            return 0.0;
        case 2:
            return std::numeric_limits<double>::denorm_min();
        case 3:
            return 1e-12 * (1 + byte());
        case 4:
            return 1e300;
        case 5:
            return DBL_MAX;
        case 6:
            return std::numeric_limits<double>::infinity();
        case 7:
            return std::numeric_limits<double>::quiet_NaN();
        case 8:
            // Just inside and beyond the int range.
            return 2147483647.0 + byte() / 64.0;
        case 9:
            return 9223372036854775807.0 * (1.0 + byte() / 256.0);
        case 10:
            return 1e9 * (1 + byte());
        case 11:
            // A map coordinate on or right next to a grid line.
            return byte() % 32 + (static_cast<int>(byte() % 3) - 1) * 1e-9;
        default:
            // Fixed point, 1/256 resolution, about -128 to 128: the map and its surroundings.
            return raw<int16_t>() / 256.0;
        }
    }

    const uint8_t *data_;
    std::size_t size_;
};

// A 30 x 30 map: empty, the start-up level, or cells from the input
// (negative values included, which count as floor), picked by one byte.
inline void fill_map(Input &in, gc::MapCell *map) {
    const unsigned mode = in.below(4);
    for (int i = 0; i < gc::MAP_CELLS; ++i) {
        map[i] = 0;
    }
    if (mode == 0) {
        return;
    }
    if (mode == 1) {
        for (int y = 0; y < gc::MAP_HEIGHT; ++y) {
            for (int x = 0; x < gc::MAP_WIDTH; ++x) {
                if ((y == 0 && x != 0) || x == y) {
                    map[y * gc::MAP_WIDTH + x] = 3;
                }
            }
        }
        map[5 * gc::MAP_WIDTH + 1] = 3;
        return;
    }
    if (mode == 2) {
        // A few cells anywhere.
        const unsigned count = in.below(32);
        for (unsigned i = 0; i < count; ++i) {
            const unsigned at = (in.byte() * 256u + in.byte()) % gc::MAP_CELLS;
            map[at] = in.raw<gc::MapCell>();
        }
        return;
    }
    for (int i = 0; i < gc::MAP_CELLS && !in.exhausted(); ++i) {
        map[i] = static_cast<gc::MapCell>(static_cast<int8_t>(in.byte()));
    }
}

// Anything the records allow, including types outside the three kinds.
inline gc::Entity entity(Input &in) {
    gc::Entity e{};
    e.sprite = gc::new_sprite(in.raw<uint64_t>(), in.number(), in.vec());
    e.pos = in.vec();
    e.type = static_cast<gc::EntityType>(in.raw<int32_t>() % 4);
    const gc::Vec2 scale = in.vec();
    e.body = gc::new_body(scale.x, scale.y);
    e.body.vel = in.vec();
    e.body.collides = in.flag();
    e.body.simulated = in.flag();
    e.dead = in.flag();
    return e;
}

// The game's lines are not what a fuzz run looks at.
inline void silence_stdout() {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::abort();
    }
}

} // namespace fuzz
