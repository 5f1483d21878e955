// The start-up room layout generator: a 4 x 4 grid of rooms joined by doors,
// collapsed depth first from cell (2, 2), printed as a 50 x 50 character
// drawing and four lines of door counts. Nothing else in the game uses it.
//
// A GridCell is 0 for no room; otherwise its low four bits are the room's
// doors: 1 left, 2 right, 4 up, 8 down. x grows to the right, y downwards,
// cell (x, y) at index y * 4 + x. Random numbers come from the C library's
// rand(), which only generate_rooms seeds.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

namespace gc::room_gen {

using GridCell = int16_t;

struct IVec {
    int32_t x;
    int32_t y;
};
constexpr bool operator==(IVec a, IVec b) { return a.x == b.x && a.y == b.y; }

inline constexpr int GRID_WIDTH = 4;
inline constexpr int GRID_HEIGHT = 4;
inline constexpr int GRID_CELLS = GRID_WIDTH * GRID_HEIGHT;
inline constexpr int DIRECTIONS = 4;

inline constexpr int DISPLAY_WIDTH = 50;
inline constexpr int DISPLAY_HEIGHT = 50;
inline constexpr int DISPLAY_CHARS = DISPLAY_WIDTH * DISPLAY_HEIGHT; // column c, row r at r * 50 + c

// Entry i is the offset to the neighbour behind door i (left, right, up, down)
// when bit i is set, else (0, 0). Bits above the fourth are ignored.
std::array<IVec, DIRECTIONS> get_doors(GridCell cell);

// The number of set bits of x; a negative x counts as its 32-bit two's
// complement pattern.
int count_bits(int x);

uint64_t idx(int x, int y);
bool in_bounds(int x, int y);

// Overwrites cell (x, y), which must be in bounds, with rand() % 16.
void randomise_grid_pos(GridCell *grid, int x, int y);

// Collapses the empty in-bounds cell (x, y), entered through its door bit
// `from`, and through its doors every cell reached from it.
void collapse_dem_waves(GridCell *grid, int x, int y, int16_t from);

// Fills an all-zero grid with a layout drawn from rand()'s present state,
// starting at (2, 2).
void build_layout(GridCell *grid);

// Writes `border` on the edge of the w x h rectangle at (ox, oy) of a
// DISPLAY_CHARS canvas; the inside and positions off the canvas are untouched.
void draw_rect_outline(char *display, char border, int ox, int oy, int w, int h);

// The 50 lines of the drawing of the 16 cells of grid, to out.
void draw_grid(const GridCell *grid, std::FILE *out = stdout);
// Four lines of one door-count digit per cell, then a flush of out. A cell
// shows the count of its 16 bits, so any value prints one character.
void print_grid(const GridCell *grid, std::FILE *out = stdout);

// Seeds rand() with seed, builds a layout and prints the drawing and the counts.
void print_layout(uint32_t seed, std::FILE *out = stdout);
// print_layout to stdout, seeded with the clock's whole seconds.
void generate_rooms();

} // namespace gc::room_gen
