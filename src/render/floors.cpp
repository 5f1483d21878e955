#include "render/floor_rows.h"
#include "render/fog.h"
#include "render/rendering_internal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace gc {

namespace {

// Half the view's height: a row p rows below the horizon sees the floor at
// distance CAMERA_HEIGHT / p.
constexpr float CAMERA_HEIGHT = HORIZON;
constexpr int FLOOR_BAND = 3;
constexpr int CEILING_BAND = 2;

// A floor point so far from the level that its cell number leaves the int
// range comes only from an absurd camera. Such coordinates (and NaN) are
// pinned to this limit, where the cell number still fits.
constexpr double FLOOR_COORDINATE_LIMIT = 1073741824.0;

double pinned_floor_coordinate(double coordinate) {
    if (coordinate >= -FLOOR_COORDINATE_LIMIT && coordinate <= FLOOR_COORDINATE_LIMIT) {
        return coordinate;
    }
    if (coordinate > FLOOR_COORDINATE_LIMIT) {
        return FLOOR_COORDINATE_LIMIT;
    }
    return coordinate < -FLOOR_COORDINATE_LIMIT ? -FLOOR_COORDINATE_LIMIT : 0.0;
}

// Whether every floor point of a row, start + k * step for k < 800 summed one
// step at a time, stays within half the limit, so no point needs pinning.
bool row_within_limit(double start, double step) {
    return std::fabs(start) + COLUMNS * std::fabs(step) < FLOOR_COORDINATE_LIMIT / 2;
}

struct FloorRow {
    Colour *floor;   // row y
    Colour *ceiling; // row 449 - y, which mirrors it
    bool floor_white;
    bool ceiling_white;
    int y;
    float weight; // the row's fog
};

// The plain per-pixel pass, for any texture sizes and any coordinates. Every
// point is stepped to, open or not, so the open ones are where the sum says.
template <bool PINNED>
void sample_floor_row(const FloorRow &row, const OpenRows &open, const TextureView (&floors)[2],
                      const TextureView &ceiling, const FogTable &fog, Vec2 floor_pos, Vec2 floor_step) {
    for (int x = 0; x < VIEW_WIDTH; ++x) {
        if (row.y < open.opens_at[x]) {
            floor_pos += floor_step;
            continue;
        }
        double fx = floor_pos.x;
        double fy = floor_pos.y;
        if constexpr (PINNED) {
            fx = pinned_floor_coordinate(fx);
            fy = pinned_floor_coordinate(fy);
        }
        // Pinned, or checked by row_within_limit: the cells fit, nothing saturates.
        const int32_t cell_x = floor_saturated(fx);
        const int32_t cell_y = floor_saturated(fy);
        const TextureView &floor = floors[floor_texture_index(cell_x, cell_y)];
        const int32_t tex_x = texel_in_cell(floor.width, fx, cell_x);
        const int32_t tex_y = texel_in_cell(floor.height, fy, cell_y);
        floor_pos += floor_step;
        if (row.floor_white) {
            row.floor[x] = OPAQUE_WHITE;
        } else if (floor.texels != nullptr) {
            row.floor[x] = fogged(fog, floor.texels[int64_t{floor.width} * tex_y + tex_x]);
        }
        if (row.ceiling_white) {
            row.ceiling[x] = OPAQUE_WHITE;
        } else if (ceiling.texels != nullptr) {
            // The shared texel position comes from the floor texture's size;
            // masking it again by the ceiling's own size keeps it inside a
            // ceiling texture smaller than the floor's.
            const int64_t at = int64_t{ceiling.width} * (tex_y & (ceiling.height - 1)) + (tex_x & (ceiling.width - 1));
            row.ceiling[x] = fogged(fog, ceiling.texels[at]);
        }
    }
}

// A row nearer than the texture's own scale shows each texel over a run of
// neighbouring pixels. Such rows are shaded run by run: one fog lookup per
// run instead of one per pixel, and without a branch per pixel, which a
// texel boundary every few pixels would mostly mispredict.
constexpr double RUN_THRESHOLD = 0.5;
// AVX2 shades a row of new texels eight at a time, fogged in float lanes,
// which beats the runs from fewer texels a pixel.
constexpr double AVX2_RUN_THRESHOLD = 0.3;

// Below how many texels a pixel a row is shaded run by run.
constexpr double run_threshold(Instructions shading) {
    return shading == Instructions::AVX2 ? AVX2_RUN_THRESHOLD : RUN_THRESHOLD;
}

// How many texel boundaries a step of one pixel crosses, at most, on a fast
// floor (both sizes powers of two).
double texels_per_pixel(const FastFloor &fast, Vec2 floor_step) {
    return std::fabs(floor_step.x) * static_cast<double>(int32_t{1} << fast.width_log2) +
           std::fabs(floor_step.y) * static_cast<double>(int32_t{1} << fast.height_log2);
}

// A line of pixels with room past the row for its last run's blocks: the
// AVX2 runs are stored as two blocks of eight.
constexpr int LINE_LENGTH = VIEW_WIDTH + 2 * RUN_BLOCK;

// A texel fogged channel by channel, each channel's byte loaded straight
// from the texture: fewer instructions than loading the texel whole and
// taking it apart in a register.
inline void fog_into(const FogTable &fog, const Colour &texel, Colour &shade) {
    shade.r = fog.level[texel.r];
    shade.g = fog.level[texel.g];
    shade.b = fog.level[texel.b];
    shade.a = fog.level[texel.a];
}

// Shades the pixels of a line from `from` up to `end`. With one texture the
// indices carry no parity (texel_indices).
void shade_pixels(const FastFloor &fast, const FogTable &fog, const uint32_t *at, int32_t from, int32_t end,
                  Colour *line) {
    if (fast.texels[0] == fast.texels[1]) {
        const Colour *texels = fast.texels[0];
        for (int32_t x = from; x < end; ++x) {
            fog_into(fog, texels[at[x]], line[x]);
        }
        return;
    }
    for (int32_t x = from; x < end; ++x) {
        fog_into(fog, texel_of(fast, at[x]), line[x]);
    }
}

// The same through the palette: one lookup a pixel, and no branch.
void shade_pixels(const RowShades &shades, const uint32_t *at, int32_t from, int32_t end, Colour *line) {
    for (int32_t x = from; x < end; ++x) {
        line[x] = shades.shades[shades.numbers[(at[x] >> 31) ^ 1][at[x] & 0x7fffffffU]];
    }
}

// The codes of the points from `from` up to `end` alone.
RowCodes row_codes(double start, double step, int size_log2, int32_t from, int32_t end, Instructions stepping) {
    RowCodes row;
    row.constant = step == 0.0;
    if (row.constant) {
        stepped_codes(start, step, size_log2, 1, row.codes);
    } else {
        stepped_codes_from(start, step, size_log2, from, end, row.codes, stepping);
    }
    return row;
}

// The texel indices of the open pixels from `from` up to `end`, four at a
// time, with the cell parity in the top bit (texel_of). With a single floor
// texture the parity does not matter.
void texel_indices(const FastFloor &fast, const RowCodes &codes_x, const RowCodes &codes_y, int32_t from, int32_t end,
                   uint32_t *at) {
    const uint32_t mask_x = (uint32_t{1} << fast.width_log2) - 1;
    const uint32_t mask_y = (uint32_t{1} << fast.height_log2) - 1;
    const bool one_texture = fast.texels[0] == fast.texels[1];
    for (int32_t x = from; x < end; x += 4) {
        const U32x4 cx = codes_x.four(x);
        const U32x4 cy = codes_y.four(x);
        const U32x4 index = ((cy & mask_y) << fast.width_log2) | (cx & mask_x);
        const U32x4 odd = (((cx >> fast.width_log2) | (cy >> fast.height_log2)) & 1) << 31;
        const U32x4 both = one_texture ? index : (index | odd);
        std::memcpy(at + x, &both, sizeof both);
    }
}

// A row along which one axis keeps one code, a view square to the level's
// grid (the start's), sees its texels along one line of the texture: one
// row of texels, or one column. With one texture everywhere (a ceiling that
// is the floor has it) the row fogs that line once, a shade for each code of
// the other axis, and its pixels take their shades from it: a far row one
// lookup a pixel, a near row one a run, stored as the stepping finds the
// runs (stepped_shades). It fills no fog table: the table is white only when
// every texel fogs white, the line's shades too.
constexpr int32_t MAX_LINE_TEXELS = 256;

// The shades by the low bits of a code, its texel coordinate: the cell's
// parity above them picks the same texel with one texture.
struct LineShades {
    Colour shades[MAX_LINE_TEXELS];
    bool x_steps; // else y does, x keeping its code
};

// Whether a row of `floor_step` over the pixels from `from` up to `end` is
// shaded from its line: a line costs about a run's or a pixel's shading for
// each of its texels, so it is fogged only when the row shows at least half
// as many runs or pixels. AVX2 takes it too: its gathers and lane fog of
// every pixel cost more than one lookup a pixel from the line. AVX-512's
// table permutes shade a row its own way.
bool shaded_from_line(const FastFloor &fast, Vec2 floor_step, int32_t from, int32_t end, Instructions shading) {
    if (shading == Instructions::AVX512 || !fast.ceiling_is_floor || (floor_step.x != 0.0 && floor_step.y != 0.0)) {
        return false;
    }
    const int line_log2 = floor_step.x != 0.0 ? fast.width_log2 : fast.height_log2;
    if ((int32_t{1} << line_log2) > MAX_LINE_TEXELS) {
        return false;
    }
    const double pixels = end - from;
    return (int32_t{1} << line_log2) <= 2.0 * std::min(pixels, pixels * texels_per_pixel(fast, floor_step));
}

// The line's shades, by the code of the axis that steps: from the palette's
// shades, or each texel fogged by weight t.
void fill_line_shades(const FastFloor &fast, const RowShades *shades, float t, Vec2 floor_pos, Vec2 floor_step,
                      LineShades &line) {
    line.x_steps = floor_step.x != 0.0;
    const int line_log2 = line.x_steps ? fast.width_log2 : fast.height_log2;
    const int kept_log2 = line.x_steps ? fast.height_log2 : fast.width_log2;
    uint32_t kept = 0;
    stepped_codes(line.x_steps ? floor_pos.y : floor_pos.x, 0.0, kept_log2, 1, &kept);
    kept &= (uint32_t{1} << kept_log2) - 1;
    const int32_t count = int32_t{1} << line_log2;
    // The texel of code v: v along the row of texels `kept`, or down its column.
    const int32_t first = line.x_steps ? static_cast<int32_t>(kept << fast.width_log2) : static_cast<int32_t>(kept);
    const int32_t stride = line.x_steps ? 1 : int32_t{1} << fast.width_log2;
    const Colour *texels = fast.texels[0];
    if (shades != nullptr) {
        for (int32_t v = 0; v < count; ++v) {
            line.shades[v] = shades->shades[shades->numbers[0][first + v * stride]];
        }
    } else if (line.x_steps) {
        fog_texels(texels + first, count, t, line.shades);
    } else {
        // Whole words: copied as a record, a texel takes four byte moves.
        // Four a step, the loop's own count and pointer shared by four.
        Colour column[MAX_LINE_TEXELS];
        const Colour *texel = texels + first;
        int32_t v = 0;
        for (; v + 4 <= count; v += 4, texel += 4 * stride) {
            std::memcpy(column + v, texel, sizeof(Colour));
            std::memcpy(column + v + 1, texel + stride, sizeof(Colour));
            std::memcpy(column + v + 2, texel + 2 * stride, sizeof(Colour));
            std::memcpy(column + v + 3, texel + 3 * stride, sizeof(Colour));
        }
        for (; v < count; ++v, texel += stride) {
            std::memcpy(column + v, texel, sizeof(Colour));
        }
        fog_texels(column, count, t, line.shades);
    }
}

// A near row from the points where either axis's code changes: each run of
// pixels showing one texel is shaded once (store_run), without a code, an
// index or a comparison per pixel. The axis with fewer changes cuts the row
// into segments of one code, and inside a segment the other axis's changes
// follow one another, so a run needs no choice of which axis changes next.
// Each change carries its axis's part of the texel's index
// (stepped_index_parts), and `shade_of(at)` answers the shade of the texel
// of index `at` (texel_of).
template <class ShadeOf>
void shade_changes(const ShadeOf &shade_of, const CodeChanges &changes_x, const CodeChanges &changes_y, int32_t from,
                   int32_t end, Colour *line) {
    const bool x_fewer = changes_x.count <= changes_y.count;
    const CodeChanges &outer = x_fewer ? changes_x : changes_y;
    const CodeChanges &inner = x_fewer ? changes_y : changes_x;
    // Indices as wide as a pointer, which the loads take without a widening
    // step each.
    ptrdiff_t io = 0;
    ptrdiff_t ii = 0;
    ptrdiff_t x = from;
    while (x < end) {
        const ptrdiff_t segment_end = outer.at[io + 1];
        const uint32_t outer_part = outer.code[io];
        for (ptrdiff_t next = inner.at[ii + 1]; next < segment_end; next = inner.at[ii + 1]) {
            store_run(line, x, next, shade_of(outer_part | inner.code[ii]));
            x = next;
            ++ii;
        }
        store_run(line, x, segment_end, shade_of(outer_part | inner.code[ii]));
        ii += inner.at[ii + 1] == segment_end ? 1 : 0;
        x = segment_end;
        ++io;
    }
}

// The floor row's shades into `line` (or, on AVX-512 and for a far row
// shaded from its line, straight into the row): answers where the
// ceiling's copy is, or null when the ceiling needs the row's codes to
// sample its own texture.
const Colour *shade_fast_floor(const FloorRow &row, const OpenRuns &runs, const FastFloor &fast, const FogTable &fog,
                               const RowShades *shades, Vec2 floor_pos, Vec2 floor_step, Instructions shading,
                               Colour *line) {
    const int32_t from = runs.start[0] & ~3;
    const int32_t end = (runs.end[runs.count - 1] + 3) & ~3;
    if (shaded_from_line(fast, floor_step, from, end, shading)) {
        LineShades shades_of_line;
        fill_line_shades(fast, shades, row.weight, floor_pos, floor_step, shades_of_line);
        const double start = shades_of_line.x_steps ? floor_pos.x : floor_pos.y;
        const double step = shades_of_line.x_steps ? floor_step.x : floor_step.y;
        const int line_log2 = shades_of_line.x_steps ? fast.width_log2 : fast.height_log2;
        if (texels_per_pixel(fast, floor_step) < RUN_THRESHOLD) {
            stepped_shades(start, step, line_log2, from, end, shades_of_line.shades, (uint32_t{1} << line_log2) - 1,
                           line);
            copy_runs(row.floor, line, runs);
            return line;
        }
        // Point by point straight into the row's runs, which the ceiling
        // then copies: no line between.
        for (int i = 0; i < runs.count; ++i) {
            stepped_point_shades(start, step, line_log2, runs.start[i], runs.end[i], shades_of_line.shades,
                                 (uint32_t{1} << line_log2) - 1, row.floor);
        }
        return row.floor;
    }
    if (shading == Instructions::BASELINE || shading == Instructions::AVX2) {
        if (texels_per_pixel(fast, floor_step) < run_threshold(shading)) {
            // Each axis's changes, the last up to `end`, each carrying its
            // axis's part of the texel's index (the parity left out with a
            // single texture, as texel_indices does).
            const bool parity = fast.texels[0] != fast.texels[1];
            CodeChanges changes_x;
            CodeChanges changes_y;
            stepped_index_parts(floor_pos.x, floor_step.x, IndexPart{fast.width_log2, 0, parity}, from, end, changes_x);
            stepped_index_parts(floor_pos.y, floor_step.y, IndexPart{fast.height_log2, fast.width_log2, parity}, from,
                                end, changes_y);
            changes_x.at[changes_x.count] = end;
            changes_y.at[changes_y.count] = end;
            if (shades != nullptr) {
                shade_changes(
                    [shades](uint32_t at) { return shades->shades[shades->numbers[(at >> 31) ^ 1][at & 0x7fffffffU]]; },
                    changes_x, changes_y, from, end, line);
#if defined(__x86_64__)
            } else if (shading == Instructions::AVX2 &&
                       shade_runs_by_eights(fast, row.weight, changes_x, changes_y, line)) {
                copy_runs(row.floor, line, runs);
                return line;
#endif
            } else if (fast.texels[0] == fast.texels[1]) {
                shade_changes(
                    [texels = fast.texels[0], t = row.weight](uint32_t at) { return fog_texel(texels[at], t); },
                    changes_x, changes_y, from, end, line);
            } else {
                shade_changes([&fast, t = row.weight](uint32_t at) { return fog_texel(texel_of(fast, at), t); },
                              changes_x, changes_y, from, end, line);
            }
            copy_runs(row.floor, line, runs);
            return line;
        }
    }
    const RowCodes codes_x = row_codes(floor_pos.x, floor_step.x, fast.width_log2, from, end, shading);
    const RowCodes codes_y = row_codes(floor_pos.y, floor_step.y, fast.height_log2, from, end, shading);
#if defined(__x86_64__)
    if (shading == Instructions::AVX512 || shading == Instructions::AVX2) {
        // Straight into the row, open pixels alone.
        for (int i = 0; i < runs.count; ++i) {
            if (shading == Instructions::AVX512) {
                shade_by_permutes(fast, fog, codes_x, codes_y, runs.start[i], runs.end[i], row.floor);
            } else {
                shade_by_gathers(fast, fog, shades, codes_x, codes_y, runs.start[i], runs.end[i], row.floor);
            }
        }
        return row.floor;
    }
#endif
    uint32_t at[VIEW_WIDTH];
    texel_indices(fast, codes_x, codes_y, from, end, at);
    for (int i = 0; i < runs.count; ++i) {
        if (shades != nullptr) {
            shade_pixels(*shades, at, runs.start[i], runs.end[i], line);
        } else {
            shade_pixels(fast, fog, at, runs.start[i], runs.end[i], line);
        }
    }
    copy_runs(row.floor, line, runs);
    return line;
}

// A ceiling texture of its own, sampled at the floor's texel positions.
void shade_own_ceiling(const FloorRow &row, const OpenRuns &runs, const FastFloor &fast, const TextureView &ceiling,
                       const FogTable &fog, Vec2 floor_pos, Vec2 floor_step, Instructions shading, Colour *line) {
    const int32_t from = runs.start[0] & ~3;
    const int32_t end = (runs.end[runs.count - 1] + 3) & ~3;
    const RowCodes codes_x = row_codes(floor_pos.x, floor_step.x, fast.width_log2, from, end, shading);
    const RowCodes codes_y = row_codes(floor_pos.y, floor_step.y, fast.height_log2, from, end, shading);
    const uint32_t mask_x = ((uint32_t{1} << fast.width_log2) - 1) & static_cast<uint32_t>(ceiling.width - 1);
    const uint32_t mask_y = ((uint32_t{1} << fast.height_log2) - 1) & static_cast<uint32_t>(ceiling.height - 1);
    for (int i = 0; i < runs.count; ++i) {
        for (int32_t x = runs.start[i]; x < runs.end[i]; ++x) {
            const int64_t at = int64_t{ceiling.width} * (codes_y.at(x) & mask_y) + (codes_x.at(x) & mask_x);
            line[x] = fogged(fog, ceiling.texels[at]);
        }
    }
    copy_runs(row.ceiling, line, runs);
}

void sample_fast_floor_row(const FloorRow &row, const OpenRuns &runs, const FastFloor &fast, const TextureView &ceiling,
                           const FogTable &fog, const RowShades *shades, Vec2 floor_pos, Vec2 floor_step,
                           Instructions shading) {
    // Rows are composed in a line that stays in the first-level cache and
    // then copied out: single pixel stores into the frame, which does not fit
    // the cache, cost more than the rest of the work.
    Colour line[LINE_LENGTH];
    const Colour *floor_shades = nullptr;
    if (row.floor_white) {
        fill_runs(row.floor, runs, OPAQUE_WHITE);
    } else {
        floor_shades = shade_fast_floor(row, runs, fast, fog, shades, floor_pos, floor_step, shading, line);
    }
    if (row.ceiling_white) {
        fill_runs(row.ceiling, runs, OPAQUE_WHITE);
    } else if (ceiling.texels == nullptr) {
        return;
    } else if (fast.ceiling_is_floor && floor_shades != nullptr) {
        copy_runs(row.ceiling, floor_shades, runs);
    } else {
        shade_own_ceiling(row, runs, fast, ceiling, fog, floor_pos, floor_step, shading, line);
    }
}

} // namespace

int32_t floor_texture_index(int32_t cell_x, int32_t cell_y) { return cell_x % 2 == 0 && cell_y % 2 == 0 ? 1 : 0; }

bool floors_cover_view(const Assets &assets) {
    return has_pixels(*assets.get("w", 0)) && has_pixels(*assets.get("w", 1));
}

namespace {

// The lookups do not depend on the pixel, so they are made once a frame.
FloorTextures world_floor_textures(const Assets &assets) {
    return FloorTextures{{assets.get("w", 0), assets.get("w", 1)}, assets.get("w", 0)};
}

} // namespace

void raycast_floors(const Player &player, const Assets &assets, Colour *pixels) {
    raycast_floors(camera_of(player), world_floor_textures(assets), pixels);
}

void raycast_floors(const Camera &camera, const Assets &assets, const WallPlan &walls, Colour *pixels,
                    Instructions instructions) {
    raycast_floors(camera, world_floor_textures(assets), pixels, &walls, instructions);
}

void raycast_floors(const Camera &camera, const FloorTextures &textures, Colour *pixels, const WallPlan *walls,
                    Instructions requested) {
    const Instructions shading = usable(requested);
    const TextureView floors[2] = {view_of(*textures.floor[0]), view_of(*textures.floor[1])};
    const TextureView ceiling = view_of(*textures.ceiling);
    const bool all_usable = floors[0].texels != nullptr && floors[1].texels != nullptr && ceiling.texels != nullptr;
    const FastFloor fast{{floors[0].texels, floors[1].texels},
                         size_log2_of(floors[0].width),
                         size_log2_of(floors[0].height),
                         ceiling.texels == floors[0].texels && ceiling.texels == floors[1].texels &&
                             ceiling.width == floors[0].width && ceiling.height == floors[0].height};
    const bool fast_usable = floors[0].texels != nullptr && floors[1].texels != nullptr &&
                             floors[0].width == floors[1].width && floors[0].height == floors[1].height &&
                             fast.width_log2 >= 0 && fast.height_log2 >= 0 && fast.width_log2 + fast.height_log2 <= 30;

    const Vec2 fov_left = camera.fov_left;
    const Vec2 fov_right = camera.fov_right;
    const Vec2 player_map_pos = camera.pos;
    OpenRows open;
    find_open_rows(walls, open);
    OpenRuns runs;
    FogTable fog;
    FloorBlocks blocks;
    const bool shrunk = fast_usable && find_floor_blocks(fast, blocks);
    const FastFloor &shaded = shrunk ? blocks.fast : fast;
    const TextureView &shaded_ceiling = shrunk ? blocks.ceiling : ceiling;
    // AVX-512 fogs its gathered texels by permutes, which the palette does
    // not beat.
    FloorPalette palette;
    const bool palette_usable =
        fast_usable && shading != Instructions::AVX512 &&
        find_floor_palette(shaded, int64_t{1} << (shaded.width_log2 + shaded.height_log2), palette);
    RowShades shades;
    for (int y = HORIZON; y < VIEW_HEIGHT; ++y) {
        find_open_runs(open, y, runs);
        if (runs.count == 0) {
            continue;
        }
        // The horizon row itself looks as far as the row 225 below it would.
        const int p = y == HORIZON ? HORIZON : y - HORIZON;
        const float row_distance = CAMERA_HEIGHT / static_cast<float>(p);
        const Vec2 floor_step = static_cast<double>(row_distance) * (fov_right - fov_left) / COLUMNS;
        const Vec2 floor_pos = player_map_pos + static_cast<double>(row_distance) * fov_left;
        // One fog distance for the whole row, from its left-most point.
        const double dist = distance(floor_pos, camera.pos);

        const FloorRow row{pixels + y * VIEW_WIDTH,
                           pixels + (LAST_ROW - y) * VIEW_WIDTH,
                           y - HORIZON < FLOOR_BAND,
                           y - HORIZON < CEILING_BAND,
                           y,
                           fog_weight(dist)};
        if (row.ceiling_white) {
            fill_runs(row.floor, runs, OPAQUE_WHITE);
            fill_runs(row.ceiling, runs, OPAQUE_WHITE);
            continue;
        }
        const bool within_limit =
            row_within_limit(floor_pos.x, floor_step.x) && row_within_limit(floor_pos.y, floor_step.y);
        if (palette_usable) {
            fog_palette(palette, row.weight, shades, shading);
        }
        // A row the palette shades in full needs no table: every texel of
        // floor and ceiling is one of its colours. Nor does a near row, whose
        // runs show fewer texels than a table has levels, each fogged alone,
        // nor a row that fogs its line of the texture (shaded_from_line).
        // Each comes out white where the table would be white.
        const bool runs_fogged_alone =
            fast_usable &&
            (((shading == Instructions::BASELINE || shading == Instructions::AVX2) &&
              texels_per_pixel(shaded, floor_step) < run_threshold(shading)) ||
             shaded_from_line(shaded, floor_step, runs.start[0] & ~3, (runs.end[runs.count - 1] + 3) & ~3, shading));
        // AVX2 fogs its gathered texels in float lanes from the weight: the
        // table's one other reader, the check for a white row, cannot answer
        // yes while byte 0 fogs below 255.
        if (within_limit && fast_usable && shaded.ceiling_is_floor && !row.floor_white &&
            (palette_usable || runs_fogged_alone ||
             (shading == Instructions::AVX2 && fog_channel(0, row.weight) < 255))) {
            fog.weight = row.weight;
            sample_fast_floor_row(row, runs, shaded, shaded_ceiling, fog, palette_usable ? &shades : nullptr, floor_pos,
                                  floor_step, shading);
            continue;
        }
        fill_fog_table(fog, row.weight, shading);
        if (all_usable && fog_table_is_white(fog)) {
            fill_runs(row.floor, runs, OPAQUE_WHITE);
            fill_runs(row.ceiling, runs, OPAQUE_WHITE);
            continue;
        }
        if (!within_limit) {
            sample_floor_row<true>(row, open, floors, ceiling, fog, floor_pos, floor_step);
        } else if (fast_usable) {
            sample_fast_floor_row(row, runs, shaded, shaded_ceiling, fog, palette_usable ? &shades : nullptr, floor_pos,
                                  floor_step, shading);
        } else {
            sample_floor_row<false>(row, open, floors, ceiling, fog, floor_pos, floor_step);
        }
    }
}

} // namespace gc
