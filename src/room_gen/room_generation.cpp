#include "room_gen/room_generation.h"

#include "core/diagnostics.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace gc::room_gen {

namespace {

constexpr std::array<IVec, DIRECTIONS> DOOR_OFFSETS{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};
// The bit of door i as the neighbour behind it sees the same door.
constexpr std::array<int16_t, DIRECTIONS> NEIGHBOUR_SIDE_BITS{2, 1, 8, 4};

constexpr IVec START{2, 2};

constexpr int WIDTH_FACTOR = 12;
constexpr int HEIGHT_FACTOR = 12;
constexpr char ROOM_BORDER = '~';
// Where door i opens, from the top-left corner of its cell's square. Right and
// down doors land on the neighbour's outline, so a door shared by two rooms is
// one gap whichever side draws it.
constexpr std::array<IVec, DIRECTIONS> DOOR_GAPS{{{0, HEIGHT_FACTOR / 2 - 1},
                                                  {WIDTH_FACTOR, HEIGHT_FACTOR / 2 - 1},
                                                  {WIDTH_FACTOR / 2 - 1, 0},
                                                  {WIDTH_FACTOR / 2 - 1, HEIGHT_FACTOR}}};

constexpr int16_t door_bit(int door) { return static_cast<int16_t>(1 << door); }

// Each door either leads on into a still empty neighbour or is removed, unless
// it is the entry door. The neighbour is looked at only when its door's turn
// comes: the recursion behind an earlier door may have made it a room.
void resolve_doors(GridCell *grid, IVec pos, int16_t from) {
    const std::array<IVec, DIRECTIONS> doors = get_doors(grid[idx(pos.x, pos.y)]);
    for (int door = 0; door < DIRECTIONS; ++door) {
        if (doors[door] == IVec{0, 0}) {
            continue;
        }
        const IVec next{pos.x + doors[door].x, pos.y + doors[door].y};
        if (in_bounds(next.x, next.y) && grid[idx(next.x, next.y)] == 0) {
            collapse_dem_waves(grid, next.x, next.y, NEIGHBOUR_SIDE_BITS[door]);
        } else if (door_bit(door) != from) {
            const int16_t rm = door_bit(door);
            grid[idx(pos.x, pos.y)] ^= rm;
        }
    }
}

} // namespace

std::array<IVec, DIRECTIONS> get_doors(GridCell cell) {
    std::array<IVec, DIRECTIONS> doors{};
    for (int door = 0; door < DIRECTIONS; ++door) {
        if ((cell & door_bit(door)) != 0) {
            doors[door] = DOOR_OFFSETS[door];
        }
    }
    return doors;
}

int count_bits(int x) {
    // Shifting the unsigned pattern, not the int, so a negative value ends the
    // loop instead of shifting its sign bit in forever.
    auto bits = static_cast<unsigned>(x);
    int count = 0;
    while (bits != 0) {
        count += static_cast<int>(bits & 1u);
        bits >>= 1;
    }
    return count;
}

// In 64 bits, so coordinates far outside the grid give a wrong index rather
// than an int overflow.
uint64_t idx(int x, int y) { return static_cast<uint64_t>(int64_t{y} * GRID_WIDTH + x); }

bool in_bounds(int x, int y) { return 0 <= x && x < GRID_WIDTH && 0 <= y && y < GRID_HEIGHT; }

void randomise_grid_pos(GridCell *grid, int x, int y) {
    GC_CHECK(in_bounds(x, y));
    grid[idx(x, y)] = static_cast<GridCell>(std::rand() % (1 << DIRECTIONS));
}

void collapse_dem_waves(GridCell *grid, int x, int y, int16_t from) {
    GC_CHECK(in_bounds(x, y) && grid[idx(x, y)] == 0);
    randomise_grid_pos(grid, x, y);
    grid[idx(x, y)] |= from;
    resolve_doors(grid, {x, y}, from);
}

void build_layout(GridCell *grid) {
    randomise_grid_pos(grid, START.x, START.y);
    // The start has no entry door, so an empty draw would leave a lone room.
    if (grid[idx(START.x, START.y)] == 0) {
        grid[idx(START.x, START.y)] = 1;
    }
    resolve_doors(grid, START, 0);
}

void draw_rect_outline(char *display, char border, int ox, int oy, int w, int h) {
    if (w <= 0 || h <= 0) {
        return;
    }
    // Clipped to the canvas first, in 64 bits, so a huge rectangle costs no
    // more than the canvas and its far edge cannot overflow an int.
    const int64_t left = ox;
    const int64_t right = int64_t{ox} + w - 1;
    const int64_t top = oy;
    const int64_t bottom = int64_t{oy} + h - 1;
    const int64_t first_col = std::max<int64_t>(left, 0);
    const int64_t last_col = std::min<int64_t>(right, DISPLAY_WIDTH - 1);
    const int64_t first_row = std::max<int64_t>(top, 0);
    const int64_t last_row = std::min<int64_t>(bottom, DISPLAY_HEIGHT - 1);
    for (int64_t row = first_row; row <= last_row; ++row) {
        char *line = display + row * DISPLAY_WIDTH;
        if (row == top || row == bottom) {
            for (int64_t col = first_col; col <= last_col; ++col) {
                line[col] = border;
            }
            continue;
        }
        if (left >= 0 && left < DISPLAY_WIDTH) {
            line[left] = border;
        }
        if (right >= 0 && right < DISPLAY_WIDTH) {
            line[right] = border;
        }
    }
}

void draw_grid(const GridCell *grid, std::FILE *out) {
    std::vector<char> display = GC_ZEROED_BUFFER(char, DISPLAY_CHARS);
    std::fill(display.begin(), display.end(), ' ');
    for (int y = 0; y < GRID_HEIGHT; ++y) {
        for (int x = 0; x < GRID_WIDTH; ++x) {
            if (grid[idx(x, y)] != 0) {
                draw_rect_outline(display.data(), ROOM_BORDER, x * WIDTH_FACTOR, y * HEIGHT_FACTOR, WIDTH_FACTOR,
                                  HEIGHT_FACTOR);
            }
        }
    }
    // Doors after every outline, so a right or down door's gap in the
    // neighbour's outline is not drawn over again.
    for (int y = 0; y < GRID_HEIGHT; ++y) {
        for (int x = 0; x < GRID_WIDTH; ++x) {
            if (grid[idx(x, y)] == 0) {
                continue;
            }
            const std::array<IVec, DIRECTIONS> doors = get_doors(grid[idx(x, y)]);
            for (int door = 0; door < DIRECTIONS; ++door) {
                if (doors[door] == IVec{0, 0}) {
                    continue;
                }
                const IVec doorpos{x * WIDTH_FACTOR, y * HEIGHT_FACTOR};
                const IVec realdoorpos{doorpos.x + DOOR_GAPS[door].x, doorpos.y + DOOR_GAPS[door].y};
                if (realdoorpos.x >= 0 && realdoorpos.x < DISPLAY_WIDTH && realdoorpos.y >= 0 &&
                    realdoorpos.y < DISPLAY_HEIGHT) {
                    display[static_cast<std::size_t>(realdoorpos.y * DISPLAY_WIDTH + realdoorpos.x)] = ' ';
                }
            }
        }
    }
    for (int row = 0; row < DISPLAY_HEIGHT; ++row) {
        for (int col = 0; col < DISPLAY_WIDTH; ++col) {
            std::fprintf(out, "%c", display[static_cast<std::size_t>(row * DISPLAY_WIDTH + col)]);
        }
        std::fprintf(out, "\n");
    }
}

void print_grid(const GridCell *grid, std::FILE *out) {
    for (int y = 0; y < GRID_HEIGHT; ++y) {
        for (int x = 0; x < GRID_WIDTH; ++x) {
            // The cell's own 16 bits, not its sign-extended int, are its doors.
            const int doors = count_bits(static_cast<uint16_t>(grid[idx(x, y)]));
            std::fprintf(out, "%c", '0' + doors);
        }
        std::fprintf(out, "\n");
    }
    std::fflush(out);
}

void print_layout(uint32_t seed, std::FILE *out) {
    std::srand(seed);
    std::vector<GridCell> grid = GC_ZEROED_BUFFER(GridCell, GRID_CELLS);
    build_layout(grid.data());
    draw_grid(grid.data(), out);
    print_grid(grid.data(), out);
}

void generate_rooms() { print_layout(static_cast<uint32_t>(std::time(nullptr)), stdout); }

} // namespace gc::room_gen
