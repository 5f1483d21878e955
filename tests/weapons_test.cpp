/*
 * Tests the hit scan first on its own, with walls and occupied cells placed by hand, and then
 * through player_attack, whose verdict is read from the line it prints. Occupied cells and
 * entities are separate inputs: a marked cell that the ray enters starts a short row of probes,
 * and only those probes are compared with the entities' boxes. Tests that move the player or add
 * entities must therefore refresh the cells before firing.
 */
#include "core/assets.h"
#include "game/level.h"
#include "play_fixture.h"
#include "printed.h"
#include "sim/occupied_cells.h"
#include "sim/weapons.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace gc {
namespace {

// Rays along +x from (0.5, 10.5) through an empty map, with cell (5, 10)
// marked occupied: the second cast enters it at x = 5.
class HitScan : public PlayFixture {
  protected:
    void SetUp() override {
        PlayFixture::SetUp();
        // Cells are numbered row * 30 + column, so this is 305.
        world.occupied_cells = {10 * 30 + 5};
    }

    bool shoot(const EntityList &ents) const { return world.ray_hits(ORIGIN, ALONG_X, &ents); }

    static constexpr Vec2 ORIGIN{0.5, 10.5};
    static constexpr Vec2 ALONG_X{1.0, 0.0};
};

// The null entity list shows that the wall in the ray's row settles the answer before entities are
// needed.
TEST_F(HitScan, WallHitAnswersAtOnceWithoutLookingAtEntities) {
    wall(20, 10);
    world.occupied_cells.clear();
    EXPECT_TRUE(world.ray_hits(ORIGIN, ALONG_X, nullptr));
}

TEST_F(HitScan, WallHitCountsEvenWithAnEntityInBetween) {
    wall(20, 10);
    const EntityList ents{make_entity(FOLLOWER, {8.0, 10.5})};
    EXPECT_TRUE(shoot(ents));
}

TEST_F(HitScan, NoWallAndNoOccupiedCellOnTheRayMisses) {
    // Cell 335 lies one row below the ray. The entity stands on the ray itself, but with no marked
    // cell entered nothing probes for it.
    world.occupied_cells = {11 * 30 + 5};
    const EntityList ents{make_entity(FOLLOWER, {5.5, 10.5})};
    EXPECT_FALSE(shoot(ents));
}

// The probes lie 0.05 apart, from x = 5 to 5 + 19 * 0.05 = 5.95, and a box's edge counts as
// inside. A box from 5.93 is missed at 5.90 and hit at 5.95.
TEST_F(HitScan, ProbesTwentyPointsFromTheEntryPoint) {
    struct Case {
        const char *why;
        double box_left; // boxes are 0.5 x 1 centred on row 10.5
        bool hits;
    };
    const Case cases[] = {
        {"box ending exactly at the entry point: the first probe is on its edge", 4.5, true},
        {"box wholly before the entry point, between shooter and cell", 4.0, false},
        {"box from 5.93: only the 20th probe, at 5.95, is inside", 5.93, true},
        {"box from 5.99: beyond the 20th probe at 5.95", 5.99, false},
        {"box far along the ray", 12.0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const EntityList ents{make_entity(FOLLOWER, {c.box_left + 0.25, 10.5}, {0.5, 1.0})};
        EXPECT_EQ(shoot(ents), c.hits);
    }
}

TEST_F(HitScan, EveryEntityIsTestedAgainstTheSameProbes) {
    // Second in the list, dead and not colliding, with a box from 5.4 to 5.6: the hit shows that
    // none of this exempts an entity, and that a miss on the first does not end the scan.
    Entity dead = make_entity(PICKUP, {5.5, 10.5}, {0.2, 0.2});
    dead.dead = true;
    dead.body.collides = false;
    const EntityList ents{make_entity(FOLLOWER, {15.0, 10.5}), dead};
    EXPECT_TRUE(shoot(ents));
}

TEST_F(HitScan, IndicesBeyondTheGridAreSkipped) {
    // The grid has 30 * 30 cells, so 899 is the last valid index and 900 the first to skip.
    world.occupied_cells = {900, 5000, std::numeric_limits<uint64_t>::max()};
    const EntityList ents{make_entity(FOLLOWER, {5.5, 10.5})};
    EXPECT_FALSE(shoot(ents));
}

TEST_F(HitScan, AnswerChangesNothing) {
    EntityList ents{make_entity(FOLLOWER, {5.5, 10.5})};
    const IndexList cells = world.occupied_cells;
    EXPECT_TRUE(shoot(ents));
    EXPECT_EQ(world.occupied_cells, cells);
    EXPECT_EQ(ents[0].pos, (Vec2{5.5, 10.5}));
    EXPECT_FALSE(ents[0].dead);
}

class Attack : public PlayFixture {
  protected:
    std::string fire(bool altfired) {
        return stdout_of([&] { player_attack(world, ents, player, altfired); });
    }

    EntityList ents;
    Player player = start_player();
};

TEST_F(Attack, PrintsAtMostOneLineByWeaponAndFireMode) {
    wall(0, 5);
    struct Case {
        // An int, so that the table can also hold 7, which names no known weapon.
        int gun;
        bool altfired;
        const char *output;
    };
    const Case cases[] = {
        {NONE, false, ""},
        {NONE, true, ""},
        {PISTOL, true, ""},
        {PISTOL, false, "Raycast hits\n"},
        {7, true, ""},
        {7, false, "ERROR: attempt to fire weapon that has not yet been implemented. (Sprite: assets/missing.png)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "gun " << c.gun << ", altfired " << c.altfired);
        player.gun = static_cast<Weapon>(c.gun);
        EXPECT_EQ(fire(c.altfired), c.output);
    }
}

TEST_F(Attack, OwnRoundedCellStopsTheProbeBeforeTheEntity) {
    // Facing +x on an empty map towards a box spanning x 6.5 to 7.5 in row 10.
    player.gun = PISTOL;
    player.dir = 0.0f;
    ents = {make_entity(INDESTRUCTIBLE_DECORATION, {7.0, 10.4})};
    struct Case {
        double x;
        const char *output;
        const char *why;
    };
    // From 3.6 the ray starts in cell 3 and enters cell 4, where the last probe falls short of the
    // box's edge at 6.5. From 3.4 the probes run from 6 to 6.95 and reach it.
    const Case cases[] = {
        {3.4, "Raycast hits\n", "own rounded cell is the start cell, never entered: the probe starts at x = 6"},
        {3.6, "Raycast MISSES\n", "rounds to cell 4, entered first: the probe covers only x 4 to 4.95"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        player.pos = {c.x, 10.4};
        // The marks depend on the player's position as well as on the entities, so they are
        // rebuilt after each move.
        update_world_occupied_cells(world, ents, player);
        EXPECT_EQ(fire(false), c.output);
    }
}

TEST_F(Attack, InTheLevelDownMissesAndUpHits) {
    // Below the diagonal the level is open to the bottom; above lies the
    // diagonal wall.
    build_level_walls(world.map);
    add_level_entities(ents);
    player.gun = PISTOL;
    player.pos = {3.5, 6.5};
    update_world_occupied_cells(world, ents, player);
    // A quarter turn, towards +y, which is down. Only the direction changes between the two shots,
    // so the marks stay valid.
    player.dir = 1.5707964f;
    EXPECT_EQ(fire(false), "Raycast MISSES\n");
    player.dir = -1.5707964f;
    EXPECT_EQ(fire(false), "Raycast hits\n");
}

// The hit scan from anywhere in any direction, with indices that name no
// cell; the scan leaves the index as it found it.
class HitScanExtremes : public PlayFixture {};

TEST_F(HitScanExtremes, FromAnywhere) {
    struct Case {
        const char *why;
        Vec2 og;
        Vec2 dir;
        IndexList occupied;
        bool expected;
    };
    const double INF = std::numeric_limits<double>::infinity();
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    // 183 is cell (3, 6). 2^63 and UINT64_MAX turn negative in a signed 64-bit integer, where a
    // test against the upper bound alone would let them through.
    const Case cases[] = {
        {"a NaN origin reaches no wall and no cell", {NaN, NaN}, {1.0, 0.0}, {183}, false},
        {"an infinite origin", {-INF, 5.5}, {1.0, 0.0}, {183}, false},
        {"an origin beyond the int range, looking at the map", {-3e9, 5.5}, {1.0, 0.0}, {183}, false},
        {"indices beyond the grid are skipped", {3.5, 6.5}, {0.0, 1.0}, {900, UINT64_MAX, 1ull << 63}, false},
        {"a zero direction stays on its origin", {25.5, 5.5}, {0.0, 0.0}, {}, false},
        {"an infinite direction", {25.5, 5.5}, {-INF, 0.0}, {}, true},
    };
    build_level_walls(world.map);
    EntityList entities;
    add_level_entities(entities);
    // An entity with no finite position is in the list for every case and must not change an
    // answer.
    entities.push_back(make_entity(FOLLOWER, {NaN, INF}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        world.occupied_cells = c.occupied;
        EXPECT_EQ(world.ray_hits(c.og, c.dir, &entities), c.expected);
        EXPECT_EQ(world.occupied_cells, c.occupied);
    }
}

TEST(Weapons, NoAltfireAndEachKindCarriesAPath) {
    EXPECT_FALSE(has_altfire(NONE));
    EXPECT_FALSE(has_altfire(PISTOL));
    // No gun, or one the game does not know, shows the image every failed
    // lookup falls back to; the pistol has an image of its own.
    EXPECT_STREQ(sprite_path(NONE), MISSING_IMAGE_PATH);
    // The cast makes a value outside the named weapons. The comparison is of the paths' text, not
    // of their addresses.
    EXPECT_STREQ(sprite_path(static_cast<Weapon>(7)), MISSING_IMAGE_PATH);
    EXPECT_STRNE(sprite_path(PISTOL), MISSING_IMAGE_PATH);
    EXPECT_EQ(std::string_view(sprite_path(PISTOL)).substr(0, 7), "assets/");
}

} // namespace
} // namespace gc
