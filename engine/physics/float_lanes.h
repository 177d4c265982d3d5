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
#include <type_traits>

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
// With AVX, two bodies' records also run joined in eight lanes. That needs
// GCC, which inlines the shared lane helpers into the AVX code as they are;
// clang wants every helper that passes eight lanes built for AVX itself, so
// there the two bodies take turns in four lanes instead (the same bits).
#if defined(ENGINE_LANES_AVX) && !defined(__clang__)
#define ENGINE_LANES_WIDE 1
#endif

namespace engine::lanes {

using F4 = float __attribute__((vector_size(16)));
using M4 = int32_t __attribute__((vector_size(16)));
/// Two records of four side by side, for AVX's eight lanes.
using F8 = float __attribute__((vector_size(32)));
using M8 = int32_t __attribute__((vector_size(32)));

inline constexpr int kLanes = 4;

/// The float lane types.
template <class V>
concept Lanes = std::is_same_v<V, F4> || std::is_same_v<V, F8>;

/// The mask type for lanes of type V.
template <class V>
using MaskOf = decltype(V{} < V{});

template <class V = F4>
[[gnu::always_inline]] inline V splat(float x) {
    V out;
    for (int i = 0; i < static_cast<int>(sizeof(V) / sizeof(float)); ++i) out[i] = x;
    return out;
}

template <class V>
[[gnu::always_inline]] inline MaskOf<V> bitsOf(V x) {
    return std::bit_cast<MaskOf<V>>(x);
}

template <class V, class M>
[[gnu::always_inline]] inline V fromBits(M x) {
    return std::bit_cast<V>(x);
}

/// `m ? a : b` lane by lane.
template <class V>
[[gnu::always_inline]] inline V select(MaskOf<V> m, V a, V b) {
    return m ? a : b;
}

/// The lanes of `x` where `m` holds, +0 elsewhere (NaN included).
template <class V>
[[gnu::always_inline]] inline V keep(MaskOf<V> m, V x) {
    return fromBits<V>(bitsOf(x) & m);
}

template <class V>
[[gnu::always_inline]] inline V abs(V x) {
    return fromBits<V>(bitsOf(x) & 0x7fffffff);
}

/// |mag| with the sign of `sign`, as std::copysign.
template <class V>
[[gnu::always_inline]] inline V copysign(V mag, V sign) {
    return fromBits<V>((bitsOf(mag) & 0x7fffffff) |
                       (bitsOf(sign) & static_cast<int32_t>(0x80000000)));
}

/// As std::min(a, b): `a` unless `b` is smaller.
template <class V>
[[gnu::always_inline]] inline V min(V a, V b) {
    return b < a ? b : a;
}

/// As std::max(a, b): `a` unless `b` is larger.
template <class V>
[[gnu::always_inline]] inline V max(V a, V b) {
    return a < b ? b : a;
}

/// As std::clamp(x, lo, hi).
template <class V>
[[gnu::always_inline]] inline V clamp(V x, V lo, V hi) {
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

/// Eight lanes as two fours: the same bits, and the same instructions
/// where the machine's vectors are four wide.
template <class V>
requires std::is_same_v<V, F8>
inline V sqrt(V x) {
    const F4 low = sqrt(F4(__builtin_shufflevector(x, x, 0, 1, 2, 3)));
    const F4 high = sqrt(F4(__builtin_shufflevector(x, x, 4, 5, 6, 7)));
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}

/// atan in every lane, within a few float roundings of the exact value:
/// the argument is folded into |t| ≤ tan(π/8) and a short odd polynomial
/// (a minimax fit on that range) does the rest. No call, no branch.
template <class V>
[[gnu::always_inline]] inline V atan(V x) {
    using M = MaskOf<V>;
    constexpr float kTan3PiOver8 = 2.414213562373095f;
    constexpr float kTanPiOver8 = 0.4142135623730950f;
    constexpr float kHalfPi = 1.5707963267948966f;
    constexpr float kQuarterPi = 0.7853981633974483f;
    const V ax = abs(x);
    const M big = ax > kTan3PiOver8;
    const M mid = (ax > kTanPiOver8) & ~big;
    // atan(a) = π/2 + atan(−1/a) for large a, π/4 + atan((a − 1)/(a + 1)) between.
    const V num = big ? splat<V>(-1.0f) : (mid ? ax - 1.0f : ax);
    const V den = big ? ax : (mid ? ax + 1.0f : splat<V>(1.0f));
    const V base = big ? splat<V>(kHalfPi) : (mid ? splat<V>(kQuarterPi) : splat<V>(0.0f));
    const V t = num / den;
    const V z = t * t;
    const V poly = (((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z -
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

/// Two records of four as one of eight, and back.
template <class V4>
[[gnu::always_inline]] inline auto join(V4 low, V4 high) {
    return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}
template <class V8>
[[gnu::always_inline]] inline auto lowHalf(V8 x) {
    return __builtin_shufflevector(x, x, 0, 1, 2, 3);
}
template <class V8>
[[gnu::always_inline]] inline auto highHalf(V8 x) {
    return __builtin_shufflevector(x, x, 4, 5, 6, 7);
}

}  // namespace engine::lanes
