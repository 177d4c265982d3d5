// Route progress of PositioningAIControl: the nearest start, the strides,
// the end of an open route, and the set-up with its fallbacks and messages.

#include "ai_rig.h"

#include "engine/core/log.h"
#include "kit/ai/positioning_ai_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace aitest {
namespace {

using Torvek::AIPath;
using Torvek::PositioningAIControl;
using Torvek::GameBalance::BaseAIConfigAsset;

// Opens the driver's inherited tuning and speed limit to the tests. It adds getters and overrides
// nothing, so it drives just as PositioningAIControl does.
class PositioningProbe : public PositioningAIControl {
public:
    const Torvek::BaseAIConfig& Tuning() const { return baseAiConfig_; }
    float Limit() const { return speedLimit_; }
};

struct StartCase {
    const char* what;
    bool looped;
    Vec3 at;
    float expected;  ///< m along the route
};

class NearestStart : public ::testing::TestWithParam<StartCase> {};

// Set-up measures the car's place against samples 0.5 m apart along the route and keeps the
// nearest, so each expected distance is a multiple of 0.5. A car at 20.3 m is 0.3 from the sample
// at 20 and 0.2 from the one at 20.5, and so starts at 20.5.
TEST_P(NearestStart, SampledEveryHalfMetreEarlierSampleWinsTies) {
    const StartCase& c = GetParam();
    AIRig rig;
    auto* config = rig.makeAsset<BaseAIConfigAsset>();
    AIPath* route = rig.addRoute(c.looped ? lapMarks() : straightMarks(100), c.looped, config);
    // The expected distances only make sense on routes of these lengths, so a change to the marks
    // fails here first.
    ASSERT_FLOAT_EQ(route->Length(), c.looped ? 240.0f : 100.0f);
    CarStub* car = rig.addCar(c.at);
    auto* ai = rig.addDriver<PositioningAIControl>(*car, nullptr);
    // The set-up alone: a physics step would go on to move the progress
    // point up to the car.
    ai->onFirstFrame();
    EXPECT_FLOAT_EQ(ai->ProgressDistance(), c.expected);
    // Straight after set-up the start and the progress are the same distance; only later steps
    // move them apart.
    EXPECT_FLOAT_EQ(ai->StartDistance(), c.expected);
    const Vec3 expected = route->GetRoutePoint(c.expected).Position;
    // Compared exactly: the progress point has to be the route's own point for that distance, not
    // the car's position, which may lie beside the line.
    EXPECT_EQ(ai->ProgressPoint().Position, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NearestStart,
    ::testing::Values(StartCase{"at_20_m", true, {0, 0, 20}, 20},
                      StartCase{"beside_the_line_at_20_m", true, {1.5f, 0.4f, 20}, 20},
                      // 20.25 is as near to the 20 m sample as to 20.5 m.
                      StartCase{"tie_goes_to_the_earlier_sample", true, {0, 0, 20.25f}, 20},
                      StartCase{"just_past_the_middle", true, {0, 0, 20.3f}, 20.5f},
                      StartCase{"on_the_far_side", true, {-20, 0, 50}, 170},
                      // The closing sample at 240 is the start again: 0 keeps it.
                      StartCase{"at_the_start", true, {0, 0, 0}, 0},
                      StartCase{"open_past_the_end", false, {0, 0, 105}, 100},
                      StartCase{"open_before_the_start", false, {0, 0, -5}, 0}),
    [](const auto& info) { return std::string(info.param.what); });

// One move of the car and the progress expected from it. The speed is only set on the stub, while
// the car itself is moved by hand, so stride length and distance to catch up vary independently.
struct StrideCase {
    const char* what;
    float speed;     ///< m/s
    float movedTo;   ///< z the car is moved to after starting at 20 m
    float expected;  ///< ProgressDistance after one step
};

class ProgressStrides : public ::testing::TestWithParam<StrideCase> {};

TEST_P(ProgressStrides, AdvanceUntilLevelWithOrAheadOfTheCar) {
    const StrideCase& c = GetParam();
    AIRig rig;
    rig.addRoute(lapMarks(), true, rig.makeAsset<BaseAIConfigAsset>());
    CarStub* car = rig.addCar({0, 0, 20});
    auto* ai = rig.addDriver<PositioningProbe>(*car, nullptr);
    car->SetSpeed(c.speed);
    rig.step();
    // The first step includes the set-up and leaves the point level with the car, so the second
    // step's strides are counted from exactly 20 m.
    ASSERT_FLOAT_EQ(ai->ProgressDistance(), 20);
    car->transform().setPosition({0, 0, c.movedTo});
    rig.step();
    // Strides of 0.6 add up with rounding, hence the tolerance.
    EXPECT_NEAR(ai->ProgressDistance(), c.expected, 1e-4f);
    EXPECT_FLOAT_EQ(ai->Limit(), 40);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressStrides,
                         ::testing::Values(StrideCase{"standing_still_half_metre", 0, 23.2f, 23.5f},
                                           StrideCase{"slow_car_still_half_metre", 10, 23.2f,
                                                      23.5f},
                                           StrideCase{"level_with_the_car_stops", 0, 25, 25},
                                           StrideCase{"at_30_m_s_strides_of_0_6", 30, 23.2f, 23.6f},
                                           StrideCase{"at_50_m_s_strides_of_1", 50, 23.2f, 24},
                                           StrideCase{"car_behind_the_point_stays", 0, 18, 20}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(PositioningAIControl, OpenRouteFinishesAtItsLength) {
    AIRig rig;
    rig.addRoute(straightMarks(100), false, rig.makeAsset<BaseAIConfigAsset>());
    CarStub* car = rig.addCar({0, 0, 50});
    auto* ai = rig.addDriver<PositioningAIControl>(*car, nullptr);
    rig.step();
    // One step for each metre keeps the progress following closely, so a finish reported too early
    // is caught at the metre where it happens.
    for (float z = 51; z < 100; z += 1) {
        car->transform().setPosition({0, 0, z});
        rig.step();
        ASSERT_FALSE(ai->Finished()) << z;
    }
    EXPECT_LT(ai->ProgressDistance(), 100);
    car->transform().setPosition({0, 0, 100.2f});
    rig.step();
    EXPECT_GE(ai->ProgressDistance(), 100);
    // With strides of 0.5 m from 99 m the point lands on 99.5, 100 and at most 100.5, so the bound
    // allows one stride past the end but not a second.
    EXPECT_LT(ai->ProgressDistance(), 100.6f);  // stops just past the end
    EXPECT_TRUE(ai->Finished());
}

TEST(PositioningAIControl, LoopIsNeverFinished) {
    AIRig rig;
    AIPath* loop = rig.addRoute(lapMarks(), true, rig.makeAsset<BaseAIConfigAsset>());
    CarStub* car = rig.addCar({0, 0, 20});
    auto* ai = rig.addDriver<PositioningAIControl>(*car, nullptr);
    rig.step();
    // Three laps in 1 m hops: the progress grows without bound, never finished.
    for (int i = 0; i < 3 * 240; ++i) {
        // The distances asked for run up to 740 m, so this also needs GetRoutePoint to go round
        // again past the 240 m length.
        car->transform().setPosition(loop->GetRoutePoint(21.0f + static_cast<float>(i)).Position);
        rig.step();
        ASSERT_FALSE(ai->Finished()) << i;
    }
    EXPECT_GT(ai->ProgressDistance(), 3 * 240.0f);
}

TEST(PositioningAIControl, UsesTheRoutesConfigWhenTheCarHasNone) {
    AIRig rig;
    auto* routeConfig = rig.makeAsset<BaseAIConfigAsset>();
    routeConfig->AIConfig.MaxSpeed = 33;
    rig.addRoute(lapMarks(), true, routeConfig);
    CarStub* car = rig.addCar({0, 0, 20});
    auto* ai = rig.addDriver<PositioningProbe>(*car, nullptr);
    // The capture has to be in place before the first step, because the set-up and its messages
    // happen in there.
    engine::LogCapture log;
    rig.step();
    EXPECT_TRUE(log.errors().empty());
    EXPECT_TRUE(ai->enabled());
    // The fallback is written back into the driver's own field, so afterwards it looks as if the
    // car had been given the route's asset.
    EXPECT_EQ(ai->AIConfigAsset.get(), routeConfig);
    EXPECT_FLOAT_EQ(ai->Tuning().MaxSpeed, 33);
    EXPECT_EQ(car->CarControl(), ai);
}

TEST(PositioningAIControl, OwnConfigWinsOverTheRoutes) {
    AIRig rig;
    auto* routeConfig = rig.makeAsset<BaseAIConfigAsset>();
    routeConfig->AIConfig.MaxSpeed = 33;
    auto* own = rig.makeAsset<BaseAIConfigAsset>();
    // Two different speeds, so the tuning read below tells which asset it came from.
    own->AIConfig.MaxSpeed = 44;
    rig.addRoute(lapMarks(), true, routeConfig);
    CarStub* car = rig.addCar({0, 0, 20});
    auto* ai = rig.addDriver<PositioningProbe>(*car, own);
    rig.step();
    EXPECT_EQ(ai->AIConfigAsset.get(), own);
    EXPECT_FLOAT_EQ(ai->Tuning().MaxSpeed, 44);
}

// What the scene provides and the one message expected. The routeConfig flag is read only when
// there is a route to carry it.
struct FailureCase {
    const char* what;
    bool route;        ///< a route in the scene
    bool routeConfig;  ///< the route carries a config
    const char* message;
};

class PositioningSetUpFails : public ::testing::TestWithParam<FailureCase> {};

// A failed set-up must leave no half-made link: neither the car nor the driver points at the
// other. In the row without a route the config is missing too, yet only the route is reported, so
// the set-up gives up at the first thing it lacks.
TEST_P(PositioningSetUpFails, LogsAndStaysDisabledWithoutBindingTheCar) {
    const FailureCase& c = GetParam();
    AIRig rig;
    if (c.route)
        rig.addRoute(lapMarks(), true,
                     c.routeConfig ? rig.makeAsset<BaseAIConfigAsset>() : nullptr);
    CarStub* car = rig.addCar({0, 0, 20});
    auto* ai = rig.addDriver<PositioningAIControl>(*car, nullptr);
    engine::LogCapture log;
    rig.step(3);
    // Comparing the whole list over three steps also shows that the message comes once and the
    // set-up isn't tried again each step.
    EXPECT_EQ(log.errors(), std::vector<std::string>{c.message});
    EXPECT_FALSE(ai->enabled());
    EXPECT_EQ(car->CarControl(), nullptr);
    EXPECT_EQ(ai->Car(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PositioningSetUpFails,
    ::testing::Values(FailureCase{"no_route_in_the_scene", false, false, "AIPath not found"},
                      FailureCase{"no_config_anywhere", true, false, "AIConfig not found"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(PositioningAIControl, TakesTheScenesFirstRouteWhenNoneIsSet) {
    AIRig rig;
    auto* config = rig.makeAsset<BaseAIConfigAsset>();
    AIPath* first = rig.addRoute(lapMarks(), true, config, "First");
    // A second route whose start lies where the car stands: the car must
    // still take the first one.
    std::vector<Mark> marks = straightMarks(100);
    for (Mark& m : marks) m.position.x = 50;
    rig.addRoute(marks, false, config, "Second");
    // Settles which route counts as first before the driver looks, so a failure at the end can
    // only come from the driver's choice.
    ASSERT_EQ(AIPath::FirstPath(), first);
    CarStub* car = rig.addCar({50, 0, 0});
    auto* ai = rig.addDriver<PositioningAIControl>(*car, nullptr);
    rig.step();
    EXPECT_EQ(ai->AIPath.get(), first);
}

}  // namespace
}  // namespace aitest
