// A straightforward transcription of the three render passes, written for
// clarity and not speed: every pixel looks its textures up and shades its
// channels one by one, with no table and nothing hoisted out of a loop. The
// tests hold the optimised passes to it bit for bit. Where the plain formulas
// would be undefined it makes the same decisions as the game: conversions out
// of the int range go through the saturating pair of geometry.h (tested on
// its own), overflowing products and empty images are spelled out here.
#pragma once

#include "core/assets.h"
#include "core/records.h"

#include <cstdint>
#include <functional>

namespace reference {

// The untextured walls: value 2 in its own colour, every other value above 1
// in magenta.
inline constexpr gc::Colour WALL_2_COLOUR{255, 100, 100, 255};
inline constexpr gc::Colour FLAT_WALL_COLOUR{255, 0, 255, 255};

// The fog towards white, written out in single precision: a channel moved by
// weight t, truncated and clamped to a byte (NaN, 0 x infinite fog on a
// white channel, counts as white); a colour by distance / 30.
uint8_t shade_channel(uint8_t value, float t);
gc::Colour shade(gc::Colour col, double distance);

// A world texture by index; the floor pass asks one for the floor and one for
// the ceiling, so a test can give them different images.
using WorldTextures = std::function<const Image *(int32_t index)>;
WorldTextures world_textures_of(const gc::Assets &assets);

void raycast_floors(const gc::Player &player, const WorldTextures &floor_textures,
                    const WorldTextures &ceiling_textures, gc::Colour *pixels);
void raycast_walls(const gc::Player &player, const gc::MapCell *map, const gc::Assets &assets, gc::Colour *pixels,
                   double *z_buffer);
void render_sprites(const gc::Player &player, gc::SpriteList &sprites, const gc::Assets &assets, gc::Colour *pixels,
                    const double *z_buffer);

// Background, floor and ceiling with `draw_floor_and_ceiling`, depth reset,
// walls, sprites.
void render_view(const gc::World &world, const gc::Player &player, const gc::Assets &assets, gc::SpriteList &sprites,
                 gc::Colour *pixels, double *z_buffer, bool draw_floor_and_ceiling = true);

} // namespace reference
