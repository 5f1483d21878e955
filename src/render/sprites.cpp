#include "render/fog.h"
#include "render/rendering_internal.h"
#include "render/sprite_rows.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace gc {

namespace {

constexpr double HALF_WIDTH = VIEW_WIDTH / 2.0;
constexpr double SORT_SCALE = 1000.0;

// The sort key the order follows: negative puts a before b, so farther
// sprites come first.
int32_t sprite_order(const SpriteOrder::Entry &a, const SpriteOrder::Entry &b) {
    // A difference beyond the int range keeps its sign, so the order holds.
    return truncate_saturated((b.distance - a.distance) * SORT_SCALE);
}

// The comparator is not a strict weak ordering (distances less than a
// thousandth apart compare equal without being transitive), which std::sort
// may answer with a read outside the list. Insertion sort only ever swaps
// neighbours, so any answers leave a permutation of the list.
void sort_far_to_near(std::vector<SpriteOrder::Entry> &entries) {
    for (std::size_t i = 1; i < entries.size(); ++i) {
        for (std::size_t j = i; j > 0 && sprite_order(entries[j], entries[j - 1]) < 0; --j) {
            std::swap(entries[j], entries[j - 1]);
        }
    }
}

// |450 / depth| truncated, divided by `division` unless it is 0 and truncated
// again: the on-screen size of a sprite along one axis. Done in double, so a
// size beyond the int range saturates instead of overflowing.
int64_t sprite_extent(double depth, double division) {
    double extent = std::trunc(std::fabs(PROJECTION_HEIGHT / depth));
    // An extent beyond the int range is far wider than the view; it is clamped
    // there rather than wrapped, so the sprite still covers the view.
    if (division != 0.0) {
        extent = std::trunc(static_cast<double>(truncate_saturated(extent)) / division);
    }
    return truncate_saturated(extent);
}

int64_t scaled_quotient(int64_t offset, int32_t texture_size, int64_t extent) {
    int64_t product = 0;
    if (__builtin_mul_overflow(offset, int64_t{texture_size}, &product)) {
        return NOT_DRAWN;
    }
    return product / extent / FIXED_POINT;
}

// scaled_quotient(first + k * FIXED_POINT, size, extent) for k < count, into
// quotients[k], or false when some product leaves the 64-bit range or the
// offsets start below 0. Dividing by the extent and then by FIXED_POINT
// truncates as dividing by their product does, for products of no sign
// and a positive extent, so the quotients and their remainders are stepped
// by additions: one division for the row or the column instead of one a
// pixel.
bool stepped_quotients(int64_t first, int32_t size, int64_t extent, int64_t count, int64_t *quotients) {
    int64_t span = 0;
    int64_t last = 0;
    int64_t last_product = 0;
    int64_t divisor = 0;
    if (count <= 0 || first < 0 || extent <= 0 || size <= 0 || __builtin_mul_overflow(count - 1, FIXED_POINT, &span) ||
        __builtin_add_overflow(first, span, &last) || __builtin_mul_overflow(last, int64_t{size}, &last_product) ||
        __builtin_mul_overflow(extent, FIXED_POINT, &divisor)) {
        return false;
    }
    const int64_t step = FIXED_POINT * size;
    const int64_t step_quotient = step / divisor;
    const int64_t step_remainder = step % divisor;
    int64_t quotient = first * size / divisor;
    int64_t remainder = first * size % divisor;
    for (int64_t k = 0; k < count; ++k) {
        quotients[k] = quotient;
        quotient += step_quotient;
        remainder += step_remainder;
        if (remainder >= divisor) {
            ++quotient;
            remainder -= divisor;
        }
    }
    return true;
}

// False when the sprite is on or behind the camera plane or covers no pixel.
bool project_sprite(const Sprite &sprite, const Camera &camera, double inverse_determinant, SpriteBox &box) {
    const Vec2 rel_pos = sprite.pos - camera.pos;
    const Vec2 player_dir = camera.dir;
    const Vec2 plane = camera.plane;
    const Vec2 transform{inverse_determinant * (player_dir.y * rel_pos.x - player_dir.x * rel_pos.y),
                         inverse_determinant * (-plane.y * rel_pos.x + plane.x * rel_pos.y)};
    if (!(transform.y > 0)) {
        return false;
    }
    box.depth = transform.y;
    // A shift or centre beyond the int range is far off the view either way.
    box.z_move = truncate_saturated(sprite.z / transform.y);
    const int64_t screen_x = truncate_saturated(HALF_WIDTH * (1 + transform.x / transform.y));
    box.height = sprite_extent(transform.y, sprite.uv_scale_division.y);
    box.width = sprite_extent(transform.y, sprite.uv_scale_division.x);

    const int64_t top = -box.height / 2 + HORIZON + box.z_move;
    box.start_y = top < 0 ? 0 : top;
    const int64_t bottom = box.height / 2 + HORIZON + box.z_move;
    box.end_y = bottom >= VIEW_HEIGHT ? LAST_ROW : bottom;
    box.left = -box.width / 2 + screen_x;
    box.start_x = box.left < 0 ? 0 : box.left;
    const int64_t right = box.width / 2 + screen_x;
    box.end_x = right >= VIEW_WIDTH ? LAST_COLUMN : right;
    return box.start_y < box.end_y && box.start_x < box.end_x;
}

// Texel rows depend only on the screen row, so each row's start in the
// texture is worked out once per sprite: row_start[y] for the box's rows.
void texel_rows(const SpriteBox &box, const TextureView &tex, int64_t *row_start) {
    const int64_t first =
        (box.start_y - box.z_move) * FIXED_POINT - HORIZON * FIXED_POINT + box.height * (FIXED_POINT / 2);
    int64_t tex_y[VIEW_HEIGHT];
    if (stepped_quotients(first, tex.height, box.height, box.end_y - box.start_y, tex_y)) {
        for (int64_t y = box.start_y; y < box.end_y; ++y) {
            row_start[y] = tex_y[y - box.start_y] * tex.width;
        }
        return;
    }
    for (int64_t y = box.start_y; y < box.end_y; ++y) {
        const int64_t d = (y - box.z_move) * FIXED_POINT - HORIZON * FIXED_POINT + box.height * (FIXED_POINT / 2);
        const int64_t tex_y = scaled_quotient(d, tex.height, box.height);
        row_start[y] = tex_y == NOT_DRAWN ? NOT_DRAWN : tex_y * tex.width;
    }
}

void column_runs(const SpriteBox &box, const TextureView &tex, const double *z_buffer, ColumnRuns &runs) {
    int64_t quotients[VIEW_WIDTH];
    const bool stepped = stepped_quotients(FIXED_POINT * (box.start_x - box.left), tex.width, box.width,
                                           box.end_x - box.start_x, quotients);
    // The open run is kept in locals and each column's part stored without
    // reading it back, so no column waits on the last one's stores.
    int32_t count = 0;
    int64_t texel = NOT_DRAWN; // the open run's texel column, or none open
    int64_t column = 0;        // and its first column
    int64_t last = box.start_x - 1;
    for (int64_t stripe = box.start_x; stripe < box.end_x; ++stripe) {
        // Column 0 is left bare on purpose (> 0, not >= 0), as the end clamps
        // leave column 799 and row 449: the game's picture has always had
        // those gaps and the golden frames pin them. A column behind the wall
        // there is not drawn either.
        const int64_t tex_x = stripe > 0 && stripe < VIEW_WIDTH && box.depth < z_buffer[stripe]
                                  ? stepped ? quotients[stripe - box.start_x]
                                            : scaled_quotient(FIXED_POINT * (stripe - box.left), tex.width, box.width)
                                  : NOT_DRAWN;
        if (tex_x == NOT_DRAWN) {
            runs.run_of[stripe] = 0;
            texel = NOT_DRAWN;
            continue;
        }
        if (tex_x != texel || stripe % 64 == 0) {
            ++count;
            texel = tex_x;
            column = stripe;
            runs.texel[count] = tex_x;
            runs.column[count] = static_cast<int32_t>(stripe);
            runs.word[count] = static_cast<int32_t>(stripe / 64);
        }
        runs.length[count] = static_cast<int32_t>(stripe + 1 - column);
        runs.run_of[stripe] = count;
        last = stripe;
    }
    runs.count = count;
    runs.first = count == 0 ? box.end_x : runs.column[1];
    runs.last = last;
    for (int32_t run = 1; run <= count; ++run) {
        const int32_t length = runs.length[run];
        const uint64_t ones = length == 64 ? ~uint64_t{0} : (uint64_t{1} << length) - 1;
        runs.mask[run] = ones << (runs.column[run] % 64);
    }
    int32_t r = 1;
    for (int32_t w = 0; w <= ROW_WORDS; ++w) {
        while (r <= runs.count && runs.word[r] < w) {
            ++r;
        }
        runs.first_run[w] = r;
    }
    for (int32_t w = 0; w < ROW_WORDS; ++w) {
        runs.columns[w] = 0;
        for (int32_t run = runs.first_run[w]; run < runs.first_run[w + 1]; ++run) {
            runs.columns[w] |= runs.mask[run];
        }
    }
}

// The pixels of the view a sprite already drawn has covered, a bit each.
// The portable pass draws the sprites near to far, each only where none
// drawn before covers the pixel: a covered pixel takes the texel's shade
// whatever was under it, so this leaves the picture of drawing them far to
// near, each over the last, and spares the fog and the writes of every
// pixel a nearer sprite hides (most of a crowd's).
// Only the rows from cleared_from up to cleared_to hold bits; the others are
// cleared when a sprite first reaches them, so a pass of a few small
// sprites clears little.
struct DrawnBits {
    uint64_t row[VIEW_HEIGHT][ROW_WORDS];
    int64_t cleared_from = 0;
    int64_t cleared_to = 0;
};

void clear_rows(DrawnBits &drawn, int64_t from, int64_t to) {
    if (drawn.cleared_from == drawn.cleared_to) {
        drawn.cleared_from = from;
        drawn.cleared_to = from;
    }
    for (int64_t row = from; row < std::min(to, drawn.cleared_from); ++row) {
        std::fill_n(drawn.row[row], ROW_WORDS, uint64_t{0});
    }
    for (int64_t row = std::max(from, drawn.cleared_to); row < to; ++row) {
        std::fill_n(drawn.row[row], ROW_WORDS, uint64_t{0});
    }
    drawn.cleared_from = std::min(drawn.cleared_from, from);
    drawn.cleared_to = std::max(drawn.cleared_to, to);
}

// What a sprite's lines share while it is drawn: its fog table, filled
// when a line first shows a pixel, each run's shade on the line, and the
// shades laid over the columns of its words with many open pixels. Those
// are stored eight columns at a time from a run's first, left to right:
// what passes a short run's end is overwritten by the runs after it or lies
// under no open run, which no pixel takes, and past the view there is room
// for it.
struct SpriteShading {
    float weight;
    bool fog_filled;
    FogTable fog;
    uint32_t shade[VIEW_WIDTH + 1];
    uint32_t spread[VIEW_WIDTH + 8];
};

void spread_run(uint32_t *spread, int32_t column, int32_t length, uint32_t shade) {
    const U32x4 four{shade, shade, shade, shade};
    uint32_t *at = spread + column;
    std::memcpy(at, &four, sizeof four);
    std::memcpy(at + 4, &four, sizeof four);
    for (int32_t k = 8; k < length; k += 4) {
        std::memcpy(at + k, &four, sizeof four);
    }
}

// std::popcount without the instruction, which the baseline lacks, is a
// library call.
int bit_count(uint64_t bits) {
    bits = bits - ((bits >> 1) & 0x5555555555555555U);
    bits = (bits & 0x3333333333333333U) + ((bits >> 2) & 0x3333333333333333U);
    bits = (bits + (bits >> 4)) & 0x0f0f0f0f0f0f0f0fU;
    return static_cast<int>((bits * 0x0101010101010101U) >> 56);
}

// A word with at least this many open pixels is laid over its row eight
// pixels at a time; fewer are written one by one.
constexpr int DENSE_WORD = 24;

// Eight lanes a step, which the baseline makes two halves of SSE2 (NEON,
// WebAssembly SIMD): the same operations as four a step, half the steps.
using U32x8 = uint32_t __attribute__((vector_size(32)));

// EIGHT_LANES[b] has lane i set where bit i of b is.
constexpr uint32_t lane_of(unsigned bits, unsigned i) { return (bits >> i) & 1 ? ~0U : 0U; }
struct EightLanes {
    U32x8 lanes[256];
};
constexpr EightLanes make_eight_lanes() {
    EightLanes table{};
    for (unsigned b = 0; b < 256; ++b) {
        table.lanes[b] = U32x8{lane_of(b, 0), lane_of(b, 1), lane_of(b, 2), lane_of(b, 3),
                               lane_of(b, 4), lane_of(b, 5), lane_of(b, 6), lane_of(b, 7)};
    }
    return table;
}
constexpr EightLanes EIGHT_LANES = make_eight_lanes();

// The pixels `bits` (not 0) marks in word w of a row take their shades from
// `spread`, eight at a time over the eights that hold one, each lane
// choosing between the shade and the pixel there.
void lay_word(const uint32_t *spread, int32_t w, uint64_t bits, Colour *pixel_row) {
    // From the eight holding the first pixel to those past the last.
    const int32_t skipped = std::countr_zero(bits) & ~7;
    const int32_t from = w * 64 + skipped;
    const int32_t to = std::min(w * 64 + 64 - (std::countl_zero(bits) & ~7), VIEW_WIDTH);
    bits >>= skipped;
    for (int32_t x = from; x < to; x += 8, bits >>= 8) {
        const U32x8 cover = EIGHT_LANES.lanes[bits & 255];
        U32x8 old;
        U32x8 shade;
        std::memcpy(&old, pixel_row + x, sizeof old);
        std::memcpy(&shade, spread + x, sizeof shade);
        const U32x8 laid = old ^ ((shade ^ old) & cover);
        std::memcpy(pixel_row + x, &laid, sizeof laid);
    }
}

// The screen rows y..end - 1, which show one texel row from row_start: the
// covered pixels of its runs (an opaque texel inside the image), then the
// shades of the runs some row still leaves open, then those pixels.
void draw_line(const ColumnRuns &runs, const TextureView &tex, int64_t row_start, int64_t y, int64_t end,
               SpriteShading &shading, Colour *pixels, DrawnBits &drawn, Instructions instructions) {
    const int64_t count = texel_count(tex);
    const int32_t first_word = static_cast<int32_t>(runs.first / 64);
    const int32_t last_word = static_cast<int32_t>(runs.last / 64);
    uint64_t covered[ROW_WORDS];
    uint64_t open[ROW_WORDS];
    bool dense[ROW_WORDS];
    // Texel columns rise along the runs, so when the last run's texel is
    // inside the image every run's is.
    const bool all_inside = row_start + runs.texel[runs.count] < count;
    uint64_t any_open = 0;
    for (int32_t w = first_word; w <= last_word; ++w) {
        uint64_t undrawn = 0;
        for (int64_t row = y; row < end; ++row) {
            undrawn |= ~drawn.row[row][w];
        }
        // Behind what is drawn in every row of the line, the word's covers
        // change nothing and are not looked up.
        const bool seen = (undrawn & runs.columns[w]) != 0;
        const int32_t first_run = runs.first_run[w];
        const int32_t end_run = seen ? runs.first_run[w + 1] : first_run;
        uint64_t bits = 0;
        if (all_inside) {
            for (int32_t r = first_run; r < end_run; ++r) {
                const uint64_t opaque = tex.texels[row_start + runs.texel[r]].a != 0;
                bits |= runs.mask[r] & (uint64_t{0} - opaque);
            }
        } else {
            for (int32_t r = first_run; r < end_run; ++r) {
                const int64_t at = row_start + runs.texel[r];
                const uint64_t opaque = at < count && tex.texels[at].a != 0;
                bits |= runs.mask[r] & (uint64_t{0} - opaque);
            }
        }
        covered[w] = bits;
        open[w] = bits & undrawn;
        dense[w] = bit_count(open[w]) >= DENSE_WORD;
        any_open |= open[w];
    }
    if (any_open == 0) {
        return;
    }
    if (!shading.fog_filled) {
        fill_fog_table(shading.fog, shading.weight, instructions);
        shading.fog_filled = true;
    }
    // A run's columns are all covered or none, so a run with an open pixel
    // is inside the image.
    for (int32_t w = first_word; w <= last_word; ++w) {
        if (open[w] == 0) {
            continue;
        }
        for (int32_t r = runs.first_run[w]; r < runs.first_run[w + 1]; ++r) {
            if ((runs.mask[r] & open[w]) != 0) {
                const Colour shade = fogged(shading.fog, tex.texels[row_start + runs.texel[r]]);
                std::memcpy(&shading.shade[r], &shade, sizeof shade);
                if (dense[w]) {
                    spread_run(shading.spread, runs.column[r], runs.length[r], shading.shade[r]);
                }
            }
        }
    }
    for (int64_t row = y; row < end; ++row) {
        Colour *pixel_row = pixels + row * VIEW_WIDTH;
        for (int32_t w = first_word; w <= last_word; ++w) {
            uint64_t bits = covered[w] & ~drawn.row[row][w];
            drawn.row[row][w] |= covered[w];
            if (bits == 0) {
                continue;
            }
            if (dense[w]) {
#if defined(__x86_64__)
                if (instructions == Instructions::AVX2) {
                    lay_word_eights(shading.spread, w, bits, pixel_row);
                    continue;
                }
#endif
                lay_word(shading.spread, w, bits, pixel_row);
                continue;
            }
            while (bits != 0) {
                const int64_t x = int64_t{w} * 64 + std::countr_zero(bits);
                std::memcpy(pixel_row + x, &shading.shade[runs.run_of[x]], sizeof(Colour));
                bits &= bits - 1;
            }
        }
    }
}

// Where the sprite lands, its texel rows and its runs of columns; false when
// it draws nothing.
bool place_sprite(const SpriteOrder::Entry &entry, const Camera &camera, double inverse_determinant,
                  const TextureView &tex, const double *z_buffer, SpriteBox &box, int64_t *row_start,
                  ColumnRuns &runs) {
    if (tex.texels == nullptr || !project_sprite(*entry.sprite, camera, inverse_determinant, box)) {
        return false;
    }
    texel_rows(box, tex, row_start);
    column_runs(box, tex, z_buffer, runs);
    return runs.count != 0;
}

// A sprite nearer than its texture's scale shows every texel row on several
// screen rows, so each texel row is drawn once for all of them.
void draw_lines(const SpriteBox &box, const ColumnRuns &runs, const int64_t *row_start, const TextureView &tex,
                float weight, Colour *pixels, DrawnBits &drawn, Instructions instructions) {
    clear_rows(drawn, box.start_y, box.end_y);
    SpriteShading shading;
    shading.weight = weight;
    shading.fog_filled = false;
    // A dense word is laid whole, its columns no run shows masked off: they
    // read zeros, not what the stack held.
    const int64_t spread_from = runs.first / 64 * 64;
    const int64_t spread_to = std::min<int64_t>(runs.last / 64 * 64 + 64, VIEW_WIDTH);
    std::fill(shading.spread + spread_from, shading.spread + spread_to, 0U);
    for (int64_t y = box.start_y; y < box.end_y;) {
        int64_t end = y + 1;
        while (end < box.end_y && row_start[end] == row_start[y]) {
            ++end;
        }
        if (row_start[y] != NOT_DRAWN) {
            draw_line(runs, tex, row_start[y], y, end, shading, pixels, drawn, instructions);
        }
        y = end;
    }
}

void draw_sprite(const SpriteOrder::Entry &entry, const Camera &camera, double inverse_determinant,
                 const TextureView &tex, Colour *pixels, const double *z_buffer, DrawnBits &drawn,
                 Instructions instructions) {
    SpriteBox box;
    int64_t row_start[VIEW_HEIGHT];
    ColumnRuns runs;
    if (place_sprite(entry, camera, inverse_determinant, tex, z_buffer, box, row_start, runs)) {
        draw_lines(box, runs, row_start, tex, fog_weight(entry.distance), pixels, drawn, instructions);
    }
}

#if defined(__x86_64__)
// AVX-512 draws the sprites far to near, each over the last, sixteen columns
// at a time; a texture too large for its 32-bit texel indices is drawn as
// the portable pass draws it, over nothing drawn before.
void draw_sprite_wide(const SpriteOrder::Entry &entry, const Camera &camera, double inverse_determinant,
                      const TextureView &tex, Colour *pixels, const double *z_buffer) {
    SpriteBox box;
    int64_t row_start[VIEW_HEIGHT];
    ColumnRuns runs;
    if (!place_sprite(entry, camera, inverse_determinant, tex, z_buffer, box, row_start, runs)) {
        return;
    }
    if (texel_count(tex) > INT32_MAX - int64_t{tex.width}) {
        DrawnBits none;
        draw_lines(box, runs, row_start, tex, fog_weight(entry.distance), pixels, none, Instructions::AVX512);
        return;
    }
    FogTable fog;
    fill_fog_table(fog, fog_weight(entry.distance), Instructions::AVX512);
    draw_wide_rows(box, runs, tex, fog, row_start, pixels);
}
#endif

} // namespace

void render_sprites(const Camera &camera, const SpriteList &sprites, const Assets &assets, Colour *pixels,
                    const double *z_buffer, SpriteOrder &order, Instructions instructions) {
    const Instructions usable_instructions = usable(instructions);
    order.far_to_near.clear();
    for (const Sprite *sprite : sprites) {
        order.far_to_near.push_back({sprite, distance(camera.pos, sprite->pos)});
    }
    sort_far_to_near(order.far_to_near);

    const Vec2 player_dir = camera.dir;
    const Vec2 plane = camera.plane;
    const double determinant = plane.x * player_dir.y - player_dir.x * plane.y;
    // A camera plane parallel to the view has no inverse; nothing can be projected.
    if (determinant == 0.0) {
        return;
    }
    const double inverse_determinant = 1.0 / determinant;
    const auto texture_of = [&assets](const SpriteOrder::Entry &entry) {
        return view_of(*assets.get("sprite", entry.sprite->texture_index));
    };
#if defined(__x86_64__)
    if (usable_instructions == Instructions::AVX512) {
        for (const SpriteOrder::Entry &entry : order.far_to_near) {
            draw_sprite_wide(entry, camera, inverse_determinant, texture_of(entry), pixels, z_buffer);
        }
        return;
    }
#endif
    DrawnBits drawn;
    for (auto entry = order.far_to_near.rbegin(); entry != order.far_to_near.rend(); ++entry) {
        draw_sprite(*entry, camera, inverse_determinant, texture_of(*entry), pixels, z_buffer, drawn,
                    usable_instructions);
    }
}

} // namespace gc
