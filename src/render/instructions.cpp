/*
 * Decides which instruction path the render passes run on, from what the processor supports and
 * what GRIDCASTER_INSTRUCTIONS asks for. Parsing matches the value against the path names and then
 * against the processor. The environment's answer is worked out on first use and kept, so the
 * check at start-up and the passes' default argument read the same choice. A path passed in
 * explicitly bypasses that choice and is lowered by usable to one the processor has.
 */
#include "render/rendering.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace gc {

namespace {

// Slowest to fastest: best_instructions takes the last available entry, so a new path must keep
// this order.
constexpr Instructions EVERY_PATH[] = {Instructions::BASELINE, Instructions::AVX2, Instructions::AVX512};

// The processor is asked once; the answer cannot change while it runs.
bool processor_has(Instructions instructions) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
    static const bool avx512 =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
    switch (instructions) {
    case Instructions::BASELINE:
        return true;
    case Instructions::AVX2:
        return avx2;
    case Instructions::AVX512:
        // Requiring AVX2 as well means a processor that has this path has every path below it.
        return avx512 && avx2;
    }
    return false;
#else
    return instructions == Instructions::BASELINE;
#endif
}

// "baseline, avx2 and avx512"
std::string names_of(const std::vector<Instructions> &paths) {
    std::string names;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        // The first name gets no separator, even when it is also the last; three names give ", "
        // and then " and ".
        names += i == 0 ? "" : i + 1 == paths.size() ? " and " : ", ";
        names += instructions_name(paths[i]);
    }
    return names;
}

struct Choice {
    bool valid;
    Instructions chosen;
    std::string error;
};

const Choice &environment_choice() {
    static const Choice choice = [] {
        Choice made{};
        made.valid = parse_instructions_choice(std::getenv("GRIDCASTER_INSTRUCTIONS"), made.chosen, made.error);
        // A failed parse leaves `chosen` unset, so the fastest path stands in and
        // chosen_instructions still answers one the processor has.
        if (!made.valid) {
            made.chosen = best_instructions();
        }
        return made;
    }();
    return choice;
}

} // namespace

const char *instructions_name(Instructions instructions) {
    switch (instructions) {
    case Instructions::BASELINE:
        return "baseline";
    case Instructions::AVX2:
        return "avx2";
    case Instructions::AVX512:
        return "avx512";
    }
    return "baseline";
}

bool has_instructions(Instructions instructions) { return processor_has(instructions); }

std::vector<Instructions> available_instructions() {
    std::vector<Instructions> paths;
    for (const Instructions instructions : EVERY_PATH) {
        if (has_instructions(instructions)) {
            paths.push_back(instructions);
        }
    }
    return paths;
}

// The list is never empty, since the baseline is available on every build, so back() has an
// element.
Instructions best_instructions() { return available_instructions().back(); }

bool parse_instructions_choice(const char *value, Instructions &chosen, std::string &error) {
    if (value == nullptr || *value == '\0') {
        chosen = best_instructions();
        return true;
    }
    for (const Instructions instructions : EVERY_PATH) {
        // The match is exact and case-sensitive: "AVX2" reaches the error at the end.
        if (std::strcmp(value, instructions_name(instructions)) != 0) {
            continue;
        }
        if (!has_instructions(instructions)) {
            error = std::string("GRIDCASTER_INSTRUCTIONS=") + value + ": this processor has no " + value +
                    " instructions; it has " + names_of(available_instructions());
            return false;
        }
        chosen = instructions;
        return true;
    }
    error = std::string("GRIDCASTER_INSTRUCTIONS=") + value + ": not a choice; choose baseline, avx2 or avx512";
    return false;
}

bool check_instructions_choice(std::string &error) {
    const Choice &choice = environment_choice();
    if (!choice.valid) {
        error = choice.error;
    }
    return choice.valid;
}

Instructions chosen_instructions() { return environment_choice().chosen; }

Instructions usable(Instructions requested) {
    // The steps run downwards so that one request can fall twice: AVX512 becomes AVX2, which is
    // then tested itself and may become the baseline.
    if (requested == Instructions::AVX512 && !has_instructions(requested)) {
        requested = Instructions::AVX2;
    }
    if (requested == Instructions::AVX2 && !has_instructions(requested)) {
        requested = Instructions::BASELINE;
    }
    return requested;
}

} // namespace gc
