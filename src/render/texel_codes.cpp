#include "render/rendering_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// Texel coordinate in the low `size_log2` bits, the parity of the cell above
// them, exactly as the plain pass finds them for a coordinate x.
uint32_t plain_axis_code(double x, int size_log2) {
    const int32_t size = int32_t{1} << size_log2;
    // The caller's |x| < 2^29 keeps the cell in range: nothing saturates.
    const int32_t cell = floor_saturated(x);
    const int32_t texel = texel_in_cell(size, x, cell);
    return (static_cast<uint32_t>(cell & 1) << size_log2) | static_cast<uint32_t>(texel);
}

#if defined(__x86_64__)
using U64x8 = uint64_t __attribute__((vector_size(64)));
using U32x8 = uint32_t __attribute__((vector_size(32)));

// The codes of points n + j * step for j up to the last whole eight of
// `count`, eight at a time in AVX-512's 64-bit lanes: (n >> shift) & mask, as
// the loops below work them out. Answers how many it wrote.
__attribute__((target("avx512f"))) int64_t write_eights(uint64_t n, uint64_t step, int64_t count, int shift,
                                                        uint32_t mask, uint32_t *codes) {
    U64x8 points = {n, n + step, n + 2 * step, n + 3 * step, n + 4 * step, n + 5 * step, n + 6 * step, n + 7 * step};
    const U64x8 stride = U64x8{} + 8 * step;
    int64_t j = 0;
    for (; j + 8 <= count; j += 8) {
        const U32x8 eight = __builtin_convertvector(points >> shift, U32x8) & mask;
        std::memcpy(codes + j, &eight, sizeof eight);
        points += stride;
    }
    return j;
}
#endif

// Writes the codes of x_j = (units + j * delta) * 2^unit_exponent for
// j < count, all outside (-1, 0): the low bits of floor(x_j * 2^size_log2).
void write_integer_axis_codes(int64_t units, int64_t delta, int64_t count, int unit_exponent, int size_log2,
                              uint32_t *codes, [[maybe_unused]] bool avx512) {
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
    if (avx512) {
        j = write_eights(n, step, count, shift, mask, codes);
        n += static_cast<uint64_t>(j) * step;
    }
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

void stepped_codes_from(double start, double step, int size_log2, int first, int count, uint32_t *codes,
                        Instructions instructions) {
    const bool avx512 = usable(instructions) == Instructions::AVX512;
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
    double x = start;
    int k = 0;
    for (;;) {
        if (x == 0.0 || (x > -1.0 && x < 0.0)) {
            if (k >= first) {
                codes[k] = plain_axis_code(x, size_log2);
            }
            if (++k == count) {
                return;
            }
            x = x + step;
            continue;
        }
        int exponent = 0;
        const double mantissa = std::frexp(x, &exponent);
        const int unit_exponent = exponent - 53;
        const int64_t units = static_cast<int64_t>(std::ldexp(mantissa, 53));
        // The step in units; a tie would round by the parity of the sum, so
        // it takes the real addition, as does a step too large to count.
        const double step_units = std::ldexp(step, -unit_exponent);
        const double whole = std::trunc(step_units);
        int64_t runs = 0;
        int64_t delta = 0;
        if (std::fabs(step_units) < 0x1p61 && std::fabs(step_units - whole) != 0.5) {
            delta = static_cast<int64_t>(std::nearbyint(step_units));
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
        // Points of the run before `first` are skipped in one multiplication.
        const int64_t skipped = std::clamp(int64_t{first} - k, int64_t{0}, runs + 1);
        write_integer_axis_codes(units + skipped * delta, delta, runs + 1 - skipped, unit_exponent, size_log2,
                                 codes + k + skipped, avx512);
        k += static_cast<int>(runs) + 1;
        if (k == count) {
            return;
        }
        x = std::ldexp(static_cast<double>(units + runs * delta), unit_exponent) + step;
    }
}

} // namespace gc
