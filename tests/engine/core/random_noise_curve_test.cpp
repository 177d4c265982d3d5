/*
 * Checks the engine's random stream, gradient noise and keyed curves against exact values and
 * statistical bounds. The random tests give each generator a fixed seed, so a run repeats exactly
 * and a failure points to changed code, not to an unlucky draw. The noise test samples a grid of
 * points, and the curve tests compare results with values worked out by hand. No test shares state
 * with another, so they can run in any order.
 */
#include "engine/core/curve.h"
#include "engine/core/noise.h"
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <vector>

using namespace engine;

namespace {

TEST(RandomStream, TheSameSeedGivesTheSameNumbers) {
    // a and b share a seed and c does not, which also catches a generator that ignores its seed.
    Random a(42), b(42), c(43);
    std::vector<uint32_t> first, second, other;
    for (int i = 0; i < 100; ++i) {
        first.push_back(a.nextU32());
        second.push_back(b.nextU32());
        other.push_back(c.nextU32());
    }
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    // Seeding again must rewind a stream that is already 100 draws in, back to its first number.
    a.setSeed(42);
    EXPECT_EQ(a.nextU32(), first[0]);
}

TEST(RandomStream, ValueSpansZeroToOne) {
    Random r(7);
    float lo = 1, hi = 0;
    double sum = 0;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        float v = r.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        sum += v;
    }
    // Of 200000 even draws about 20 should land in each outer slice of width 1e-4, so an empty
    // slice means that end is not reached.
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1.0f - 1e-4f);
    EXPECT_NEAR(sum / n, 0.5, 0.01);
}

struct IntRangeCase {
    int min, max;
    bool inclusive;
};

TEST(RandomStream, IntegerRangesHitEveryValueAndNothingElse) {
    const IntRangeCase cases[] = {
        {0, 2, true}, {0, 3, false}, {-3, 3, true}, {-3, 3, false}, {5, 6, false}, {7, 7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + (c.inclusive ? "..=" : "..<") + std::to_string(c.max));
        Random r(11);
        std::map<int, int> seen;
        for (int i = 0; i < 20000; ++i)
            ++seen[c.inclusive ? r.rangeInclusive(c.min, c.max) : r.range(c.min, c.max)];
        // The largest value allowed: for -3..<3 it is 2, so 2 - (-3) + 1 = 6 distinct values must
        // turn up. The right smallest value, largest value and count together leave no room for a
        // gap or a stray.
        int last = c.inclusive ? c.max : c.max - 1;
        EXPECT_EQ(seen.begin()->first, c.min);
        EXPECT_EQ(seen.rbegin()->first, last);
        EXPECT_EQ(static_cast<int>(seen.size()), last - c.min + 1);
        // Roughly even.
        double expected = 20000.0 / seen.size();
        for (auto [value, count] : seen) EXPECT_NEAR(count, expected, expected * 0.1) << value;
    }
    // An empty or reversed range has nothing to pick from, so its minimum comes back.
    Random r(1);
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(5, 2), 5);
    EXPECT_EQ(r.rangeInclusive(5, 2), 5);
}

// The widths here overflow an int: INT_MIN..=INT_MAX holds 2^32 values, one more than a uint32_t
// can count, and -2000000000..<2000000000 holds 4000000000.
TEST(RandomStream, RangesAcrossTheWholeIntegerLineStayInside) {
    Random r(3);
    bool negative = false, positive = false;
    for (int i = 0; i < 1000; ++i) {
        int v = r.rangeInclusive(INT_MIN, INT_MAX);
        negative = negative || v < 0;
        positive = positive || v > 0;
        int w = r.range(INT_MIN, INT_MAX);
        EXPECT_LT(w, INT_MAX);
        int x = r.range(-2000000000, 2000000000);
        EXPECT_GE(x, -2000000000);
        EXPECT_LT(x, 2000000000);
    }
    EXPECT_TRUE(negative && positive);
}

TEST(RandomStream, FloatRangesStayWithinBothEnds) {
    const float ranges[][2] = {
        {0.1f, 0.7f}, {-3.3f, 1.1f}, {1000.1f, 1000.3f}, {2.0f, 2.0f}, {0.3f, 0.30000001f}};
    for (const auto& rg : ranges) {
        Random r(5);
        float lo = rg[1], hi = rg[0];
        for (int i = 0; i < 300000; ++i) {
            float v = r.range(rg[0], rg[1]);
            ASSERT_GE(v, rg[0]) << rg[0] << ".." << rg[1];
            ASSERT_LE(v, rg[1]) << rg[0] << ".." << rg[1];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // Two of the ranges have no width, since 0.3f and 0.30000001f round to the same float. For
        // them these checks demand the end value itself; for the others, some draw within 1% of
        // each end.
        float span = rg[1] - rg[0];
        EXPECT_LE(lo - rg[0], span * 0.01f);
        EXPECT_LE(rg[1] - hi, span * 0.01f);
    }
}

TEST(RandomStream, TheTopOfTheRangeStaysAtTheTop) {
    // This seed's first value() is exactly 1, the one draw where rounding
    // could carry min + (max − min) · 1 past max.
    const uint64_t kTopSeed = 8280086;
    ASSERT_EQ(Random(kTopSeed).value(), 1.0f) << "the generator changed; find a new seed";
    const float ranges[][2] = {{-605109.75f, -0.00234534591f}, {-100.0f, 0.001f}, {0.1f, 0.7f}};
    for (const auto& rg : ranges) {
        // A new generator for each range, because only the first draw from this seed is known to
        // be 1.
        float v = Random(kTopSeed).range(rg[0], rg[1]);
        EXPECT_LE(v, rg[1]) << rg[0] << ".." << rg[1];
        EXPECT_GE(v, rg[0]) << rg[0] << ".." << rg[1];
    }
}

TEST(PerlinNoise, RepeatableSmoothAndCentredOnAHalf) {
    // The same point, the same value.
    EXPECT_EQ(noise::perlin(3.7f, -1.2f), noise::perlin(3.7f, -1.2f));
    // At lattice points the gradients contribute nothing.
    for (int x = -3; x <= 3; ++x)
        for (int y = -3; y <= 3; ++y) EXPECT_FLOAT_EQ(noise::perlin(x, y), 0.5f) << x << "," << y;

    double sum = 0;
    float lo = 1, hi = 0, worstStep = 0;
    int n = 0;
    // The strides are not whole numbers, so nearly all of the roughly 48000 samples fall between
    // lattice points, where the value is not pinned to 0.5.
    for (float x = -20.0f; x < 20.0f; x += 0.173f)
        for (float y = -20.0f; y < 20.0f; y += 0.191f) {
            float v = noise::perlin(x, y);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
            ++n;
            // Continuity: a millimetre step changes the value by very little.
            worstStep = std::max(worstStep, std::abs(noise::perlin(x + 0.001f, y) - v));
            worstStep = std::max(worstStep, std::abs(noise::perlin(x, y + 0.001f) - v));
        }
    EXPECT_GE(lo, -0.05f);
    EXPECT_LE(hi, 1.05f);
    EXPECT_LT(lo, 0.25f);  // it does use its range
    EXPECT_GT(hi, 0.75f);
    EXPECT_NEAR(sum / n, 0.5, 0.02);
    // A change of 0.005 over a step of 0.001 is a slope of 5 per unit; a jump at a cell border
    // would go far beyond it.
    EXPECT_LT(worstStep, 0.005f);
}

struct CurveCase {
    const char* label;
    // Keys are written as {time, value, in tangent, out tangent}.
    Curve curve;
    float t;
    float expected;
};

// Two rows worked through: the line from (1, 10) to (3, 0) at 2.5 has s = 0.75, so 10 - 7.5 = 2.5.
// The unsorted keys both have slope 2 and, once sorted, lie on value = 2t, so t = 1 gives 2.
TEST(ResponseCurve, HermiteBetweenKeysFlatBeyondThem) {
    // Hand values, with s the fraction of the span and dt the span:
    // h00 = 2s³ − 3s² + 1, h10 = s³ − 2s² + s, h01 = −2s³ + 3s², h11 = s³ − s²;
    // value = h00·v0 + h10·dt·out0 + h01·v1 + h11·dt·in1.
    const CurveCase cases[] = {
        {"linear keys give a line", Curve::linear(0, 0, 2, 4), 0.5f, 1.0f},
        {"linear keys give a line", Curve::linear(0, 0, 2, 4), 1.5f, 3.0f},
        {"linear, falling", Curve::linear(1, 10, 3, 0), 2.5f, 2.5f},
        {"flat tangents ease in and out", Curve{{0, 0, 0, 0}, {1, 1, 0, 0}}, 0.25f, 0.15625f},
        {"flat tangents pass the middle", Curve{{0, 0, 0, 0}, {1, 1, 0, 0}}, 0.5f, 0.5f},
        // h10 = 0.140625 scaled by dt = 2 and out = 1, plus h01 = 0.15625.
        {"out tangent is a slope per second", Curve{{0, 0, 0, 1}, {2, 1, 0, 0}}, 0.5f, 0.4375f},
        // h01 = 0.84375 plus h11 = −0.140625 · dt 1 · in 4, at s = 0.75.
        {"in tangent shapes the arrival", Curve{{0, 0, 0, 0}, {1, 1, 4, 0}}, 0.75f, 0.28125f},
        {"clamped before the first key", Curve::linear(1, 5, 2, 7), -10.0f, 5.0f},
        {"clamped after the last key", Curve::linear(1, 5, 2, 7), 10.0f, 7.0f},
        {"a single key is constant", Curve{{3, 2.5f, 9, 9}}, -1.0f, 2.5f},
        {"a single key is constant", Curve{{3, 2.5f, 9, 9}}, 3.0f, 2.5f},
        {"a single key is constant", Curve{{3, 2.5f, 9, 9}}, 8.0f, 2.5f},
        {"the right span of three", Curve{{0, 0, 0, 0}, {1, 10, 0, 0}, {2, 0, 0, 0}}, 1.5f, 5.0f},
        {"keys given out of order are sorted", Curve{{2, 4, 2, 2}, {0, 0, 2, 2}}, 1.0f, 2.0f},
        {"at a key, its value", Curve{{0, 0, 0, 0}, {1, 10, 3, 3}, {2, 0, 0, 0}}, 1.0f, 10.0f},
        {"an empty curve gives 0", Curve{}, 1.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.curve.evaluate(c.t), c.expected, 1e-5f) << c.label << " at " << c.t;
}

TEST(ResponseCurve, AddedKeysKeepTheOrder) {
    Curve c;
    // The three keys go into an empty list, then to the front, then to the middle.
    c.addKey({2, 20, 0, 0});
    c.addKey({0, 0, 0, 0});
    c.addKey({1, 10, 0, 0});
    ASSERT_EQ(c.keys().size(), 3u);
    EXPECT_EQ(c.keys()[0].time, 0.0f);
    EXPECT_EQ(c.keys()[1].time, 1.0f);
    EXPECT_EQ(c.keys()[2].time, 2.0f);
    EXPECT_EQ(c(1.0f), 10.0f);
    EXPECT_EQ(Curve::constant(3)(0.7f), 3.0f);
}

}  // namespace
