// The player's controls, run once per frame after drawing: W/S walk, A/D turn
// (or strafe while left Alt is held), Space fires. Walking and turning are
// velocity based with per-frame damping.
#pragma once

#include "records.h"

namespace gc {

inline constexpr int KEY_CODE_W = 87;
inline constexpr int KEY_CODE_S = 83;
inline constexpr int KEY_CODE_A = 65;
inline constexpr int KEY_CODE_D = 68;
inline constexpr int KEY_CODE_LEFT_ALT = 342;
inline constexpr int KEY_CODE_SPACE = 32;
inline constexpr int KEY_CODE_RIGHT_ALT = 346;

void update_player(World &world, EntityList &entities, Player &player);

} // namespace gc
