// The demo format's vocabulary, shared by its reader (demo/demo.h, which
// describes the format) and the desktop edge's recorder
// (platform/recording.h): the limits of a step line. The key names of its
// HELD and PRESSED fields are the key table's (game/keys.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace gc {

inline constexpr uint32_t MAX_STEP_FRAMES = 1000000000;
inline constexpr std::size_t MAX_LINE_LENGTH = 256;

} // namespace gc
