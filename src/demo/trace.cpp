/*
 * Builds one trace line by appending labels and exact numbers to a string in a fixed order. The
 * numeric helpers put a space before each value, so labels carry no trailing space and values
 * cannot run together.
 */
#include "demo/trace.h"

#include <cstdio>

namespace gc {

namespace {

// 0.5 becomes 0x1p-1. The longest finite double in this form takes 24 characters, so the buffer
// also holds the space and the terminator.
void append_exact(std::string &line, double value) {
    char text[32];
    std::snprintf(text, sizeof text, " %a", value);
    line += text;
}

void append_exact(std::string &line, Vec2 v) {
    append_exact(line, v.x);
    append_exact(line, v.y);
}

} // namespace

std::string trace_line(uint64_t frame, const Player &player, const EntityList &entities, const IndexList &cells) {
    std::string line = std::to_string(frame) + " player";
    append_exact(line, player.pos);
    line += " dir";
    append_exact(line, static_cast<double>(player.dir));
    line += " dir_vel";
    append_exact(line, static_cast<double>(player.dir_vel));
    line += " plane";
    append_exact(line, player.camera_plane);
    line += " vel";
    append_exact(line, player.body.vel);
    for (const Entity &entity : entities) {
        line += " entity";
        append_exact(line, entity.pos);
        line += " vel";
        append_exact(line, entity.body.vel);
        if (entity.dead) {
            line += " dead";
        }
    }
    // Written even when no cell is occupied, so it always closes the entity groups.
    line += " cells";
    for (const uint64_t cell : cells) {
        line += " " + std::to_string(cell);
    }
    line += '\n';
    return line;
}

} // namespace gc
