// The demo format's vocabulary, shared by its reader (demo/demo.h, which
// describes the format) and the desktop edge's recorder
// (platform/recording.h): the limits of a step line and the key names of its
// HELD and PRESSED fields, in the order a writer lists them.
#pragma once

#include "game/input.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace gc {

inline constexpr uint32_t MAX_STEP_FRAMES = 1000000000;
inline constexpr std::size_t MAX_LINE_LENGTH = 256;

template <class Keys> struct KeyName {
    std::string_view name;
    bool Keys::*key;
};

inline constexpr KeyName<KeysHeld> HELD_KEY_NAMES[] = {
    {"W", &KeysHeld::w}, {"S", &KeysHeld::s}, {"A", &KeysHeld::a}, {"D", &KeysHeld::d}, {"LALT", &KeysHeld::left_alt}};
inline constexpr KeyName<KeysPressed> PRESSED_KEY_NAMES[] = {{"SPACE", &KeysPressed::space},
                                                             {"RALT", &KeysPressed::right_alt}};

} // namespace gc
