// The end-to-end tests' view of the room layout generator:
//   room_layout_tool print SEED   prints the layout generated from SEED
//   room_layout_tool check        exits 0 when standard input starts with the
//                                 54 lines of one finished, self-consistent layout
#include "room_gen/room_generation.h"
#include "room_layout_check.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: room_layout_tool print SEED | room_layout_tool check\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "print") == 0) {
        char *end = nullptr;
        errno = 0;
        const unsigned long long seed = std::strtoull(argv[2], &end, 10);
        if (errno != 0 || end == argv[2] || *end != '\0' || argv[2][0] == '-' || seed > UINT32_MAX) {
            return usage();
        }
        gc::room_gen::print_layout(static_cast<uint32_t>(seed), stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "check") == 0) {
        const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
        const std::string problem = room_layout_check::layout_text_problem(text);
        if (!problem.empty()) {
            std::fprintf(stderr, "room layout: %s\n", problem.c_str());
            return 1;
        }
        return 0;
    }
    return usage();
}
