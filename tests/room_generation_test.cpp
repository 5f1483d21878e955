/*
 * Exercises a generator that grows joined rooms over a 4 x 4 grid of door bitmasks, and the code
 * that prints such a grid as a 50 x 50 drawing followed by four lines of door counts. Random
 * results are made predictable by seeding the global rand(), noting what it answers, then seeding
 * it again with the same value just before the code under test runs. Printed results are captured
 * and split into lines, so that text is compared row by row. Bits 1, 2, 4 and 8 of a cell stand
 * for doors to the left, right, up and down throughout.
 */
#include "printed.h"
#include "room_gen/room_generation.h"
#include "room_layout_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace gc::room_gen {

// Found by argument-dependent lookup, so it lives beside IVec.
void PrintTo(IVec v, std::ostream *os) { *os << "(" << v.x << ", " << v.y << ")"; }

namespace {

using room_layout_check::capture;
using room_layout_check::Grid;

// glibc's rand() answers a multiple of 16 as the first value after srand(12).
constexpr unsigned SEED_DRAWING_ZERO_FIRST = 12;

// Reseeds the global generator and uses up one value, so a caller must call srand again before the
// code that is meant to receive this same draw.
int first_draw(unsigned seed) {
    std::srand(seed);
    return std::rand() % 16;
}

// The mutable overload returns a reference, so tests can assign through it; the const one returns
// a copy. Neither checks its position, which must lie inside the grid.
GridCell &cell_at(Grid &grid, int x, int y) { return grid[idx(x, y)]; }
GridCell cell_at(const Grid &grid, int x, int y) { return grid[idx(x, y)]; }

std::vector<std::string> printed_lines(const Grid &grid) {
    return lines_of(capture([&](std::FILE *out) {
        draw_grid(grid.data(), out);
        print_grid(grid.data(), out);
    }));
}

// A drawing line from runs of spaces and tildes, starting with spaces.
std::string row_of(std::initializer_list<int> runs) {
    std::string row;
    bool tilde = false;
    // Spaces and tildes take turns, so {24, 12, 14} gives 24 spaces, 12 tildes and 14 spaces. The
    // runs of a full drawing row must add up to 50.
    for (int run : runs) {
        row.append(static_cast<std::size_t>(run), tilde ? '~' : ' ');
        tilde = !tilde;
    }
    return row;
}

// The expected doors are listed by door index (left, right, up, down), with {0, 0} in the place of
// a door the cell lacks.
struct DoorsCase {
    GridCell cell;
    std::array<IVec, DIRECTIONS> doors;
    const char *why;
};

TEST(RoomHelpers, GetDoors) {
    constexpr IVec NO{0, 0};
    constexpr IVec L{-1, 0};
    constexpr IVec R{1, 0};
    constexpr IVec U{0, -1};
    constexpr IVec D{0, 1};
    // Cell 5 is 1 + 4, so left and up are set and their places 0 and 2 are filled. Of 0x78 only
    // the low four bits, 1000, count, which leaves the down door alone.
    const DoorsCase cases[] = {
        {0, {NO, NO, NO, NO}, "no room"},
        {15, {L, R, U, D}, "every door, in door-index order"},
        {5, {L, NO, U, NO}, "gaps keep their places in the list"},
        {2, {NO, R, NO, NO}, "a single right door"},
        {0x78, {NO, NO, NO, D}, "bits above the fourth are ignored"},
        {-1, {L, R, U, D}, "a negative value still has its four low bits"},
        {INT16_MIN, {NO, NO, NO, NO}, "only the sign bit"},
    };
    for (const DoorsCase &c : cases) {
        EXPECT_EQ(get_doors(c.cell), c.doors) << c.cell << ": " << c.why;
    }
}

// The negative rows matter for a loop that shifts until nothing is left: shifting a negative int
// right usually copies the sign bit in, so -1 would never become zero.
TEST(RoomHelpers, CountBits) {
    const struct {
        int x;
        int bits;
        const char *why;
    } cases[] = {
        {0, 0, "no room"},
        {8, 1, "the highest door bit"},
        {6, 2, "two doors"},
        {15, 4, "all four doors"},
        {0xFFFF, 16, "every bit of a cell"},
        {INT_MAX, 31, "every non-negative bit"},
        {-1, 32, "a negative value ends: its 32-bit pattern"},
        {INT_MIN, 1, "the sign bit alone"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(count_bits(c.x), c.bits) << c.x << ": " << c.why;
    }
}

TEST(RoomHelpers, IdxAndInBounds) {
    const struct {
        int x;
        int y;
        bool inside;
        uint64_t index;
        const char *why;
    } cases[] = {
        {0, 0, true, 0, "first cell"},
        {3, 0, true, 3, "end of the first row"},
        {0, 1, true, 4, "rows are four cells long"},
        {2, 2, true, 10, "the start cell"},
        {3, 3, true, 15, "last cell"},
        {4, 0, false, 0, "one past the right edge"},
        {-1, 2, false, 0, "one before the left edge"},
        {0, 4, false, 0, "one past the bottom"},
        {0, -1, false, 0, "one above the top"},
        {INT_MIN, INT_MAX, false, 0, "far outside on both axes"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(in_bounds(c.x, c.y), c.inside) << "(" << c.x << ", " << c.y << "): " << c.why;
        // A position outside the grid has no index to compare, so the 0 in those rows is only a
        // filler. Inside, (2, 2) gives 2 * 4 + 2 = 10.
        if (c.inside) {
            EXPECT_EQ(idx(c.x, c.y), c.index) << "(" << c.x << ", " << c.y << "): " << c.why;
        }
    }
}

TEST(RoomHelpers, RandomiseReplacesTheWholeCellWithRandModSixteen) {
    for (unsigned seed = 1; seed <= 50; ++seed) {
        Grid grid{};
        // No draw modulo 16 can be -1, so a cell still holding it was not written. With every bit
        // set beforehand, a draw merely OR-ed into the cell would show up as well.
        grid.fill(-1);
        const int expected = first_draw(seed);
        std::srand(seed);
        randomise_grid_pos(grid.data(), 1, 3);
        for (int y = 0; y < GRID_HEIGHT; ++y) {
            for (int x = 0; x < GRID_WIDTH; ++x) {
                EXPECT_EQ(cell_at(grid, x, y), x == 1 && y == 3 ? expected : -1) << "seed " << seed;
            }
        }
    }
}

// Each of the 16 masks, 0 included, from the first seed whose first draw it
// is, in a cell of its own: the generator writes it unchanged, none skipped,
// redrawn or remapped.
TEST(RoomHelpers, RandomiseCanDrawEveryMask) {
    // Zero marks a mask that has no seed yet, which works because the search starts at seed 1.
    std::array<unsigned, 16> seed_of{};
    int found = 0;
    for (unsigned seed = 1; seed <= 10000 && found < 16; ++seed) {
        unsigned &slot = seed_of[static_cast<std::size_t>(first_draw(seed))];
        // The count goes up only for a mask seen for the first time, and the next line then keeps
        // that first seed. Found therefore reaches 16 exactly when every slot is filled.
        found += slot == 0 ? 1 : 0;
        slot = slot == 0 ? seed : slot;
    }
    ASSERT_EQ(found, 16) << "some mask is the first draw of no seed up to 10000";
    for (int mask = 0; mask < 16; ++mask) {
        const unsigned seed = seed_of[static_cast<std::size_t>(mask)];
        Grid grid{};
        grid.fill(-1);
        std::srand(seed);
        // Column and row are the remainder and quotient by the grid width, so mask 6 lands in (2,
        // 1) and no two masks share a cell.
        randomise_grid_pos(grid.data(), mask % GRID_WIDTH, mask / GRID_WIDTH);
        EXPECT_EQ(cell_at(grid, mask % GRID_WIDTH, mask / GRID_WIDTH), mask) << "seed " << seed;
    }
}

TEST(RoomHelpersDeathTest, OutOfGridPositionsAreBrokenInvariants) {
    Grid grid{};
    // EXPECT_DEATH runs its statement in a child process, so nothing done there changes this grid.
    // The room placed at (1, 1) below must therefore be set outside the macro, where the child
    // still sees it.
    EXPECT_DEATH(randomise_grid_pos(grid.data(), 4, 0), "broken invariant");
    EXPECT_DEATH(randomise_grid_pos(grid.data(), 0, -1), "broken invariant");
    EXPECT_DEATH(collapse_dem_waves(grid.data(), -1, 0, 2), "broken invariant");
    cell_at(grid, 1, 1) = 4;
    EXPECT_DEATH(collapse_dem_waves(grid.data(), 1, 1, 2), "broken invariant");
}

// The outline by its definition, tested at every canvas position.
std::string reference_outline(char before, char border, int ox, int oy, int w, int h) {
    std::string canvas(DISPLAY_CHARS, before);
    // The far edges are worked out in 64 bits because 40 + INT_MAX - 1 does not fit an int. A
    // width of 0 puts right at ox - 1, so no x can lie inside and nothing is drawn.
    const int64_t right = int64_t{ox} + w - 1;
    const int64_t bottom = int64_t{oy} + h - 1;
    for (int64_t y = 0; y < DISPLAY_HEIGHT; ++y) {
        for (int64_t x = 0; x < DISPLAY_WIDTH; ++x) {
            const bool inside = ox <= x && x <= right && oy <= y && y <= bottom;
            if (inside && (x == ox || x == right || y == oy || y == bottom)) {
                canvas[static_cast<std::size_t>(y * DISPLAY_WIDTH + x)] = border;
            }
        }
    }
    return canvas;
}

TEST(RoomDisplay, RectOutlineMatchesItsDefinition) {
    // The frame at (-1, -1) of size 52 has its far edges at 50, one past the last canvas position
    // 49. The one starting at INT_MIN ends at INT_MIN + INT_MAX - 1 = -2, still short of the
    // canvas.
    const struct {
        int ox;
        int oy;
        int w;
        int h;
        const char *why;
    } cases[] = {
        {12, 12, 12, 12, "one room's square"},
        {1, 1, 3, 3, "the centre stays untouched"},
        {5, 7, 1, 1, "a single position"},
        {5, 7, 2, 1, "a one-row strip is all edge"},
        {5, 7, 1, 4, "a one-column strip is all edge"},
        {5, 7, 0, 4, "no width draws nothing"},
        {5, 7, 4, -3, "negative height draws nothing"},
        {-3, -2, 6, 6, "off the top left: only the visible edges"},
        {45, 46, 10, 10, "off the bottom right"},
        {-1, -1, 52, 52, "frame just around the canvas: nothing visible"},
        {0, 0, 50, 50, "the canvas border"},
        {40, 3, INT_MAX, INT_MAX, "far edges beyond int range"},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, "ends just before the canvas"},
        {INT_MAX, 0, INT_MAX, 5, "starts right of the canvas"},
    };
    for (const auto &c : cases) {
        std::string canvas(DISPLAY_CHARS, '.');
        draw_rect_outline(canvas.data(), '#', c.ox, c.oy, c.w, c.h);
        EXPECT_EQ(canvas, reference_outline('.', '#', c.ox, c.oy, c.w, c.h))
            << "(" << c.ox << ", " << c.oy << ") " << c.w << " x " << c.h << ": " << c.why;
    }
}

// Spells out the expected text by hand, so this test does not depend on the reference outline.
// Canvas rows are 50 characters long, hence offset 50 is the start of row 1.
TEST(RoomDisplay, RectOutlineOfThreeByThree) {
    std::string canvas(DISPLAY_CHARS, '.');
    draw_rect_outline(canvas.data(), '~', 1, 1, 3, 3);
    EXPECT_EQ(canvas.substr(0, 5), ".....");
    EXPECT_EQ(canvas.substr(50, 5), ".~~~.");
    EXPECT_EQ(canvas.substr(100, 5), ".~.~.");
    EXPECT_EQ(canvas.substr(150, 5), ".~~~.");
    EXPECT_EQ(canvas.substr(200, 5), ".....");
}

TEST(RoomDisplay, EmptyGridIsBlankAndZeroCounts) {
    const std::vector<std::string> lines = printed_lines(Grid{});
    ASSERT_EQ(lines.size(), 54u);
    for (int row = 0; row < 50; ++row) {
        EXPECT_EQ(lines[row], std::string(50, ' ')) << "row " << row;
    }
    for (int row = 50; row < 54; ++row) {
        EXPECT_EQ(lines[row], "0000");
    }
}

class ThreeRooms : public ::testing::Test {
  protected:
    // Each door here has its partner: the down door of (2, 1) meets the up door of (2, 2), and the
    // right door of (1, 2) meets the left one of (2, 2), whose value is therefore 1 + 4.
    ThreeRooms() {
        cell_at(grid, 2, 1) = 8;
        cell_at(grid, 1, 2) = 2;
        cell_at(grid, 2, 2) = 5;
    }
    Grid grid{};
};

TEST_F(ThreeRooms, PrintsTheWorkedExample) {
    std::vector<std::string> expected;
    for (int row = 0; row < 50; ++row) {
        // Each cell takes 12 x 12 characters, so the rooms lie in rows 12 to 35 and the last two
        // canvas rows and columns belong to no cell.
        if (row <= 11 || row >= 36) {
            expected.push_back(row_of({50}));
        } else if (row == 12 || row == 23) {
            expected.push_back(row_of({24, 12, 14}));
        } else if (row <= 22) {
            expected.push_back(row_of({24, 1, 10, 1, 14}));
        } else if (row == 24) {
            // The 17 tildes cover columns 12 to 28, so the gap is at column 29, five into the
            // square of (2, 2). It opens only that room's top edge; row 23, the bottom edge of the
            // room above, stays whole.
            expected.push_back(row_of({12, 17, 1, 6, 14}));
        } else if (row == 29) {
            // Row 29 is the sideways counterpart: the gap is in column 24, the left edge of (2,
            // 2), while column 23, the right edge of (1, 2), keeps its tilde.
            expected.push_back(row_of({12, 1, 10, 1, 11, 1, 14}));
        } else if (row == 35) {
            expected.push_back(row_of({12, 24, 14}));
        } else {
            expected.push_back(row_of({12, 1, 10, 2, 10, 1, 14}));
        }
    }
    for (const char *counts : {"0000", "0010", "0120", "0000"}) {
        expected.push_back(counts);
    }
    const std::vector<std::string> lines = printed_lines(grid);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t row = 0; row < lines.size(); ++row) {
        EXPECT_EQ(lines[row], expected[row]) << "line " << row;
    }
}

TEST_F(ThreeRooms, OneSidedDoorsDrawLikeTwoSidedOnes) {
    const std::vector<std::string> both_sides = printed_lines(grid);
    // Without the up door of (2, 2), the down door of (2, 1) alone makes the gap.
    cell_at(grid, 2, 2) = 1;
    // A down door from (1, 2) towards the empty (1, 3) falls on blank canvas.
    cell_at(grid, 1, 2) = 2 | 8;
    const std::vector<std::string> one_side = printed_lines(grid);
    ASSERT_EQ(one_side.size(), both_sides.size());
    // Only the drawing is compared, since the count lines do differ between the two grids.
    for (std::size_t row = 0; row < 50; ++row) {
        EXPECT_EQ(one_side[row], both_sides[row]) << "line " << row;
    }
    EXPECT_EQ(one_side[51], "0010");
    // Counts come from each cell's own bits, not from what is visible: (1, 2) now holds 2 + 8 and
    // prints 2, though its down door leaves no mark in the drawing.
    EXPECT_EQ(one_side[52], "0210");
}

TEST(RoomDisplay, AnyCellValuePrintsOneCharacterPerCell) {
    Grid grid{};
    grid.fill(-1);
    cell_at(grid, 0, 0) = INT16_MIN;
    cell_at(grid, 3, 3) = INT16_MAX;
    const std::vector<std::string> lines = printed_lines(grid);
    ASSERT_EQ(lines.size(), 54u);
    for (int row = 0; row < 50; ++row) {
        EXPECT_EQ(lines[row].size(), 50u) << "row " << row;
    }
    // The corner of a room is never a door, whatever its bits.
    EXPECT_EQ(lines[0][0], '~');
    EXPECT_EQ(lines[36][36], '~');
    // A count is printed as '0' plus the number of set bits, even past 9. INT16_MIN has one bit
    // and gives '1'; -1 gives 16 and so '@', which shows that the 16 bits of the cell are counted
    // and not the 32 of a widened int.
    EXPECT_EQ(lines[50], "1@@@");
    // INT16_MAX has 15 bits set, and '0' + 15 is '?'.
    EXPECT_EQ(lines[53], "@@@?");
}

TEST(RoomDisplay, CountsAreFlushedAtOnce) {
    char *buffer = nullptr;
    std::size_t size = 0;
    std::FILE *out = open_memstream(&buffer, &size);
    ASSERT_NE(out, nullptr);
    Grid grid{};
    cell_at(grid, 2, 2) = 1;
    cell_at(grid, 1, 2) = 2;
    print_grid(grid.data(), out);
    // A memory stream shows its contents only once flushed.
    EXPECT_EQ(std::string(buffer, size), "0000\n0000\n0110\n0000\n");
    // The stream may still write to the buffer while closing, so it is closed first; the memory
    // then belongs to the caller and is freed with free.
    std::fclose(out);
    std::free(buffer);
}

struct Layout {
    Grid grid{};
    std::vector<int> draws; // the first 17 values rand() answers after the seed
    int next_rand = 0;      // what rand() answered right after the layout was built
};

// Plays the same seed twice: once to note the raw draws, once to build. If the build used n draws,
// the value that follows it equals draws[n], which lets a test count draws without looking inside
// the generator.
Layout build(unsigned seed) {
    Layout layout;
    std::srand(seed);
    // Takes one value more than there are cells, so that draws[rooms] exists even for a full grid
    // of 16 rooms.
    for (int i = 0; i <= GRID_CELLS; ++i) {
        layout.draws.push_back(std::rand());
    }
    std::srand(seed);
    build_layout(layout.grid.data());
    layout.next_rand = std::rand();
    return layout;
}

int rooms_of(const Grid &grid) {
    int rooms = 0;
    for (GridCell cell : grid) {
        rooms += cell != 0;
    }
    return rooms;
}

TEST(RoomGenerator, StartDrawOfZeroGivesASingleLeftDoor) {
    ASSERT_EQ(first_draw(SEED_DRAWING_ZERO_FIRST), 0);
    Layout layout = build(SEED_DRAWING_ZERO_FIRST);
    EXPECT_EQ(cell_at(layout.grid, 2, 2), 1);
    // The neighbour adds doors of its own draw, so only its right door, the one leading back to
    // the start, can be foretold.
    EXPECT_EQ(cell_at(layout.grid, 1, 2) & 2, 2);
    EXPECT_EQ(room_layout_check::layout_problem(layout.grid), "");
}

TEST(RoomGenerator, CellDrawingZeroKeepsOnlyItsEntryDoor) {
    ASSERT_EQ(first_draw(SEED_DRAWING_ZERO_FIRST), 0);
    // Entered from (1, 0) through its right door; its down neighbour is empty,
    // so any drawn down door would have collapsed (0, 1) too.
    Grid grid{};
    cell_at(grid, 1, 0) = 1;
    std::srand(SEED_DRAWING_ZERO_FIRST);
    // The last argument is the entry door as a bit: 2, the right door, by which (0, 0) leads back
    // to (1, 0).
    collapse_dem_waves(grid.data(), 0, 0, 2);
    Grid expected{};
    cell_at(expected, 1, 0) = 1;
    cell_at(expected, 0, 0) = 2;
    EXPECT_EQ(grid, expected);
}

TEST(RoomGenerator, DoorsIntoRoomsAndOutOfTheGridAreRemoved) {
    // Every neighbour of (1, 1) is a room already, so whatever it draws only
    // its entry door (up, towards (1, 0)) survives and nothing else changes.
    for (unsigned seed = 1; seed <= 64; ++seed) {
        Grid grid{};
        for (const IVec n : {IVec{0, 1}, IVec{2, 1}, IVec{1, 0}, IVec{1, 2}}) {
            cell_at(grid, n.x, n.y) = 15;
        }
        Grid expected = grid;
        cell_at(expected, 1, 1) = 4;
        std::srand(seed);
        collapse_dem_waves(grid.data(), 1, 1, 4);
        EXPECT_EQ(grid, expected) << "seed " << seed;
    }
    // In the corner (3, 3) the right and down doors leave the grid.
    for (unsigned seed = 1; seed <= 64; ++seed) {
        Grid grid{};
        cell_at(grid, 2, 3) = 15;
        cell_at(grid, 3, 2) = 15;
        std::srand(seed);
        // Entry is by the left door, from (2, 3). The up door goes too, because (3, 2) is already
        // a room, so just bit 1 can remain.
        collapse_dem_waves(grid.data(), 3, 3, 1);
        EXPECT_EQ(cell_at(grid, 3, 3), 1) << "seed " << seed;
    }
}

TEST(RoomGenerator, FinishedLayoutsOverManySeeds) {
    int unjoined_neighbours = 0;
    int start_doors_closed_later = 0;
    int fewest = GRID_CELLS;
    int most = 0;
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        const Layout layout = build(seed);
        const Grid &grid = layout.grid;
        const int rooms = rooms_of(grid);
        fewest = std::min(fewest, rooms);
        most = std::max(most, rooms);
        ASSERT_EQ(room_layout_check::layout_problem(grid), "") << "seed " << seed;
        // One draw per room, and none for anything else.
        EXPECT_EQ(layout.next_rand, layout.draws[static_cast<std::size_t>(rooms)]) << "seed " << seed;

        const std::string counts = capture([&](std::FILE *out) { print_grid(grid.data(), out); });
        int printed_doors = 0;
        for (char c : counts) {
            printed_doors += c == '\n' ? 0 : c - '0';
        }
        // The rooms form a tree: n rooms are joined by n - 1 passages, and each passage is counted
        // once from either side. A full grid of 16 rooms thus prints 30 doors. No cell has more
        // than four, so every count is a single digit.
        EXPECT_EQ(printed_doors, 2 * rooms - 2) << "seed " << seed;

        // A door the start drew is gone only when the recursion behind an
        // earlier door already made the neighbour a room.
        const int start_draw = layout.draws[0] % 16 == 0 ? 1 : layout.draws[0] % 16;
        // Listed in door-index order, so that neighbours[door] is the cell behind bit 1 << door of
        // the start cell (2, 2).
        const IVec neighbours[] = {{1, 2}, {3, 2}, {2, 1}, {2, 3}};
        for (int door = 0; door < DIRECTIONS; ++door) {
            const int bit = 1 << door;
            if ((start_draw & bit) != 0 && (grid[idx(2, 2)] & bit) == 0) {
                ++start_doors_closed_later;
                EXPECT_NE(cell_at(grid, neighbours[door].x, neighbours[door].y), 0)
                    << "seed " << seed << " door " << door;
            }
        }
        for (int y = 0; y < GRID_HEIGHT; ++y) {
            for (int x = 0; x + 1 < GRID_WIDTH; ++x) {
                // Counts pairs of rooms side by side with no door between them. Looking at the
                // right door of the left cell is enough, since the layout check above has already
                // passed.
                unjoined_neighbours += grid[idx(x, y)] != 0 && grid[idx(x + 1, y)] != 0 && (grid[idx(x, y)] & 2) == 0;
            }
        }
    }
    // The seeds must reach the cases above, or the loop proves little.
    EXPECT_GT(start_doors_closed_later, 0);
    EXPECT_GT(unjoined_neighbours, 0);
    // A start draw of 0 is turned into a left door, so the start has at least one neighbour and a
    // layout of a single room cannot occur.
    EXPECT_EQ(fewest, 2);
    EXPECT_EQ(most, 16);
}

TEST(RoomGenerator, PrintedLayoutReadsBackAsTheBuiltGrid) {
    for (unsigned seed : {1u, SEED_DRAWING_ZERO_FIRST, 1767225600u, 4294967295u}) {
        // The printing call is given the seed itself, so its text must match a grid built
        // separately from that seed, whatever state earlier iterations left rand() in.
        const std::string text = capture([&](std::FILE *out) { print_layout(seed, out); });
        Grid read_back{};
        EXPECT_EQ(room_layout_check::layout_text_problem(text, &read_back), "") << "seed " << seed;
        EXPECT_EQ(read_back, build(seed).grid) << "seed " << seed;
        EXPECT_EQ(lines_of(text).size(), 54u) << "seed " << seed;
    }
}

// Cells the generator never writes (negative, bits above the fourth) still
// give a 50 x 50 drawing of spaces and "~" and four lines of four characters.
TEST(RoomGridExtremes, AnyCellValuesKeepTheTextsShape) {
    // Sixteen values in row order. The low bits of 21845 are 0101, doors left and up, and those of
    // -21846 are 1010, doors right and down; 16 and -16 are not zero, yet have no door bit at all.
    const Grid grid = {-1, INT16_MIN, INT16_MAX, 16, -16, 255, 1, 2, 4, 8, -2, 3, 0, 12, 21845, -21846};
    const std::vector<std::string> drawing = lines_of(capture([&](std::FILE *out) { draw_grid(grid.data(), out); }));
    ASSERT_EQ(drawing.size(), 50u);
    for (std::size_t row = 0; row < drawing.size(); ++row) {
        EXPECT_EQ(drawing[row].size(), 50u) << "row " << row;
        EXPECT_EQ(drawing[row].find_first_not_of(" ~"), std::string::npos) << "row " << row;
    }
    // Only the length is checked here, because counts above nine print as characters other than
    // digits.
    const std::vector<std::string> counts = lines_of(capture([&](std::FILE *out) { print_grid(grid.data(), out); }));
    ASSERT_EQ(counts.size(), 4u);
    for (std::size_t row = 0; row < counts.size(); ++row) {
        EXPECT_EQ(counts[row].size(), 4u) << "row " << row;
    }
}

} // namespace
} // namespace gc::room_gen
