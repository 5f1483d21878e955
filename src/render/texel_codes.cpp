#include "render/rendering_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace gc {

namespace {

// With a texture of power-of-two size 2^s, the texel coordinate and the cell
// parity along one axis are the low s + 1 bits of floor(x * 2^s), for every x
// outside (-1, 0): x - floor(x) is exact there, and scaling by a power of two
// is exact. The points of a floor row or a wall stripe are x_{k+1} = x_k +
// step in double precision, and that sum can be replayed in integers: inside
// one binade x is N units of its last place, and while the sum stays inside
// the binade, rounding adds the same whole number of units every step. So the
// points are walked in integer runs without any floating-point conversion,
// and only binade changes, ties and points in (-1, 0) take a real addition or
// the plain formula. The result is the plain formula's, bit for bit.

constexpr int64_t BINADE_LOW = int64_t{1} << 52;
constexpr int64_t BINADE_HIGH = (int64_t{1} << 53) - 1;

// The stepping runs once a row or stripe for each binade it crosses, so
// frexp, ldexp and nearbyint, which are calls into the C library, are
// replaced by their exact answers worked out inline.

// x * 2^k as ldexp answers it: where 2^k is a normal double the product is
// the exact one rounded once, which is ldexp's answer too.
double scaled(double x, int k) {
    if (k < -1022 || k > 1023) {
        return std::ldexp(x, k);
    }
    const uint64_t bits = static_cast<uint64_t>(k + 1023) << 52;
    double power;
    std::memcpy(&power, &bits, sizeof power);
    return x * power;
}

// A nonzero finite x as units * 2^unit_exponent with 2^52 <= |units| < 2^53:
// frexp's mantissa scaled by 2^53, and its exponent less 53.
void split_units(double x, int64_t &units, int &unit_exponent) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    if (biased == 0) {
        // Subnormal: frexp normalises it.
        int exponent = 0;
        const double mantissa = std::frexp(x, &exponent);
        units = static_cast<int64_t>(std::ldexp(mantissa, 53));
        unit_exponent = exponent - 53;
        return;
    }
    const auto magnitude = static_cast<int64_t>((bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52));
    units = (bits >> 63) != 0 ? -magnitude : magnitude;
    unit_exponent = biased - 1075;
}

// nearbyint of a value that is no tie, given its truncation `whole`: off
// by more than a half from it, the nearest whole number is the next one out.
int64_t nearest_of_no_tie(double value, double whole) {
    const double rest = value - whole; // exact
    const auto nearest = static_cast<int64_t>(whole);
    return rest > 0.5 ? nearest + 1 : rest < -0.5 ? nearest - 1 : nearest;
}

// Texel coordinate in the low `size_log2` bits, the parity of the cell above
// them, exactly as the plain pass finds them for a coordinate x.
uint32_t plain_axis_code(double x, int size_log2) {
    const int32_t size = int32_t{1} << size_log2;
    // The caller's |x| < 2^29 keeps the cell in range: nothing saturates.
    const int32_t cell = floor_saturated(x);
    const int32_t texel = texel_in_cell(size, x, cell);
    return (static_cast<uint32_t>(cell & 1) << size_log2) | static_cast<uint32_t>(texel);
}

// Writes the codes of x_j = (units + j * delta) * 2^unit_exponent for
// j < count, all outside (-1, 0): the low bits of floor(x_j * 2^size_log2).
void write_integer_axis_codes(int64_t units, int64_t delta, int64_t count, int unit_exponent, int size_log2,
                              uint32_t *codes, [[maybe_unused]] Instructions instructions) {
    const uint32_t mask = (uint32_t{2} << size_log2) - 1;
    const int shift = -(unit_exponent + size_log2);
    // Two's complement keeps the low bits of a sum whatever its sign, so the
    // walk runs in unsigned arithmetic, which a logical shift can follow.
    uint64_t n = static_cast<uint64_t>(units);
    const uint64_t step = static_cast<uint64_t>(delta);
    if (shift <= 0) {
        for (int64_t j = 0; j < count; ++j, n += step) {
            codes[j] = static_cast<uint32_t>(n << -shift) & mask;
        }
        return;
    }
    if (shift >= 63) {
        std::fill(codes, codes + count, 0U); // 0 < x < 2^-size_log2
        return;
    }
    // Four points at a time (or eight); this loop is most of the stepping's
    // arithmetic.
    int64_t j = 0;
#if defined(__x86_64__)
    if (instructions == Instructions::AVX512) {
        j = write_eights(n, step, count, shift, mask, codes);
    } else if (instructions == Instructions::AVX2) {
        j = write_fours(n, step, count, shift, mask, codes);
    }
    n += static_cast<uint64_t>(j) * step;
#endif
    U64x2 low = {n, n + step};
    U64x2 high = {n + 2 * step, n + 3 * step};
    const U64x2 stride = {4 * step, 4 * step};
    for (; j + 4 <= count; j += 4) {
        const U32x4 four = __builtin_shufflevector(__builtin_convertvector(low >> shift, U32x2),
                                                   __builtin_convertvector(high >> shift, U32x2), 0, 1, 2, 3) &
                           mask;
        std::memcpy(codes + j, &four, sizeof four);
        low += stride;
        high += stride;
    }
    for (n = low[0]; j < count; ++j, n += step) {
        codes[j] = static_cast<uint32_t>(n >> shift) & mask;
    }
}

} // namespace

int size_log2_of(int32_t size) {
    int log = 0;
    while ((int32_t{1} << log) < size) {
        ++log;
    }
    return (int32_t{1} << log) == size ? log : -1;
}

void stepped_codes(double start, double step, int size_log2, int count, uint32_t *codes) {
    stepped_codes_from(start, step, size_log2, 0, count, codes);
}

namespace {

// A code's crossings come 2^shift / magnitude points apart, the remainder
// carried in a count of points owed: each is found from the one before by
// additions. The addition through what is owed is a chain of dependent
// steps, so the odd and the even crossings follow two chains side by side,
// each stepping two crossings' distance at a time.
struct CrossingSteps {
    int64_t one, one_rest; // one crossing's distance: whole points and the remainder
    int64_t two, two_rest; // two crossings'
};

CrossingSteps crossing_steps(int shift, int64_t magnitude) {
    CrossingSteps steps{(int64_t{1} << shift) / magnitude, (int64_t{1} << shift) % magnitude, 0, 0};
    const int64_t twice_rest = 2 * steps.one_rest;
    const int64_t carry = twice_rest >= magnitude ? 1 : 0;
    steps.two = 2 * steps.one + carry;
    steps.two_rest = twice_rest - carry * magnitude;
    return steps;
}

// A run of the stepping whose code changes at every point or two, or whose
// x lies below one texel (0 < x < 2^-size_log2): each point in turn through
// the writer's point(), its code masked. Answers false, doing nothing, when
// the crossings are far enough apart to follow by additions.
template <class Writer>
bool points_one_by_one(Writer &writer, int k, int64_t units, int64_t delta, int64_t n, int shift, uint32_t mask) {
    if (shift >= 63) {
        writer.point(k, 0);
        return true;
    }
    const int64_t magnitude = delta < 0 ? -delta : delta;
    if (shift > 0 && magnitude < (int64_t{1} << (shift - 1))) {
        return false;
    }
    uint64_t value = static_cast<uint64_t>(units);
    for (int64_t j = 0; j < n; ++j, value += static_cast<uint64_t>(delta)) {
        writer.point(k + static_cast<int>(j),
                     static_cast<uint32_t>(shift <= 0 ? value << -shift : value >> shift) & mask);
    }
    return true;
}

// Moves a crossing at `at_point`, `left` owed, on by `whole` points and `rest`.
inline void step_crossing(int64_t magnitude, int64_t &at_point, int64_t &left, int64_t whole, int64_t rest) {
    left -= rest;
    const int64_t borrow = left >> 63; // all ones when left < 0
    at_point += whole - borrow;
    left += borrow & magnitude;
}

// The walk both answers share: the points k < count of the stepping as
// single points, which take the plain formula (sink.point(k, code)), and
// integer runs of points first <= k within one binade, those before `first`
// skipped in one multiplication (sink.run(k, units, delta, n, unit_exponent):
// points k to k + n - 1 at (units + j * delta) * 2^unit_exponent).
template <class Sink> void walk_stepping(double start, double step, int size_log2, int first, int count, Sink &sink) {
    double x = start;
    int k = 0;
    for (;;) {
        if (x == 0.0 || (x > -1.0 && x < 0.0)) {
            if (k >= first) {
                sink.point(k, plain_axis_code(x, size_log2));
            }
            if (++k == count) {
                return;
            }
            x = x + step;
            continue;
        }
        int64_t units = 0;
        int unit_exponent = 0;
        split_units(x, units, unit_exponent);
        // The step in units; a tie would round by the parity of the sum, so
        // it takes the real addition, as does a step too large to count.
        const double step_units = scaled(step, -unit_exponent);
        const double whole = std::trunc(step_units);
        int64_t runs = 0;
        int64_t delta = 0;
        if (std::fabs(step_units) < 0x1p61 && std::fabs(step_units - whole) != 0.5) {
            delta = nearest_of_no_tie(step_units, whole);
            const int64_t magnitude = units < 0 ? -units : units;
            const int64_t growth = units < 0 ? -delta : delta;
            if (growth > 0) {
                runs = (BINADE_HIGH - magnitude) / growth;
            } else if (growth < 0) {
                runs = magnitude > BINADE_LOW ? (magnitude - BINADE_LOW - 1) / -growth : 0;
            } else {
                runs = magnitude > BINADE_LOW ? count : 0;
            }
        }
        if (runs > count - 1 - k) {
            runs = count - 1 - k;
        }
        const int64_t skipped = std::clamp(int64_t{first} - k, int64_t{0}, runs + 1);
        if (skipped <= runs) {
            sink.run(k + static_cast<int>(skipped), units + skipped * delta, delta, runs + 1 - skipped, unit_exponent);
        }
        k += static_cast<int>(runs) + 1;
        if (k == count) {
            return;
        }
        x = scaled(static_cast<double>(units + runs * delta), unit_exponent) + step;
    }
}

struct CodeWriter {
    uint32_t *codes;
    int size_log2;
    Instructions instructions;

    void point(int k, uint32_t code) { codes[k] = code; }
    void run(int k, int64_t units, int64_t delta, int64_t n, int unit_exponent) {
        write_integer_axis_codes(units, delta, n, unit_exponent, size_log2, codes + k, instructions);
    }
};

// The change points, each code written as a part of a texel's index: the
// code's low size_log2 + 1 bits moved up by `place` and kept where they are
// in `coordinate`, and the parity bit moved to the top where `top` has it.
// With place 0, `coordinate` all those bits and no top, the codes as they
// are.
struct ChangeWriter {
    CodeChanges &changes;
    int size_log2;
    int place;
    uint32_t coordinate;
    uint32_t top;

    uint32_t written(uint32_t code) const {
        return ((code << place) & coordinate) | ((code << ((31 - size_log2) & 31)) & top);
    }
    void point(int k, uint32_t code) {
        const uint32_t part = written(code);
        if (changes.count == 0 || changes.code[changes.count - 1] != part) {
            changes.at[changes.count] = k;
            changes.code[changes.count] = part;
            ++changes.count;
        }
    }
    // Within the run the code is the low bits of q = floor(n / 2^shift), so
    // it can change only where q does.
    void run(int k, int64_t units, int64_t delta, int64_t n, int unit_exponent) {
        const uint32_t mask = (uint32_t{2} << size_log2) - 1;
        const int shift = -(unit_exponent + size_log2);
        if (points_one_by_one(*this, k, units, delta, n, shift, mask)) {
            return;
        }
        const int64_t magnitude = delta < 0 ? -delta : delta;
        // The code changes each time q passes a multiple of 2^shift: the
        // i-th such crossing is ceil(distance_i / |delta|) points on, and
        // the distances grow by 2^shift from one crossing to the next, so
        // after one division the crossings follow by additions, as a line
        // is drawn: points = quotient, with `owed` what the quotient
        // overshoots the distance by times |delta|.
        const int64_t q_first = units >> shift;
        point(k, static_cast<uint32_t>(q_first) & mask);
        const int64_t q_last = (units + (n - 1) * delta) >> shift;
        const int64_t crossings = q_last > q_first ? q_last - q_first : q_first - q_last;
        if (crossings == 0) {
            return;
        }
        // Up: the first point at or above the next multiple; down: the first
        // point below the current one.
        const int64_t distance = delta > 0 ? ((q_first + 1) << shift) - units : units - (q_first << shift) + 1;
        int64_t points = (distance + magnitude - 1) / magnitude;
        int64_t owed = points * magnitude - distance; // 0 <= owed < |delta|
        const CrossingSteps steps = crossing_steps(shift, magnitude);
        // Each crossing moves q by one, so its code differs from the one
        // before: the crossings are appended without point()'s comparison.
        // The addition through `owed` is a chain of dependent steps, so the
        // odd and the even crossings follow two chains side by side, each
        // stepping two crossings' distance, 2^(shift + 1), at a time.
        int64_t points_odd = points;
        int64_t owed_odd = owed;
        int64_t points_even = points;
        int64_t owed_even = owed;
        step_crossing(magnitude, points_even, owed_even, steps.one, steps.one_rest);
        // The code after q, written (written()), is the coordinate of q
        // shifted to its place and the parity of q shifted to the top: both
        // shifted values follow q by additions of its direction shifted
        // alike, in unsigned arithmetic, whose wrapping drops only the bits
        // the masks drop.
        const uint32_t direction = delta > 0 ? 1U : ~0U;
        const uint32_t q = static_cast<uint32_t>(q_first) + direction;
        const int top_shift = (31 - size_log2) & 31;
        uint32_t placed = q << place;
        uint32_t topped = q << top_shift;
        const uint32_t placed_step = direction << place;
        const uint32_t topped_step = direction << top_shift;
        // Held here: the stores below might alias the writer's own fields,
        // which would be loaded again for every crossing.
        const uint32_t coordinate_bits = coordinate;
        const uint32_t top_bits = top;
        int32_t *at = changes.at + changes.count;
        uint32_t *code = changes.code + changes.count;
        // A floor of one texture leaves the parity out: a loop of its own
        // spares each crossing the top bit's work.
        const auto write_crossings = [&](auto with_top) {
            const auto code_of = [=](uint32_t placed_value, uint32_t topped_value) {
                if constexpr (decltype(with_top)::value) {
                    return (placed_value & coordinate_bits) | (topped_value & top_bits);
                } else {
                    return placed_value & coordinate_bits;
                }
            };
            int64_t i = 0;
            for (; i + 2 <= crossings; i += 2) {
                at[i] = k + static_cast<int32_t>(points_odd);
                at[i + 1] = k + static_cast<int32_t>(points_even);
                code[i] = code_of(placed, topped);
                code[i + 1] = code_of(placed + placed_step, topped + topped_step);
                placed += 2 * placed_step;
                topped += 2 * topped_step;
                step_crossing(magnitude, points_odd, owed_odd, steps.two, steps.two_rest);
                step_crossing(magnitude, points_even, owed_even, steps.two, steps.two_rest);
            }
            if (i < crossings) {
                at[i] = k + static_cast<int32_t>(points_odd);
                code[i] = code_of(placed, topped);
            }
        };
        if (top_bits != 0) {
            write_crossings(std::true_type{});
        } else {
            write_crossings(std::false_type{});
        }
        changes.count += static_cast<int>(crossings);
    }
};

// The points' shades stored run by run into a line: a run is stored when
// the next one starts, so `shade` and `run_start` are the open run's.
struct RunShader {
    const Colour *shades;
    uint32_t mask;
    int size_log2;
    Colour *line;
    int32_t run_start;
    uint32_t index; // of the open run's shade
    bool open;

    void point(int k, uint32_t code) {
        const uint32_t at = code & mask;
        if (!open) {
            open = true;
        } else if (at == index) {
            return;
        } else {
            store_run(line, run_start, k, shades[index]);
        }
        run_start = k;
        index = at;
    }
    void close(int count) {
        if (open) {
            store_run(line, run_start, count, shades[index]);
        }
    }
    // The crossings of ChangeWriter::run, each ending the open run.
    void run(int k, int64_t units, int64_t delta, int64_t n, int unit_exponent) {
        const int shift = -(unit_exponent + size_log2);
        if (points_one_by_one(*this, k, units, delta, n, shift, ~0U)) {
            return;
        }
        const int64_t magnitude = delta < 0 ? -delta : delta;
        const int64_t q_first = units >> shift;
        point(k, static_cast<uint32_t>(q_first));
        const int64_t q_last = (units + (n - 1) * delta) >> shift;
        const int64_t crossings = q_last > q_first ? q_last - q_first : q_first - q_last;
        if (crossings == 0) {
            return;
        }
        const int64_t distance = delta > 0 ? ((q_first + 1) << shift) - units : units - (q_first << shift) + 1;
        const CrossingSteps steps = crossing_steps(shift, magnitude);
        const int64_t points = (distance + magnitude - 1) / magnitude;
        const int64_t owed = points * magnitude - distance; // 0 <= owed < |delta|
        // Held here: the stores below might alias the shader's own fields.
        Colour *const line_pixels = line;
        const Colour *const shade_of = shades;
        const uint32_t mask_bits = mask;
        // The crossings in order, each ending a run. As in ChangeWriter, the
        // odd and the even ones follow two chains of additions side by side,
        // each two crossings' distance at a time: one chain's steps, which
        // the next run's stores wait for, take longer than the stores.
        int64_t next_odd = k + points;
        int64_t owed_odd = owed;
        int64_t next_even = next_odd;
        int64_t owed_even = owed;
        step_crossing(magnitude, next_even, owed_even, steps.one, steps.one_rest);
        int64_t from = run_start;
        Colour shade = shade_of[index];
        // Every run between two crossings is `steps.one` points long or one
        // more. Where that is at most one or two blocks of four, each run
        // takes that many stores and no comparison: the open run, which may
        // be longer, is stored in full first, so the loop's shorter store of
        // it changes nothing.
        const int64_t longest = steps.one + (steps.one_rest != 0 ? 1 : 0);
        const auto store = [line_pixels](auto blocks, int64_t x, int64_t next, Colour run_shade) {
            if constexpr (blocks == 0) {
                store_run(line_pixels, x, next, run_shade);
            } else {
                uint32_t bits;
                std::memcpy(&bits, &run_shade, sizeof bits);
                const U32x4 four = {bits, bits, bits, bits};
                for (int b = 0; b < blocks; ++b) {
                    std::memcpy(line_pixels + x + 4 * b, &four, sizeof four);
                }
            }
        };
        // q stepped in the direction of delta, a loop for each, spares the
        // loop a register.
        const auto cross = [&](auto direction, auto blocks) {
            if constexpr (blocks != 0) {
                store_run(line_pixels, from, next_odd, shade);
            }
            uint32_t q = static_cast<uint32_t>(q_first);
            const uint32_t q_pairs_end = q + static_cast<uint32_t>(crossings & ~int64_t{1}) * direction;
            while (q != q_pairs_end) {
                store(blocks, from, next_odd, shade);
                store(blocks, next_odd, next_even, shade_of[(q + direction) & mask_bits]);
                from = next_even;
                q += 2 * direction;
                shade = shade_of[q & mask_bits];
                step_crossing(magnitude, next_odd, owed_odd, steps.two, steps.two_rest);
                step_crossing(magnitude, next_even, owed_even, steps.two, steps.two_rest);
            }
            if ((crossings & 1) != 0) {
                store(blocks, from, next_odd, shade);
                from = next_odd;
                q += direction;
            }
            index = q & mask_bits;
        };
        const auto cross_by = [&](auto direction) {
            if (longest <= 4) {
                cross(direction, std::integral_constant<int, 1>{});
            } else if (longest <= 8) {
                cross(direction, std::integral_constant<int, 2>{});
            } else {
                cross(direction, std::integral_constant<int, 0>{});
            }
        };
        if (delta > 0) {
            cross_by(std::integral_constant<uint32_t, 1U>{});
        } else {
            cross_by(std::integral_constant<uint32_t, ~0U>{});
        }
        run_start = static_cast<int32_t>(from);
    }
};

// Each point's shade stored into its own pixel, for a far row: at half a
// texel a pixel or more, runs of one shade are too short to find.
struct PointShader {
    const Colour *shades;
    uint32_t mask;
    int size_log2;
    Colour *line;

    void point(int k, uint32_t code) { std::memcpy(line + k, shades + (code & mask), sizeof(Colour)); }
    // The codes of write_integer_axis_codes, each looked up as it is found
    // instead of stored and read back.
    void run(int k, int64_t units, int64_t delta, int64_t n, int unit_exponent) {
        const int shift = -(unit_exponent + size_log2);
        const Colour *const shade_of = shades;
        const uint32_t mask_bits = mask;
        Colour *const out = line + k;
        uint64_t value = static_cast<uint64_t>(units);
        const uint64_t step = static_cast<uint64_t>(delta);
        if (shift <= 0) {
            for (int64_t j = 0; j < n; ++j, value += step) {
                std::memcpy(out + j, shade_of + (static_cast<uint32_t>(value << -shift) & mask_bits), sizeof(Colour));
            }
            return;
        }
        if (shift >= 63) {
            std::fill(out, out + n, shade_of[0]); // 0 < x < 2^-size_log2
            return;
        }
        // Four points side by side, each its own chain of additions.
        const auto shade_at = [shift, shade_of, mask_bits](uint64_t at) {
            return shade_of + (static_cast<uint32_t>(at >> shift) & mask_bits);
        };
        uint64_t v1 = value + step;
        uint64_t v2 = value + 2 * step;
        uint64_t v3 = value + 3 * step;
        const uint64_t stride = 4 * step;
        int64_t j = 0;
        for (; j + 4 <= n; j += 4) {
            std::memcpy(out + j, shade_at(value), sizeof(Colour));
            std::memcpy(out + j + 1, shade_at(v1), sizeof(Colour));
            std::memcpy(out + j + 2, shade_at(v2), sizeof(Colour));
            std::memcpy(out + j + 3, shade_at(v3), sizeof(Colour));
            value += stride;
            v1 += stride;
            v2 += stride;
            v3 += stride;
        }
        for (; j < n; ++j, value += step) {
            std::memcpy(out + j, shade_at(value), sizeof(Colour));
        }
    }
};

} // namespace

void stepped_shades(double start, double step, int size_log2, int first, int count, const Colour *shades, uint32_t mask,
                    Colour *line) {
    if (first >= count) {
        return;
    }
    RunShader shader{shades, mask, size_log2, line, first, 0, false};
    if (step == 0.0) {
        shader.point(first, plain_axis_code(start, size_log2));
    } else {
        walk_stepping(start, step, size_log2, first, count, shader);
    }
    shader.close(count);
}

void stepped_point_shades(double start, double step, int size_log2, int first, int count, const Colour *shades,
                          uint32_t mask, Colour *line) {
    if (first >= count) {
        return;
    }
    PointShader shader{shades, mask, size_log2, line};
    if (step == 0.0) {
        std::fill(line + first, line + count, shades[plain_axis_code(start, size_log2) & mask]);
    } else {
        walk_stepping(start, step, size_log2, first, count, shader);
    }
}

void stepped_codes_from(double start, double step, int size_log2, int first, int count, uint32_t *codes,
                        Instructions instructions) {
    if (first >= count) {
        return;
    }
    if (step == 0.0) {
        // An axis the camera plane is square to: every point is the first.
        const uint32_t code = plain_axis_code(start, size_log2);
        // Four at a time: stored one by one, this fill costs as much as a
        // whole stepped row.
        const U32x4 four = {code, code, code, code};
        int k = first;
        for (; k + 4 <= count; k += 4) {
            std::memcpy(codes + k, &four, sizeof four);
        }
        std::fill(codes + k, codes + count, code);
        return;
    }
    CodeWriter writer{codes, size_log2, usable(instructions)};
    walk_stepping(start, step, size_log2, first, count, writer);
}

namespace {

void write_code_changes(double start, double step, int first, int count, ChangeWriter &writer) {
    writer.changes.count = 0;
    if (first >= count) {
        return;
    }
    if (step == 0.0) {
        writer.point(first, plain_axis_code(start, writer.size_log2));
        return;
    }
    walk_stepping(start, step, writer.size_log2, first, count, writer);
}

} // namespace

void stepped_code_changes(double start, double step, int size_log2, int first, int count, CodeChanges &changes) {
    ChangeWriter writer{changes, size_log2, 0, (uint32_t{2} << size_log2) - 1, 0};
    write_code_changes(start, step, first, count, writer);
}

void stepped_index_parts(double start, double step, const IndexPart &part, int first, int count, CodeChanges &changes) {
    ChangeWriter writer{changes, part.size_log2, part.place, ((uint32_t{1} << part.size_log2) - 1) << part.place,
                        part.parity ? uint32_t{1} << 31 : 0};
    write_code_changes(start, step, first, count, writer);
}

} // namespace gc
