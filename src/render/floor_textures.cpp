#include "render/floor_rows.h"

#include <bit>
#include <cstring>

namespace gc {

namespace {

// Numbers the texels by their colour, adding the colours not yet in the
// palette; false once there are more than it holds. Neighbouring texels
// mostly share a colour, so most take one comparison.
bool number_texels(const Colour *texels, int64_t texel_count, FloorPalette &palette, uint8_t *numbers) {
    uint32_t last_bits = 0;
    int last = -1;
    for (int64_t i = 0; i < texel_count; ++i) {
        uint32_t bits;
        std::memcpy(&bits, texels + i, sizeof bits);
        if (last < 0 || bits != last_bits) {
            last = 0;
            while (last < palette.count && palette.colours[last] != bits) {
                ++last;
            }
            if (last == palette.count) {
                if (palette.count == PALETTE_COLOURS) {
                    return false;
                }
                palette.colours[palette.count++] = bits;
            }
            last_bits = bits;
        }
        numbers[i] = static_cast<uint8_t>(last);
    }
    return true;
}

uint32_t bits_of(Colour colour) {
    uint32_t bits;
    std::memcpy(&bits, &colour, sizeof bits);
    return bits;
}

// log2 of the widest blocks of columns the texture's rows are equal over:
// every colour change along a row falls on a multiple of 2^b, so the
// columns where the rows change, ORed, end in b zero bits.
int equal_columns_log2(const Colour *texels, int width_log2, int height_log2) {
    const int32_t width = int32_t{1} << width_log2;
    uint32_t changes = 0;
    for (int64_t y = 0; y < (int64_t{1} << height_log2); ++y) {
        const Colour *row = texels + y * width;
        uint32_t last = bits_of(row[0]);
        for (int32_t x = 1; x < width; ++x) {
            const uint32_t bits = bits_of(row[x]);
            changes |= bits != last ? static_cast<uint32_t>(x) : 0U;
            last = bits;
        }
        if ((changes & 1) != 0) {
            return 0; // a change at an odd column: no blocks, whatever the other rows
        }
    }
    return changes == 0 ? width_log2 : std::countr_zero(changes);
}

// The same for blocks of rows: where a row differs from the one above it.
int equal_rows_log2(const Colour *texels, int width_log2, int height_log2) {
    const size_t row_bytes = sizeof(Colour) << width_log2;
    uint32_t changes = 0;
    for (int64_t y = 1; y < (int64_t{1} << height_log2); ++y) {
        if (std::memcmp(texels + (y << width_log2), texels + ((y - 1) << width_log2), row_bytes) != 0) {
            changes |= static_cast<uint32_t>(y);
        }
    }
    return changes == 0 ? height_log2 : std::countr_zero(changes);
}

} // namespace

bool find_floor_blocks(const FastFloor &fast, FloorBlocks &blocks) {
    if (fast.texels[0] != fast.texels[1] || !fast.ceiling_is_floor) {
        return false;
    }
    const int32_t width = int32_t{1} << fast.width_log2;
    const int64_t texel_count = int64_t{width} << fast.height_log2;
    if (texel_count > (int64_t{BLOCK_TEXELS} << 6)) {
        return false; // a larger texture is not scanned every frame
    }
    const int bx = equal_columns_log2(fast.texels[0], fast.width_log2, fast.height_log2);
    const int by = equal_rows_log2(fast.texels[0], fast.width_log2, fast.height_log2);
    if (bx + by == 0 || (texel_count >> (bx + by)) > BLOCK_TEXELS) {
        return false;
    }
    const int width_log2 = fast.width_log2 - bx;
    const int height_log2 = fast.height_log2 - by;
    for (int32_t y = 0; y < (int32_t{1} << height_log2); ++y) {
        for (int32_t x = 0; x < (int32_t{1} << width_log2); ++x) {
            blocks.texels[(y << width_log2) + x] = fast.texels[0][(int64_t{y} << by) * width + (x << bx)];
        }
    }
    blocks.fast = FastFloor{{blocks.texels, blocks.texels}, width_log2, height_log2, true};
    blocks.ceiling = TextureView{blocks.texels, int32_t{1} << width_log2, int32_t{1} << height_log2};
    return true;
}

bool find_floor_palette(const FastFloor &fast, int64_t texel_count, FloorPalette &palette) {
    palette.count = 0;
    if (texel_count > PALETTE_TEXELS) {
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        if (i == 1 && fast.texels[1] == fast.texels[0]) {
            palette.numbers[1] = palette.numbers[0];
            break;
        }
        if (!number_texels(fast.texels[i], texel_count, palette, palette.storage[i])) {
            return false;
        }
        palette.numbers[i] = palette.storage[i];
    }
    return true;
}

void fog_palette(const FloorPalette &palette, float t, RowShades &row, [[maybe_unused]] Instructions instructions) {
    row.numbers[0] = palette.numbers[0];
    row.numbers[1] = palette.numbers[1];
    row.colours = palette.colours;
    row.count = palette.count;
#if defined(__x86_64__)
    if (usable(instructions) == Instructions::AVX2) {
        // Without the divisions of fog_channel, a row's fog is its few colours.
        std::memcpy(row.shades, palette.colours, sizeof(Colour) * palette.count);
        fog_eights(row.shades, palette.count, t);
        return;
    }
#endif
    for (int i = 0; i < palette.count; ++i) {
        Colour colour;
        std::memcpy(&colour, palette.colours + i, sizeof colour);
        row.shades[i] = {fog_channel(colour.r, t), fog_channel(colour.g, t), fog_channel(colour.b, t),
                         fog_channel(colour.a, t)};
    }
}

} // namespace gc
