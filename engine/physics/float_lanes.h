#pragma once
// Four floats worked on at once: the wheel model runs a car's wheels side by
// side, one per lane. The compiler's vector extensions turn these into SSE on
// x86-64 and NEON on arm64 with no intrinsics except the square root.
//
// The helpers mirror the standard library's scalar forms lane by lane, so a
// lane gives the bits its scalar form would (atan aside: see lanesAtan).
// A mask holds all bits set in the lanes where it is true.

#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE__)
#include <xmmintrin.h>
#elif defined(__ARM_NEON) && defined(__aarch64__)
#include <arm_neon.h>
#endif

// On x86-64 the wheel model's sub-steps are also built for AVX, whose
// three-operand forms and blends save about a third of the instructions
// (arm64's NEON has those anyway), and run so where the machine has it.
// Both give the same bits: no fused multiply-add, the same operations in the
// same order.
#if defined(__x86_64__) && defined(__GNUC__)
#define ENGINE_LANES_AVX 1
#endif

namespace engine::lanes {

using F4 = float __attribute__((vector_size(16)));
using M4 = int32_t __attribute__((vector_size(16)));

inline constexpr int kLanes = 4;

inline F4 splat(float x) {
    return F4{x, x, x, x};
}

inline M4 bitsOf(F4 x) {
    return std::bit_cast<M4>(x);
}

inline F4 fromBits(M4 x) {
    return std::bit_cast<F4>(x);
}

/// `m ? a : b` lane by lane.
inline F4 select(M4 m, F4 a, F4 b) {
    return m ? a : b;
}

/// The lanes of `x` where `m` holds, +0 elsewhere (NaN included).
inline F4 keep(M4 m, F4 x) {
    return fromBits(bitsOf(x) & m);
}

inline F4 abs(F4 x) {
    return fromBits(bitsOf(x) & 0x7fffffff);
}

/// |mag| with the sign of `sign`, as std::copysign.
inline F4 copysign(F4 mag, F4 sign) {
    return fromBits((bitsOf(mag) & 0x7fffffff) | (bitsOf(sign) & static_cast<int32_t>(0x80000000)));
}

/// As std::min(a, b): `a` unless `b` is smaller.
inline F4 min(F4 a, F4 b) {
    return b < a ? b : a;
}

/// As std::max(a, b): `a` unless `b` is larger.
inline F4 max(F4 a, F4 b) {
    return a < b ? b : a;
}

/// As std::clamp(x, lo, hi).
inline F4 clamp(F4 x, F4 lo, F4 hi) {
    return x < lo ? lo : (hi < x ? hi : x);
}

inline F4 sqrt(F4 x) {
#if defined(__SSE__)
    return _mm_sqrt_ps(x);
#elif defined(__ARM_NEON) && defined(__aarch64__)
    return std::bit_cast<F4>(vsqrtq_f32(std::bit_cast<float32x4_t>(x)));
#else
    return F4{std::sqrt(x[0]), std::sqrt(x[1]), std::sqrt(x[2]), std::sqrt(x[3])};
#endif
}

/// atan in every lane, within a few float roundings of the exact value:
/// the argument is folded into |t| ≤ tan(π/8) and a short odd polynomial
/// (a minimax fit on that range) does the rest. No call, no branch.
inline F4 atan(F4 x) {
    constexpr float kTan3PiOver8 = 2.414213562373095f;
    constexpr float kTanPiOver8 = 0.4142135623730950f;
    constexpr float kHalfPi = 1.5707963267948966f;
    constexpr float kQuarterPi = 0.7853981633974483f;
    const F4 ax = abs(x);
    const M4 big = ax > kTan3PiOver8;
    const M4 mid = (ax > kTanPiOver8) & ~big;
    // atan(a) = π/2 + atan(−1/a) for large a, π/4 + atan((a − 1)/(a + 1)) between.
    const F4 num = big ? splat(-1.0f) : (mid ? ax - 1.0f : ax);
    const F4 den = big ? ax : (mid ? ax + 1.0f : splat(1.0f));
    const F4 base = big ? splat(kHalfPi) : (mid ? splat(kQuarterPi) : splat(0.0f));
    const F4 t = num / den;
    const F4 z = t * t;
    const F4 poly = (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z -
                     3.33329491539e-1f) *
                    z;
    return copysign(base + (poly * t + t), x);
}

/// The sums of a, b, c and d over their lanes, each added in lane order
/// ((l0 + l1) + l2) + l3, as one vector {Σa, Σb, Σc, Σd}.
inline F4 laneSums(F4 a, F4 b, F4 c, F4 d) {
    const F4 abLow = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const F4 abHigh = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const F4 cdLow = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const F4 cdHigh = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    const F4 l0 = __builtin_shufflevector(abLow, cdLow, 0, 1, 4, 5);
    const F4 l1 = __builtin_shufflevector(abLow, cdLow, 2, 3, 6, 7);
    const F4 l2 = __builtin_shufflevector(abHigh, cdHigh, 0, 1, 4, 5);
    const F4 l3 = __builtin_shufflevector(abHigh, cdHigh, 2, 3, 6, 7);
    return ((l0 + l1) + l2) + l3;
}

}  // namespace engine::lanes
