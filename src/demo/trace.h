// The demo player's per-frame trace: the simulation's state at the end of a
// frame as one line of text, with every number exact, so that two runs whose
// arithmetic differs in one bit of one value in one frame give different
// traces, whatever their pictures show. Doubles and floats are written in C's
// hexadecimal notation (%a), which names each value exactly and reads back
// with strtod; a float is written as the double it widens to.
//
//   FRAME player POS_X POS_Y dir DIR dir_vel DIR_VEL plane X Y vel X Y
//         [entity POS_X POS_Y vel X Y [dead]]... cells [INDEX]...
//
// One `entity` group per entry of the entity list, in list order; `cells` is
// the occupied-cell index as the next frame's hit scan sees it.
#pragma once

#include "core/records.h"

#include <cstdint>
#include <string>

namespace gc {

// The line of frame `frame` (from 0), ending in a newline.
std::string trace_line(uint64_t frame, const Player &player, const EntityList &entities, const IndexList &cells);

} // namespace gc
