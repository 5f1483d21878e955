/*
 * Decides whether a room layout is finished, from the grid itself or from its printed text. The
 * text check samples characters of the drawing to rebuild the grid, prints that grid again,
 * compares the two texts line by line and then runs the grid check. The grid check tests every
 * door locally, compares the number of doors with the number of rooms, and last walks the doors
 * from (2, 2). The walk does no bounds checks of its own and relies on the local tests before it.
 */
#include "room_layout_check.h"

#include <vector>

namespace room_layout_check {

using namespace gc::room_gen;

namespace {

struct Door {
    int bit;
    int dx;
    int dy;
    int neighbour_bit;
};
// Left, right, up and down, with y growing downwards. A cell of 10 = 2 + 8 has doors to the right
// and down, so its right neighbour must hold 1 and the one below it 4.
constexpr std::array<Door, DIRECTIONS> DOORS{{{1, -1, 0, 2}, {2, 1, 0, 1}, {4, 0, -1, 8}, {8, 0, 1, 4}}};

std::string cell_name(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// Up to `count` complete lines of text, without their line ends.
std::vector<std::string_view> first_lines(std::string_view text, int count) {
    // The views point into the caller's text, which must outlive them.
    std::vector<std::string_view> lines;
    while (lines.size() < static_cast<std::size_t>(count)) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            break;
        }
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace

std::string layout_problem(const Grid &grid) {
    int rooms = 0;
    int door_ends = 0;
    for (int y = 0; y < GRID_HEIGHT; ++y) {
        for (int x = 0; x < GRID_WIDTH; ++x) {
            const GridCell cell = grid[static_cast<std::size_t>(y * GRID_WIDTH + x)];
            if (cell == 0) {
                continue;
            }
            if (cell < 0 || cell > 15) {
                return "cell " + cell_name(x, y) + " holds " + std::to_string(cell);
            }
            ++rooms;
            for (const Door &door : DOORS) {
                if ((cell & door.bit) == 0) {
                    continue;
                }
                ++door_ends;
                const int nx = x + door.dx;
                const int ny = y + door.dy;
                if (nx < 0 || nx >= GRID_WIDTH || ny < 0 || ny >= GRID_HEIGHT) {
                    return "door " + std::to_string(door.bit) + " of " + cell_name(x, y) + " leaves the grid";
                }
                const GridCell neighbour = grid[static_cast<std::size_t>(ny * GRID_WIDTH + nx)];
                if (neighbour == 0) {
                    return "door " + std::to_string(door.bit) + " of " + cell_name(x, y) + " leads into no room";
                }
                if ((neighbour & door.neighbour_bit) == 0) {
                    return "door " + std::to_string(door.bit) + " of " + cell_name(x, y) + " is missing on " +
                           cell_name(nx, ny);
                }
            }
        }
    }
    // A lone room cannot get here, since its door would have led into no room; what is left to
    // catch is an empty grid.
    if (rooms < 2) {
        return std::to_string(rooms) + " rooms";
    }
    // Each door has been counted from both sides, and a tree of n rooms has n - 1 doors: three
    // rooms give 4 door ends, while four rooms in a ring give 8 instead of 6.
    if (door_ends != 2 * (rooms - 1)) {
        return std::to_string(door_ends / 2) + " doors between " + std::to_string(rooms) + " rooms";
    }
    if (grid[static_cast<std::size_t>(2 * GRID_WIDTH + 2)] == 0) {
        return "no room at the start (2, 2)";
    }
    // The count alone does not prove a tree: a ring of four rooms and a separate pair make 6 rooms
    // with 5 doors, yet no walk from one group reaches the other.
    std::vector<bool> seen(GRID_CELLS, false);
    std::vector<int> stack{2 * GRID_WIDTH + 2};
    seen[static_cast<std::size_t>(stack.back())] = true;
    int reached = 0;
    while (!stack.empty()) {
        const int at = stack.back();
        stack.pop_back();
        ++reached;
        for (const Door &door : DOORS) {
            if ((grid[static_cast<std::size_t>(at)] & door.bit) == 0) {
                continue;
            }
            const int next = at + door.dy * GRID_WIDTH + door.dx;
            if (!seen[static_cast<std::size_t>(next)]) {
                // Marked when pushed, not when popped, so that a ring cannot push a room twice and
                // inflate the count.
                seen[static_cast<std::size_t>(next)] = true;
                stack.push_back(next);
            }
        }
    }
    if (reached != rooms) {
        return std::to_string(reached) + " of " + std::to_string(rooms) + " rooms reached from (2, 2)";
    }
    return {};
}

std::string layout_text_problem(std::string_view text, Grid *grid_out) {
    const std::vector<std::string_view> lines = first_lines(text, LAYOUT_LINES);
    if (lines.size() < static_cast<std::size_t>(LAYOUT_LINES)) {
        return "only " + std::to_string(lines.size()) + " complete lines";
    }
    for (int row = 0; row < DISPLAY_HEIGHT; ++row) {
        const std::string_view line = lines[static_cast<std::size_t>(row)];
        if (line.size() != static_cast<std::size_t>(DISPLAY_WIDTH) ||
            line.find_first_not_of(" ~") != std::string_view::npos) {
            return "drawing line " + std::to_string(row) + " is not 50 of \" ~\": \"" + std::string(line) + "\"";
        }
    }
    const auto at = [&](int col, int row) {
        return lines[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
    };

    // A room's corner is never a gap, and a door between two rooms is the one
    // gap in the outline they share.
    Grid grid{};
    for (int y = 0; y < GRID_HEIGHT; ++y) {
        for (int x = 0; x < GRID_WIDTH; ++x) {
            // 16 lies above the four door bits and marks a room whose doors are not yet known,
            // apart from 0 for no room.
            grid[static_cast<std::size_t>(y * GRID_WIDTH + x)] = at(12 * x, 12 * y) == '~' ? 16 : 0;
        }
    }
    const auto room = [&](int x, int y) -> GridCell & { return grid[static_cast<std::size_t>(y * GRID_WIDTH + x)]; };
    for (int y = 0; y < GRID_HEIGHT; ++y) {
        for (int x = 0; x < GRID_WIDTH; ++x) {
            if (room(x, y) == 0) {
                continue;
            }
            // Looking only right and down visits each shared outline once and sets both ends of
            // its door. Rooms (0, 0) and (1, 0) share column 12, where a gap in row 5 gives them 2
            // and 1.
            if (x + 1 < GRID_WIDTH && room(x + 1, y) != 0 && at(12 * x + 12, 12 * y + 5) == ' ') {
                room(x, y) |= 2;
                room(x + 1, y) |= 1;
            }
            if (y + 1 < GRID_HEIGHT && room(x, y + 1) != 0 && at(12 * x + 5, 12 * y + 12) == ' ') {
                room(x, y) |= 8;
                room(x, y + 1) |= 4;
            }
        }
    }
    for (int y = 0; y < GRID_HEIGHT; ++y) {
        for (int x = 0; x < GRID_WIDTH; ++x) {
            // Still exactly 16 means no door was found; the mask below would turn such a room into
            // an empty cell. With doors right and down, 26 becomes 10.
            if (room(x, y) == 16) {
                return "room " + cell_name(x, y) + " has no door to another room";
            }
            room(x, y) = static_cast<GridCell>(room(x, y) & 15);
        }
    }
    // Printing the grid again covers what the sampling skipped: the rest of the outlines, the
    // insides of the rooms and the count lines.
    const std::string rebuilt = capture([&](std::FILE *out) {
        draw_grid(grid.data(), out);
        print_grid(grid.data(), out);
    });
    const std::vector<std::string_view> expected = first_lines(rebuilt, LAYOUT_LINES);
    for (std::size_t row = 0; row < lines.size(); ++row) {
        if (lines[row] != expected[row]) {
            return "line " + std::to_string(row) + " is \"" + std::string(lines[row]) +
                   "\", the layout read from the drawing gives \"" + std::string(expected[row]) + "\"";
        }
    }
    if (std::string problem = layout_problem(grid); !problem.empty()) {
        return problem;
    }
    if (grid_out != nullptr) {
        *grid_out = grid;
    }
    return {};
}

} // namespace room_layout_check
