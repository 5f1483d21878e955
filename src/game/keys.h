// The keys the game reads, one row each, with every name a key goes by: the
// key as the player knows it and what it does (the README's controls table
// lists the same), raylib's key code (the desktop edge checks them against
// raylib's own), the page's KeyboardEvent.code, its name in a demo's HELD or
// PRESSED field, and the key xdotool presses for it in the end-to-end tests
// (tests/e2e/harness.sh reads the table from this file). Every edge maps its
// own keys through this table into a FrameInput, and nothing after the edge
// knows a key by any of these names.
//
// A held key acts on every frame in which it is down and is one flag of
// KeysHeld; a pressed key acts once for each time it went down, in the next
// frame, and is one flag of KeysPressed. The rows are in the order a demo
// writer lists the keys.
#pragma once

#include "game/input.h"

#include <cstddef>
#include <string_view>

namespace gc {

enum KeyUse {
    ACTS_WHILE_HELD,
    ACTS_ON_PRESS,
};

struct GameKey {
    std::string_view name;        // as the player knows it
    std::string_view role;        // what it does
    int raylib_code;              // raylib's KeyboardKey
    std::string_view page_code;   // the page's KeyboardEvent.code
    std::string_view demo_name;   // in a demo's HELD or PRESSED field
    std::string_view xdotool_key; // an xdotool key name, or an X keycode where the name is ambiguous
    KeyUse use;
    bool KeysHeld::*held;       // its flag, for a key that acts while held; else null
    bool KeysPressed::*pressed; // its flag, for a key that acts on a press; else null
};

// One row a line, so that the table reads as a table and the end-to-end
// harness can read it. xdotool's Alt_R would press the left Alt as well, so
// the Alts go by the X keycodes of Xvfb's keymap.
// clang-format off
inline constexpr GameKey GAME_KEYS[] = {
    {"W",         "walk forwards",                          87,  "KeyW",     "W",     "w",     ACTS_WHILE_HELD, &KeysHeld::w,        nullptr},
    {"S",         "walk backwards",                         83,  "KeyS",     "S",     "s",     ACTS_WHILE_HELD, &KeysHeld::s,        nullptr},
    {"A",         "turn left; strafe left with left Alt",   65,  "KeyA",     "A",     "a",     ACTS_WHILE_HELD, &KeysHeld::a,        nullptr},
    {"D",         "turn right; strafe right with left Alt", 68,  "KeyD",     "D",     "d",     ACTS_WHILE_HELD, &KeysHeld::d,        nullptr},
    {"left Alt",  "with A or D, strafe instead of turning", 342, "AltLeft",  "LALT",  "64",    ACTS_WHILE_HELD, &KeysHeld::left_alt, nullptr},
    {"Space",     "fire, once you hold the pistol",         32,  "Space",    "SPACE", "space", ACTS_ON_PRESS,   nullptr,             &KeysPressed::space},
    {"right Alt", "show or hide the minimap",               346, "AltRight", "RALT",  "108",   ACTS_ON_PRESS,   nullptr,             &KeysPressed::right_alt},
};
// clang-format on

// raylib's exit key, which ends the window's loop and is no part of a
// frame's input.
inline constexpr std::string_view EXIT_KEY_NAME = "Escape";
inline constexpr std::string_view EXIT_KEY_ROLE = "quit";

// The key's flag among `held` and `pressed`.
constexpr bool &key_flag(const GameKey &key, KeysHeld &held, KeysPressed &pressed) {
    return key.use == ACTS_WHILE_HELD ? held.*key.held : pressed.*key.pressed;
}
constexpr bool key_flag(const GameKey &key, const KeysHeld &held, const KeysPressed &pressed) {
    return key.use == ACTS_WHILE_HELD ? held.*key.held : pressed.*key.pressed;
}

// The row of raylib's key `code`, or null for a key the game does not read.
constexpr const GameKey *key_of_raylib_code(int code) {
    for (const GameKey &key : GAME_KEYS) {
        if (key.raylib_code == code) {
            return &key;
        }
    }
    return nullptr;
}

// The row of the page's KeyboardEvent.code, or null.
constexpr const GameKey *key_of_page_code(std::string_view code) {
    for (const GameKey &key : GAME_KEYS) {
        if (key.page_code == code) {
            return &key;
        }
    }
    return nullptr;
}

// The row of demo name `name` among the keys of `use`, or null: a held key
// named in a demo's PRESSED field is no key there.
constexpr const GameKey *key_of_demo_name(std::string_view name, KeyUse use) {
    for (const GameKey &key : GAME_KEYS) {
        if (key.use == use && key.demo_name == name) {
            return &key;
        }
    }
    return nullptr;
}

namespace key_table_checks {

constexpr std::size_t rows_of(KeyUse use) {
    std::size_t count = 0;
    for (const GameKey &key : GAME_KEYS) {
        count += key.use == use ? 1 : 0;
    }
    return count;
}

// Each row has the one flag its use names, and no two rows share a name, a
// code or a flag, so every lookup above finds the one row meant.
constexpr bool rows_are_distinct() {
    for (const GameKey &key : GAME_KEYS) {
        if ((key.use == ACTS_WHILE_HELD) != (key.held != nullptr && key.pressed == nullptr) ||
            (key.use == ACTS_ON_PRESS) != (key.pressed != nullptr && key.held == nullptr)) {
            return false;
        }
        for (const GameKey &other : GAME_KEYS) {
            if (&other != &key &&
                (other.name == key.name || other.raylib_code == key.raylib_code || other.page_code == key.page_code ||
                 other.demo_name == key.demo_name || other.xdotool_key == key.xdotool_key ||
                 (key.held != nullptr && other.held == key.held) ||
                 (key.pressed != nullptr && other.pressed == key.pressed))) {
                return false;
            }
        }
    }
    return true;
}

static_assert(rows_are_distinct());
// Every flag of the input has its row: a key added to the input without one
// does not build.
static_assert(sizeof(KeysHeld) == rows_of(ACTS_WHILE_HELD) * sizeof(bool));
static_assert(sizeof(KeysPressed) == rows_of(ACTS_ON_PRESS) * sizeof(bool));

} // namespace key_table_checks

} // namespace gc
