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

} // namespace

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
