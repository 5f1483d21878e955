#include "render/fog.h"
#include "render/rendering_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace gc {

namespace {

// Drawn column by column, a stripe is a run of single-pixel stores a row
// apart into a frame larger than the cache, one cache line touched per pixel.
// So the stripes are drawn by blocks of 16 columns (one cache line of a row).
// Textured stripes are drawn down a copy of the block's rows, which stays in
// the first-level cache, and copied back a row at a time; the rows where the
// block's flat stripes differ in height are drawn column by column. The rest
// is lines: the rows that every column of a block draws flat are one line, and
// a run of blocks of like textured stripes (a wall up close) is the lines of
// its texel rows. Those are written last, row by row across the whole view,
// as a fill writes it: a block's rows one under the other are lines 3200
// bytes apart, which the processor stores at half the speed.
constexpr int WALL_BLOCK = 16;
constexpr int WALL_BLOCKS = VIEW_WIDTH / WALL_BLOCK;

// What the columns of one block draw: flat stripes by rows draw_start up to
// draw_end (empty for the others), the columns of the flat stripes that draw
// a row, and the textured ones.
struct WallBlock {
    int32_t draw_start[WALL_BLOCK];
    int32_t draw_end[WALL_BLOCK];
    int flat_column[WALL_BLOCK];
    int flat_count;
    const WallStripe *textured[WALL_BLOCK];
    int textured_column[WALL_BLOCK];
    int textured_count;
    Colour rows[VIEW_HEIGHT][WALL_BLOCK]; // the block's rows while textured stripes are drawn
};

// Columns x up to x + width of rows top up to bottom: row y is the line
// lines + line_width * line_of[y - top], or without line_of the line lines
// itself, read 16 colours a block, `block_step` colours apart: 16, or
// 0 where every block of the line has the first one's colours (a wall of one
// colour), so the copy reads one block, as a fill does.
struct WallSpan {
    int32_t x;
    int32_t width;
    int32_t top;
    int32_t bottom;
    const Colour *lines;
    int32_t line_width;
    int32_t block_step;
    const uint16_t *line_of; // the texel row of each row, masked
};

// Room for the lines of the runs of like blocks until the sweep: every block
// of a view up close with textures 64 texels tall. The blocks that find no
// room left write their rows straight into the frame.
constexpr int SWEEP_COLOURS = VIEW_WIDTH * 64;

struct WallSweep {
    WallSpan spans[WALL_BLOCKS];
    int span_count;
    Colour flat[VIEW_WIDTH]; // each flat stripe's colour, in its column
    Colour lines[SWEEP_COLOURS];
    int colours_used;
    uint16_t line_of[WALL_BLOCKS][VIEW_HEIGHT]; // a span's, by its index
};

// For every row of a stripe, tex_pos = start + k * step summed in double
// precision and truncated; its low bits, which the texture height masks, are
// those of the texel row.
void stripe_texel_rows(const WallStripe &stripe, double start, double step, uint32_t *tex_y,
                       Instructions instructions) {
    const int32_t rows = stripe.draw_end - stripe.draw_start;
    const int height_log2 = size_log2_of(stripe.texture.height);
    // tex_pos is never negative, so truncating is flooring, and it stays
    // below 450 times the height, so scaled by 1 / height it is within the
    // stepping's range; the scaling by a power of two is exact.
    if (height_log2 >= 0) {
        const double scale = std::ldexp(1.0, -height_log2);
        stepped_codes_from(start * scale, step * scale, height_log2, 0, rows, tex_y, instructions);
        return;
    }
    double tex_pos = start;
    for (int32_t k = 0; k < rows; ++k) {
        // tex_pos stays below 449 times the texture's height: only an image
        // over 4.7 million rows tall could reach the clamp.
        tex_y[k] = static_cast<uint32_t>(truncate_saturated(tex_pos));
        tex_pos += step;
    }
}

// A textured stripe, drawn down its column of the block's rows: most of its
// rows repeat the texel above.
void draw_textured_stripe(Colour (*rows)[WALL_BLOCK], int column, const WallStripe &stripe, FogCache &fogs,
                          Instructions instructions) {
    const FogTable &fog = cached_fog_table(fogs, fog_weight(stripe.perp_wall_dist), instructions);
    const double step = 1.0 * stripe.texture.height / stripe.line_height;
    const double start = (stripe.draw_start - HORIZON + stripe.line_height / 2) * step;
    uint32_t tex_y[VIEW_HEIGHT];
    stripe_texel_rows(stripe, start, step, tex_y, instructions);
    const uint32_t mask = static_cast<uint32_t>(stripe.texture.height - 1);
    const Colour *texels = stripe.texture.texels;
    const int64_t width = stripe.texture.width;
    const int32_t height = stripe.texture.height;
    const int32_t tex_x = stripe.tex_x;
    const int32_t rows_drawn = stripe.draw_end - stripe.draw_start;
    Colour(*row)[WALL_BLOCK] = rows + stripe.draw_start;
    // With the column inside the texture every masked texel row is too, and
    // a stripe at least as tall as the texture shades each of its texels
    // once, up front.
    if (writes_every_row(stripe) && height <= rows_drawn) {
        Colour shades[VIEW_HEIGHT];
        for (int32_t v = 0; v < height; ++v) {
            shades[v] = fogged(fog, texels[width * v + tex_x]);
        }
        for (int32_t k = 0; k < rows_drawn; ++k) {
            row[k][column] = shades[tex_y[k] & mask];
        }
        return;
    }
    const int64_t count = texel_count(stripe.texture);
    int64_t last_idx = -1;
    Colour last_shade{};
    for (int32_t k = 0; k < rows_drawn; ++k) {
        const int64_t idx = width * static_cast<int32_t>(tex_y[k] & mask) + tex_x;
        if (idx >= count || idx < 0) {
            continue;
        }
        if (idx != last_idx) {
            last_idx = idx;
            last_shade = fogged(fog, texels[idx]);
        }
        row[k][column] = last_shade;
    }
}

// Draws the block's textured stripes: its rows are copied out of the frame,
// the stripes drawn into them, and the rows copied back. When all 16 stripes
// are textured and write every row, the rows all of them cover are written
// whole, and only the rows above and below are copied out.
void draw_textured_stripes(WallBlock &block, Colour *pixels, int first, FogCache &fogs, Instructions instructions) {
    int32_t top = VIEW_HEIGHT;
    int32_t bottom = 0;
    int32_t covered_top = 0;
    int32_t covered_bottom = block.textured_count == WALL_BLOCK ? VIEW_HEIGHT : 0;
    for (int i = 0; i < block.textured_count; ++i) {
        const WallStripe &stripe = *block.textured[i];
        top = std::min(top, stripe.draw_start);
        bottom = std::max(bottom, stripe.draw_end);
        covered_top = std::max(covered_top, stripe.draw_start);
        covered_bottom = std::min(covered_bottom, writes_every_row(stripe) ? stripe.draw_end : 0);
    }
    const auto copy_out = [&](int32_t from, int32_t to) {
        for (int32_t y = from; y < to; ++y) {
            std::memcpy(block.rows[y], pixels + y * VIEW_WIDTH + first, sizeof block.rows[y]);
        }
    };
    if (covered_top < covered_bottom) {
        copy_out(top, covered_top);
        copy_out(covered_bottom, bottom);
    } else {
        copy_out(top, bottom);
    }
    for (int i = 0; i < block.textured_count; ++i) {
        draw_textured_stripe(block.rows, block.textured_column[i], *block.textured[i], fogs, instructions);
    }
    for (int32_t y = top; y < bottom; ++y) {
        std::memcpy(pixels + y * VIEW_WIDTH + first, block.rows[y], sizeof block.rows[y]);
    }
}

// Whether the 16 stripes of the block from `first` all step through the same
// texel rows: textured with one texture, writing every row, over the same
// rows with the same projected height. Then each texel row's 16 shades make
// one line of the block, and every row of the block is one of those lines.
// Walls up close are drawn so, except where the height changes.
bool block_is_uniform(const WallPlan &walls, int first) {
    const WallStripe &lead = walls.stripes[first];
    if (!lead.textured || lead.texture.height > lead.draw_end - lead.draw_start) {
        return false;
    }
    for (int c = 0; c < WALL_BLOCK; ++c) {
        const WallStripe &stripe = walls.stripes[first + c];
        if (!stripe.textured || !writes_every_row(stripe) || stripe.texture.texels != lead.texture.texels ||
            stripe.texture.width != lead.texture.width || stripe.texture.height != lead.texture.height ||
            stripe.draw_start != lead.draw_start || stripe.draw_end != lead.draw_end ||
            stripe.line_height != lead.line_height) {
            return false;
        }
    }
    return true;
}

bool same_weight(float a, float b) {
    uint32_t a_bits;
    uint32_t b_bits;
    std::memcpy(&a_bits, &a, sizeof a_bits);
    std::memcpy(&b_bits, &b, sizeof b_bits);
    return a_bits == b_bits;
}

// `count` colours from `to`, four at a time where there are four.
void fill_colours(Colour *to, int count, Colour colour) {
    if (count < 4) {
        for (int i = 0; i < count; ++i) {
            to[i] = colour;
        }
        return;
    }
    const Colour four[4] = {colour, colour, colour, colour};
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        std::memcpy(to + i, four, sizeof four);
    }
    // The last four again, overlapping the ones before.
    if (i < count) {
        std::memcpy(to + count - 4, four, sizeof four);
    }
}

// The lines of the texel rows of uniform blocks side by side, `columns`
// columns from `first`: line v, from lines + line_width * v, holds the
// columns' shades of texel row v.
void shade_uniform_lines(const WallPlan &walls, int first, int columns, Colour *lines, int32_t line_width,
                         FogCache &fogs, Instructions instructions) {
    const int32_t height = walls.stripes[first].texture.height;
    for (int c = 0; c < columns;) {
        const WallStripe &stripe = walls.stripes[first + c];
        const float weight = fog_weight(stripe.perp_wall_dist);
        // Up close many neighbouring columns show one texel column at one
        // distance: they shade it once.
        int end = c + 1;
        while (end < columns && walls.stripes[first + end].tex_x == stripe.tex_x &&
               same_weight(weight, fog_weight(walls.stripes[first + end].perp_wall_dist))) {
            ++end;
        }
        const FogTable &fog = cached_fog_table(fogs, weight, instructions);
        const Colour *column = stripe.texture.texels + stripe.tex_x;
        Colour *line = lines + c;
        for (int32_t v = 0; v < height; ++v, line += line_width) {
            fill_colours(line, end - c, fogged(fog, column[int64_t{stripe.texture.width} * v]));
        }
        c = end;
    }
}

// The texel rows of a uniform block, stepped once, as draw_textured_stripe
// does.
void uniform_texel_rows(const WallStripe &lead, uint32_t *tex_y, Instructions instructions) {
    const double step = 1.0 * lead.texture.height / lead.line_height;
    const double start = (lead.draw_start - HORIZON + lead.line_height / 2) * step;
    stripe_texel_rows(lead, start, step, tex_y, instructions);
}

// Whether two uniform blocks step through the same texel rows: those are a
// function of the rows drawn, the projected height and the texture's height.
bool same_texel_rows(const WallStripe &a, const WallStripe &b) {
    return a.draw_start == b.draw_start && a.draw_end == b.draw_end && a.line_height == b.line_height &&
           a.texture.height == b.texture.height;
}

// A uniform block without room in the sweep: every row copied from its line
// straight into the frame.
void draw_uniform_block(const WallPlan &walls, int first, Colour *pixels, FogCache &fogs, Instructions instructions) {
    const WallStripe &lead = walls.stripes[first];
    Colour lines[VIEW_HEIGHT][WALL_BLOCK];
    shade_uniform_lines(walls, first, WALL_BLOCK, lines[0], WALL_BLOCK, fogs, instructions);
    uint32_t tex_y[VIEW_HEIGHT];
    uniform_texel_rows(lead, tex_y, instructions);
    const uint32_t mask = static_cast<uint32_t>(lead.texture.height - 1);
    Colour *row = pixels + lead.draw_start * VIEW_WIDTH + first;
    for (int32_t k = 0; k < lead.draw_end - lead.draw_start; ++k, row += VIEW_WIDTH) {
        std::memcpy(row, lines[tex_y[k] & mask], sizeof lines[0]);
    }
}

// Of the run of `blocks` uniform blocks from `first`, which step through the
// same texel rows, as many as the sweep has room for: their lines side by
// side and their texel rows, for one span. Answers how many.
int plan_uniform_run(const WallPlan &walls, int first, int blocks, WallSweep &sweep, FogCache &fogs,
                     Instructions instructions) {
    const WallStripe &lead = walls.stripes[first];
    const int32_t height = lead.texture.height;
    blocks = std::min(blocks, (SWEEP_COLOURS - sweep.colours_used) / (WALL_BLOCK * height));
    if (blocks == 0) {
        return 0;
    }
    const int32_t width = blocks * WALL_BLOCK;
    Colour *lines = sweep.lines + sweep.colours_used;
    sweep.colours_used += width * height;
    shade_uniform_lines(walls, first, width, lines, width, fogs, instructions);
    uint32_t tex_y[VIEW_HEIGHT];
    uniform_texel_rows(lead, tex_y, instructions);
    // The texture is no taller than the rows drawn, so a masked texel row
    // fits in 16 bits.
    uint16_t *line_of = sweep.line_of[sweep.span_count];
    const uint32_t mask = static_cast<uint32_t>(height - 1);
    for (int32_t k = 0; k < lead.draw_end - lead.draw_start; ++k) {
        line_of[k] = static_cast<uint16_t>(tex_y[k] & mask);
    }
    sweep.spans[sweep.span_count++] =
        WallSpan{first, width, lead.draw_start, lead.draw_end, lines, width, WALL_BLOCK, line_of};
    return blocks;
}

// Rows `from` up to `to` of a block's flat stripes, column by column; only
// the columns that draw a row are looked at (next to an open view most of a
// block's columns draw none).
void draw_flat_rows(const WallBlock &block, const Colour *flat, int32_t from, int32_t to, Colour *pixels) {
    for (int32_t y = from; y < to; ++y) {
        Colour *row = pixels + y * VIEW_WIDTH;
        for (int i = 0; i < block.flat_count; ++i) {
            const int c = block.flat_column[i];
            if (y >= block.draw_start[c] && y < block.draw_end[c]) {
                row[c] = flat[c];
            }
        }
    }
}

// A block that is not uniform: its textured stripes drawn, then the rows
// where its flat stripes differ in height; the rows all of them draw flat
// are left to the sweep, in the span of the block before where it has the
// same rows.
void draw_block(const WallPlan &walls, int first, WallBlock &block, WallSweep &sweep, Colour *pixels, FogCache &fogs,
                Instructions instructions) {
    block.textured_count = 0;
    block.flat_count = 0;
    int32_t top = VIEW_HEIGHT;
    int32_t bottom = 0;
    int32_t solid_top = 0;
    int32_t solid_bottom = VIEW_HEIGHT;
    for (int c = 0; c < WALL_BLOCK; ++c) {
        const WallStripe &stripe = walls.stripes[first + c];
        const bool flat = !stripe.textured;
        block.draw_start[c] = flat ? stripe.draw_start : 0;
        block.draw_end[c] = flat ? stripe.draw_end : 0;
        sweep.flat[first + c] = stripe.flat;
        if (!flat) {
            block.textured[block.textured_count] = &stripe;
            block.textured_column[block.textured_count++] = c;
        }
        if (block.draw_start[c] < block.draw_end[c]) {
            block.flat_column[block.flat_count++] = c;
            top = std::min(top, block.draw_start[c]);
            bottom = std::max(bottom, block.draw_end[c]);
        }
        solid_top = std::max(solid_top, block.draw_start[c]);
        solid_bottom = std::min(solid_bottom, block.draw_end[c]);
    }
    if (block.textured_count > 0) {
        draw_textured_stripes(block, pixels, first, fogs, instructions);
    }
    if (solid_top >= solid_bottom) {
        draw_flat_rows(block, sweep.flat + first, top, bottom, pixels + first);
        return;
    }
    draw_flat_rows(block, sweep.flat + first, top, solid_top, pixels + first);
    draw_flat_rows(block, sweep.flat + first, solid_bottom, bottom, pixels + first);
    WallSpan *last = sweep.span_count > 0 ? &sweep.spans[sweep.span_count - 1] : nullptr;
    if (last != nullptr && last->line_of == nullptr && last->x + last->width == first && last->top == solid_top &&
        last->bottom == solid_bottom) {
        if (std::memcmp(sweep.flat + first, last->lines, sizeof(Colour) * WALL_BLOCK) != 0) {
            last->block_step = WALL_BLOCK;
        }
        last->width += WALL_BLOCK;
        return;
    }
    sweep.spans[sweep.span_count++] =
        WallSpan{first, WALL_BLOCK, solid_top, solid_bottom, sweep.flat + first, 0, 0, nullptr};
}

// Row y of a span.
void write_span_row(const WallSpan &span, int32_t y, Colour *row) {
    const Colour *line =
        span.line_of == nullptr ? span.lines : span.lines + span.line_width * span.line_of[y - span.top];
    // A block at a time: the library's copy of a whole row takes a string
    // instruction that runs slowly between these addresses.
    Colour *to = row + span.x;
    if (span.block_step == 0) {
        // Kept in registers, as a fill keeps its block.
        Colour block[WALL_BLOCK];
        std::memcpy(block, line, sizeof block);
        for (int32_t x = 0; x < span.width; x += WALL_BLOCK) {
            std::memcpy(to + x, block, sizeof block);
        }
        return;
    }
    for (int32_t x = 0; x < span.width; x += WALL_BLOCK) {
        std::memcpy(to + x, line + x, sizeof(Colour) * WALL_BLOCK);
    }
}

// The spans' rows, row by row down the view. The spans a row crosses change
// only at a span's top or bottom, so they are listed again only there, not
// looked for among them all on every row.
void sweep_spans(const WallSweep &sweep, Colour *pixels) {
    int active[WALL_BLOCKS];
    int active_count = 0;
    int32_t next_change = 0;
    for (int32_t y = 0; y < VIEW_HEIGHT; ++y) {
        if (y == next_change) {
            active_count = 0;
            next_change = VIEW_HEIGHT;
            for (int i = 0; i < sweep.span_count; ++i) {
                const WallSpan &span = sweep.spans[i];
                if (y >= span.top && y < span.bottom) {
                    active[active_count++] = i;
                }
                // The row at which the span next starts or ends, if any.
                const int32_t change = span.top > y ? span.top : span.bottom;
                if (change > y) {
                    next_change = std::min(next_change, change);
                }
            }
        }
        Colour *row = pixels + y * VIEW_WIDTH;
        for (int i = 0; i < active_count; ++i) {
            write_span_row(sweep.spans[active[i]], y, row);
        }
    }
}

} // namespace

bool writes_every_row(const WallStripe &stripe) {
    // Masked, a texel row lies inside the texture, so only the column can
    // leave it: wall_x * width rounded up to the width, or mirrored from it.
    return !stripe.textured || (stripe.tex_x >= 0 && stripe.tex_x < stripe.texture.width);
}

void draw_walls(const WallPlan &walls, Colour *pixels, Instructions instructions) {
    WallBlock block;
    WallSweep sweep;
    sweep.span_count = 0;
    sweep.colours_used = 0;
    FogCache fogs{};
    for (int first = 0; first < VIEW_WIDTH;) {
        if (!block_is_uniform(walls, first)) {
            draw_block(walls, first, block, sweep, pixels, fogs, instructions);
            first += WALL_BLOCK;
            continue;
        }
        int blocks = 1;
        while (first + blocks * WALL_BLOCK < VIEW_WIDTH && block_is_uniform(walls, first + blocks * WALL_BLOCK) &&
               same_texel_rows(walls.stripes[first], walls.stripes[first + blocks * WALL_BLOCK])) {
            ++blocks;
        }
        const int planned = plan_uniform_run(walls, first, blocks, sweep, fogs, instructions);
        for (int b = planned; b < blocks; ++b) {
            draw_uniform_block(walls, first + b * WALL_BLOCK, pixels, fogs, instructions);
        }
        first += blocks * WALL_BLOCK;
    }
    sweep_spans(sweep, pixels);
}

} // namespace gc
