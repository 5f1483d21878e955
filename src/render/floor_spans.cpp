// The open columns of the floor pass's rows, from the walls' stripes.
#include "render/floor_rows.h"
#include "render/rendering_internal.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace gc {

namespace {

int32_t first_open_row(const WallStripe &stripe) {
    if (!writes_every_row(stripe)) {
        return HORIZON;
    }
    // Floor row y and its mirror 449 - y are both covered for y from `from`
    // up to `to`. The wall pass centres its stripes on the horizon, so `from`
    // is at most the horizon row; any other stripe is shaded under in full.
    const int32_t from = std::max(stripe.draw_start, VIEW_HEIGHT - stripe.draw_end);
    const int32_t to = std::min(stripe.draw_end, VIEW_HEIGHT - stripe.draw_start);
    return from <= HORIZON && to > HORIZON ? to : HORIZON;
}

} // namespace

void find_open_rows(const WallPlan *walls, OpenRows &open) {
    for (int x = 0; x < VIEW_WIDTH; ++x) {
        open.opens_at[x] = walls != nullptr ? first_open_row(walls->stripes[x]) : HORIZON;
    }
    // Sorted by counting: a column opens at a row from the horizon to
    // VIEW_HEIGHT (never).
    constexpr int KEYS = VIEW_HEIGHT - HORIZON + 1;
    int32_t starts[KEYS + 1] = {};
    const auto key = [&open](int x) { return std::clamp(open.opens_at[x], HORIZON, VIEW_HEIGHT) - HORIZON; };
    for (int x = 0; x < VIEW_WIDTH; ++x) {
        ++starts[key(x) + 1];
    }
    for (int k = 0; k < KEYS; ++k) {
        starts[k + 1] += starts[k];
    }
    for (int x = 0; x < VIEW_WIDTH; ++x) {
        open.in_order[starts[key(x)]++] = static_cast<int16_t>(x);
    }
    open.opened = 0;
    open.runs_opened = -1;
    std::fill(open.columns, open.columns + OPEN_WORDS, 0);
}

void find_open_runs(OpenRows &open, int y, OpenRuns &runs) {
    while (open.opened < VIEW_WIDTH && open.opens_at[open.in_order[open.opened]] <= y) {
        const int x = open.in_order[open.opened++];
        open.columns[x / 64] |= uint64_t{1} << (x % 64);
    }
    // Most rows open no column: their runs are the row before's.
    if (open.opened == open.runs_opened) {
        return;
    }
    open.runs_opened = open.opened;
    runs.count = 0;
    for (int w = 0; w < OPEN_WORDS; ++w) {
        uint64_t bits = open.columns[w];
        while (bits != 0) {
            const int start = std::countr_zero(bits);
            const int stop = start + std::countr_one(bits >> start);
            runs.open(w * 64 + start, w * 64 + stop);
            bits = stop < 64 ? bits & ~((uint64_t{1} << stop) - 1) : 0;
        }
    }
}

void fill_runs(Colour *row, const OpenRuns &runs, Colour colour) {
    // Four pixels a store: the compiler leaves a fill of four-byte records
    // a pixel at a time.
    uint32_t bits;
    std::memcpy(&bits, &colour, sizeof bits);
    const U32x4 four = {bits, bits, bits, bits};
    for (int i = 0; i < runs.count; ++i) {
        int32_t x = runs.start[i];
        for (; x + 4 <= runs.end[i]; x += 4) {
            std::memcpy(row + x, &four, sizeof four);
        }
        std::fill(row + x, row + runs.end[i], colour);
    }
}

void copy_runs(Colour *row, const Colour *line, const OpenRuns &runs) {
    for (int i = 0; i < runs.count; ++i) {
        std::memcpy(row + runs.start[i], line + runs.start[i], sizeof(Colour) * (runs.end[i] - runs.start[i]));
    }
}

} // namespace gc
