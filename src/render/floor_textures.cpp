#include "render/floor_rows.h"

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

// How many times the texture's columns (step 1) or rows (step its width)
// come in equal pairs: 2^b at a time when b is the answer.
int equal_blocks_log2(const Colour *texels, int size_log2, int32_t step, int64_t texel_count) {
    int b = 0;
    for (; b < size_log2; ++b) {
        // Equal in blocks of 2^b: in blocks of 2^(b + 1) when each block
        // equals the next.
        const int64_t half = int64_t{step} << b;
        const int64_t lines = int64_t{1} << size_log2;
        const int64_t across = texel_count / lines; // texels of each line along the other axis
        for (int64_t line = 0; line < lines; line += int64_t{2} << b) {
            for (int64_t k = 0; k < across; ++k) {
                const int64_t at = step == 1 ? k * lines + line : line * step + k;
                if (!(texels[at] == texels[at + half])) {
                    return b;
                }
            }
        }
    }
    return b;
}

} // namespace

bool find_floor_blocks(const FastFloor &fast, FloorBlocks &blocks) {
    if (fast.texels[0] != fast.texels[1] || !fast.ceiling_is_floor) {
        return false;
    }
    const int32_t width = int32_t{1} << fast.width_log2;
    const int64_t texel_count = int64_t{width} << fast.height_log2;
    const int bx = equal_blocks_log2(fast.texels[0], fast.width_log2, 1, texel_count);
    const int by = equal_blocks_log2(fast.texels[0], fast.height_log2, width, texel_count);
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

} // namespace gc
