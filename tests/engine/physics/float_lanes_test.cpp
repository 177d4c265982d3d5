// The lane forms the wheel model's sub-steps use, against the scalar forms
// they stand in for: the same bits where the scalar form is plain float
// arithmetic, within a few float roundings for atan.

#include "engine/physics/float_lanes.h"
#include "engine/physics/anti_lock.h"
#include "engine/physics/friction_curve_lanes.h"
#include "engine/physics/traction_control.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

using namespace engine;
using lanes::F4;
using lanes::M4;

namespace {

/// Distance in representable floats between two finite floats of one sign.
int ulps(float a, float b) {
    return std::abs(std::bit_cast<int32_t>(a) - std::bit_cast<int32_t>(b));
}

}  // namespace

TEST(FloatLanes, AtanIsWithinTwoFloatsOfTheExactValue) {
    // Fine steps through every range the folding uses, and its edges.
    std::vector<float> xs = {0.41421354f, 0.41421357f, 0.4142136f, 2.4142134f, 2.4142137f,
                             1.0f,        1e-30f,      1e-6f,      1e6f,       1e30f};
    for (float x = 1e-4f; x < 1e4f; x *= 1.0007f) xs.push_back(x);
    for (float x : xs)
        for (float sx : {x, -x}) {
            const float got = lanes::atan(lanes::splat(sx))[2];
            const float want = static_cast<float>(std::atan(static_cast<double>(sx)));
            ASSERT_LE(ulps(got, want), 2) << "atan(" << sx << ") = " << got << ", not " << want;
        }
    const F4 edges = lanes::atan(F4{0.0f, -0.0f, std::numeric_limits<float>::infinity(),
                                    std::numeric_limits<float>::quiet_NaN()});
    EXPECT_EQ(std::bit_cast<uint32_t>(edges[0]), 0u);
    EXPECT_EQ(std::bit_cast<uint32_t>(edges[1]), 0x80000000u);  // −0 keeps its sign
    EXPECT_FLOAT_EQ(edges[2], 1.5707963267948966f);
    EXPECT_TRUE(std::isnan(edges[3]));
}

TEST(FloatLanes, LaneSumsAddInLaneOrder) {
    // Only ((l0 + l1) + l2) + l3 gives these: the sub-steps rely on it to add
    // wheels' forces in the order the one-wheel-at-a-time model did.
    const F4 a{1e8f, 1.0f, -1e8f, 1.0f};  // 1 in order, 0 in pairs
    const F4 b{1.0f, 1e8f, -1e8f, 1.0f};  // 1 in order
    const F4 c{-1e8f, 1e8f, 1.0f, 1.0f};  // 2
    const F4 d{0.5f, 0.25f, 0.125f, -2.0f};
    const F4 s = lanes::laneSums(a, b, c, d);
    EXPECT_EQ(s[0], 1.0f);
    EXPECT_EQ(s[1], 1.0f);
    EXPECT_EQ(s[2], 2.0f);
    EXPECT_EQ(s[3], -1.125f);
}

TEST(FloatLanes, FourCurvesSideBySideGiveEachCurvesOwnBits) {
    const WheelFrictionCurve curves[4] = {
        {0.4f, 1.0f, 0.8f, 0.5f, 1.0f},    // forward default
        {0.2f, 1.0f, 0.5f, 0.75f, 1.0f},   // sideways default
        {0.5f, 1.1f, 0.3f, 0.7f, 1.2f},    // asymptote before the extremum: flat from it
        {0.15f, 0.8f, 0.4f, 0.9f, 0.9f}};  // grip rises again past the knee
    FrictionCurveLanes fl{};
    for (int l = 0; l < 4; ++l) fl.set(l, curves[l]);
    for (float s = -2.0f; s <= 2.0f; s += 0.00390625f) {
        // Each lane a different slip, so a lane reading its neighbour's shows.
        const F4 slip{s, s * 0.5f + 0.1f, -s, s * 0.25f};
        const F4 got = fl.evaluate(slip);
        for (int l = 0; l < 4; ++l)
            ASSERT_EQ(got[l], curves[l].evaluate(slip[l])) << "lane " << l << ", slip " << slip[l];
    }
    // The knots themselves.
    for (int l = 0; l < 4; ++l)
        for (float s : {curves[l].extremumSlip, curves[l].asymptoteSlip, 0.0f}) {
            F4 slip = lanes::splat(0.3f);
            slip[l] = s;
            EXPECT_EQ(fl.evaluate(slip)[l], curves[l].evaluate(s))
                << "lane " << l << ", knot " << s;
        }
}

TEST(FloatLanes, AssistsInLanesGiveWhatTheScalarAssistsGive) {
    struct Case {
        float requested, peakForce, radius, groundSpeed, slip, extremumSlip, slidingShare;
    };
    const Case cases[] = {
        {1500, 4000, 0.33f, 20, 0.05f, 0.4f, 0.5f},    // rolling: held below the peak
        {1500, 4000, 0.33f, 20, 0.6f, 0.4f, 0.5f},     // past the peak: released
        {1500, 4000, 0.33f, 1.0f, 0.6f, 0.4f, 0.5f},   // at a crawl: left alone
        {1500, 4000, 0.33f, -1.5f, 0.6f, 0.4f, 0.5f},  // just at walking pace: still on
        {200, 4000, 0.33f, 20, 0.05f, 0.4f, 0.5f},     // below the limit
        {0, 4000, 0.33f, 20, 0.05f, 0.4f, 0.5f},       // nothing asked
        {2500, 3000, 0.33f, 5, -0.7f, 0.4f, 0.5f},     // wheelspin forward
        {-2500, 3000, 0.33f, -5, 0.7f, 0.4f, 0.5f},    // wheelspin in reverse
        {2500, 3000, 0.33f, 5, 0.7f, 0.4f, 1.4f},      // held back, share above 1
        {2500, 0, 0.33f, 5, -0.7f, 0.4f, 0.5f},        // no load
        {-800, 3000, 0.3f, -12, -0.1f, 0.1f, 0.6f},    // engine braking in reverse
    };
    for (size_t first = 0; first < std::size(cases); first += 2) {
        F4 req, peak, radius, speed, slip, ext, share;
        for (int l = 0; l < 4; ++l) {
            const Case& c = cases[(first + l) % std::size(cases)];
            req[l] = c.requested, peak[l] = c.peakForce, radius[l] = c.radius;
            speed[l] = c.groundSpeed, slip[l] = c.slip, ext[l] = c.extremumSlip;
            share[l] = c.slidingShare;
        }
        const M4 on{-1, 0, -1, -1};
        const F4 brake = antiLockBrakeTorque(on, req, peak, radius, speed, slip, ext);
        const F4 motor = tractionControlMotorTorque(on, req, peak, radius, slip, ext, share);
        for (int l = 0; l < 4; ++l) {
            const Case& c = cases[(first + l) % std::size(cases)];
            const bool assisted = on[l] != 0;
            const float wantBrake = assisted
                                        ? antiLockBrakeTorque(c.requested, c.peakForce, c.radius,
                                                              c.groundSpeed, c.slip, c.extremumSlip)
                                        : c.requested;
            const float wantMotor =
                assisted ? tractionControlMotorTorque(c.requested, c.peakForce, c.radius, c.slip,
                                                      c.extremumSlip, c.slidingShare)
                         : c.requested;
            EXPECT_EQ(brake[l], wantBrake) << "case " << (first + l) % std::size(cases);
            EXPECT_EQ(motor[l], wantMotor) << "case " << (first + l) % std::size(cases);
        }
    }
}
