// What the floor pass's portable file and its files for wider instructions
// share: the textures of the fast path, the codes of a row's two axes, and
// the row shaders each instruction set brings.
#pragma once

#include "render/fog.h"
#include "render/rendering_internal.h"

#include <cstdint>
#include <cstring>

namespace gc {

// The fast path's textures: both floor textures (and the ceiling's when it
// is the same) one power-of-two size.
struct FastFloor {
    const Colour *texels[2]; // by floor_texture_index
    int width_log2;
    int height_log2;
    bool ceiling_is_floor; // the ceiling texture is both floor textures: its rows copy the floor's
};

// The texel of an index from the floor pass's code: texture index in the low
// bits, set top bit for the odd cells' texture.
inline Colour texel_of(const FastFloor &fast, uint32_t at) { return fast.texels[(at >> 31) ^ 1][at & 0x7fffffffU]; }

// The codes of one axis of a floor row. An axis the camera plane is square
// to has one code for the whole row, which is kept once rather than stored
// 800 times.
struct RowCodes {
    uint32_t codes[VIEW_WIDTH];
    bool constant;

    uint32_t at(int x) const { return codes[constant ? 0 : x]; }
    U32x4 four(int x) const {
        if (constant) {
            return U32x4{codes[0], codes[0], codes[0], codes[0]};
        }
        U32x4 loaded;
        std::memcpy(&loaded, codes + x, sizeof loaded);
        return loaded;
    }
};

// The pixels of the floor row from `from` up to `end`, straight into `row`,
// from the codes of its two axes: the same shades as the portable path's.
// AVX-512 (floors_avx512.cpp): sixteen at a time, the fog by byte permutes.
void shade_by_permutes(const FastFloor &fast, const FogTable &fog, const RowCodes &codes_x, const RowCodes &codes_y,
                       int32_t from, int32_t end, Colour *row);
// AVX2 (floors_avx2.cpp): eight texels gathered at a time, each fogged by
// its table.
void shade_by_gathers(const FastFloor &fast, const FogTable &fog, const RowCodes &codes_x, const RowCodes &codes_y,
                      int32_t from, int32_t end, Colour *row);

} // namespace gc
