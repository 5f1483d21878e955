// Checks of finished room layouts, shared by the unit tests and the
// end-to-end helper. Each answers an empty string when all is well, else a
// description of the first problem found.
#pragma once

#include "room_gen/room_generation.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace room_layout_check {

using Grid = std::array<gc::room_gen::GridCell, gc::room_gen::GRID_CELLS>;

inline constexpr int LAYOUT_LINES = gc::room_gen::DISPLAY_HEIGHT + gc::room_gen::GRID_HEIGHT;

// What `print` writes to a stream.
template <class Print> std::string capture(Print print) {
    char *buffer = nullptr;
    std::size_t size = 0;
    std::FILE *stream = open_memstream(&buffer, &size);
    print(stream);
    std::fclose(stream);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// Every door on both sides, none out of the grid or into an empty cell, 2 to
// 16 rooms forming a tree of doors that reaches every room from (2, 2).
std::string layout_problem(const Grid &grid);

// `text` must start with the 50 drawing lines and the 4 count lines of one
// layout that agree with each other and show a finished layout. On success
// `grid`, when given, receives the layout read back from the drawing.
std::string layout_text_problem(std::string_view text, Grid *grid = nullptr);

} // namespace room_layout_check
