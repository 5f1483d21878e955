// draw_grid and print_grid of any 16 cell values, negative ones included,
// which the generator never makes. Whatever the cells, the drawing is 50
// lines of 50 spaces and "~", and the counts are four lines of four
// characters.
#include "fuzz_input.h"
#include "room_gen/room_generation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Every line of text has `width` characters, each allowed by `allowed`.
template <class Allowed> bool lines_of(const char *text, std::size_t length, int lines, int width, Allowed allowed) {
    std::size_t at = 0;
    for (int line = 0; line < lines; ++line) {
        for (int column = 0; column < width; ++column, ++at) {
            if (at >= length || !allowed(text[at])) {
                return false;
            }
        }
        if (at >= length || text[at] != '\n') {
            return false;
        }
        ++at;
    }
    return at == length;
}

struct Captured {
    char *text = nullptr;
    std::size_t length = 0;
    ~Captured() { std::free(text); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    gc::room_gen::GridCell grid[gc::room_gen::GRID_CELLS] = {};
    std::memcpy(grid, data, size < sizeof grid ? size : sizeof grid);

    Captured drawing;
    std::FILE *out = open_memstream(&drawing.text, &drawing.length);
    FUZZ_CHECK(out != nullptr);
    gc::room_gen::draw_grid(grid, out);
    std::fclose(out);
    FUZZ_CHECK(lines_of(drawing.text, drawing.length, gc::room_gen::DISPLAY_HEIGHT, gc::room_gen::DISPLAY_WIDTH,
                        [](char c) { return c == ' ' || c == '~'; }));

    Captured counts;
    out = open_memstream(&counts.text, &counts.length);
    FUZZ_CHECK(out != nullptr);
    gc::room_gen::print_grid(grid, out);
    std::fclose(out);
    FUZZ_CHECK(lines_of(counts.text, counts.length, gc::room_gen::GRID_HEIGHT, gc::room_gen::GRID_WIDTH,
                        [](char c) { return c >= '0'; }));
    return 0;
}
