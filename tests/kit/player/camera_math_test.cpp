/*
 * Checks the camera's arithmetic on its own, then the poses a CameraPreset gives for vehicles of
 * different size. The CameraMath tests pass plain numbers and need no world. The preset tests
 * place two marker objects in a world, let Init capture their local poses and then ask for a pose
 * by size, so Init has to run before the first query.
 */
#include "kit/player/camera_math.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "kit/player/camera_preset.h"

#include <gtest/gtest.h>

namespace {

using engine::Quat;
using engine::Vec3;
using Torvek::CameraMath;
using Torvek::CameraPreset;

TEST(CameraMath, WindFollowsSpeedWithTheDefaults) {
    struct Case {
        float speed, volume, pitch;
    };
    for (Case c : {Case{0, 0, 0.6f}, Case{19, 0, 0.6f}, Case{60, 0.5f, 1.05f}, Case{100, 1, 1.5f},
                   Case{140, 1, 1.5f}}) {
        const float t = CameraMath::WindFactor(c.speed, 20, 100);
        EXPECT_NEAR(t, c.volume, 1e-6f) << c.speed;
        EXPECT_NEAR(CameraMath::WindPitch(t, 0.6f, 1.5f), c.pitch, 1e-6f) << c.speed;
    }
    // Equal bounds leave no range to divide by; the wind factor is then 0.
    EXPECT_EQ(CameraMath::WindFactor(50, 30, 30), 0.0f);
}

TEST(CameraMath, ShakeFactorWithTheDefaults) {
    EXPECT_EQ(CameraMath::ShakeFactor(10, 15, 60), 0.0f);
    EXPECT_NEAR(CameraMath::ShakeFactor(37.5f, 15, 60), 0.5f, 1e-6f);
    EXPECT_EQ(CameraMath::ShakeFactor(80, 15, 60), 1.0f);
    // With equal bounds the shake factor is 1 at the bound itself, unlike the wind factor, which
    // is 0 for an empty range.
    EXPECT_EQ(CameraMath::ShakeFactor(20, 20, 20), 1.0f);
}

TEST(CameraMath, SlideLookInOnlyOnTheGroundBetweenOneAndOneTwentyDegrees) {
    // The look-in is the slide angle times the strength with its sign turned: 30 * 0.5 becomes
    // -15. Angles of 0.5 and 130 lie outside the accepted range and give 0.
    EXPECT_NEAR(CameraMath::SlideLookIn(30, true, 0.5f), -15.0f, 1e-6f);
    EXPECT_NEAR(CameraMath::SlideLookIn(-40, true, 0.5f), 20.0f, 1e-6f);
    EXPECT_EQ(CameraMath::SlideLookIn(0.5f, true, 0.5f), 0.0f);
    EXPECT_EQ(CameraMath::SlideLookIn(130, true, 0.5f), 0.0f);
    EXPECT_EQ(CameraMath::SlideLookIn(30, false, 0.5f), 0.0f);
}

TEST(CameraMath, DownwardTiltIsPositiveBelow) {
    EXPECT_NEAR(CameraMath::DownwardTilt({0, -1, 1}), 45.0f, 1e-4f);
    EXPECT_NEAR(CameraMath::DownwardTilt({0, 1, 0}), -90.0f, 1e-4f);
    // A zero vector has no direction, and the result is 0 rather than NaN.
    EXPECT_EQ(CameraMath::DownwardTilt({0, 0, 0}), 0.0f);
}

TEST(CameraMath, FieldOfViewClosesFiveTimesDtOfTheGap) {
    const float dt = 1.0f / 60.0f;
    // 15 * 5 / 60 is 1.25, so the result is 61.25. With dt = 1 the share would be five times the
    // gap and reach 135; it is held at the whole gap, which gives 75.
    EXPECT_NEAR(CameraMath::FovStep(60, 75, 5, dt), 60 + 15 * 5 * dt, 1e-5f);
    EXPECT_EQ(CameraMath::FovStep(60, 75, 5, 0), 60.0f);
    EXPECT_EQ(CameraMath::FovStep(60, 75, 5, 1), 75.0f);
}

class CameraPresetPose : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setStderr(false);
        parent = w.createObject("View parent");
        min = w.createObject("Min", &parent->transform());
        max = w.createObject("Max", &parent->transform());
        min->transform().setLocalPosition({0, 2, -6});
        max->transform().setLocalPosition({0, 6, -20});
        max->transform().setLocalRotation(engine::rot::euler(20, 0, 0));
        preset.MinCameraLocalPosition = &min->transform();
        preset.MaxCameraLocalPosition = &max->transform();
    }
    engine::World w;
    engine::GameObject *parent = nullptr, *min = nullptr, *max = nullptr;
    CameraPreset preset;
};

TEST_F(CameraPresetPose, SizeTwentyTwoAndAHalfIsHalfway) {
    preset.Init();
    // The markers are gone after this frame, so the poses read below must come from the values
    // that Init stored.
    w.frame(1.0f / 60);
    EXPECT_FALSE(preset.MinCameraLocalPosition) << "markers are removed once captured";
    EXPECT_FALSE(preset.MaxCameraLocalPosition);
    const Vec3 p = preset.GetLocalPosition(22.5f);
    EXPECT_NEAR(p.y, 4.0f, 1e-5f);
    EXPECT_NEAR(p.z, -13.0f, 1e-5f);
    const Quat half = engine::rot::lerp(engine::rot::identity, engine::rot::euler(20, 0, 0), 0.5f);
    EXPECT_TRUE(engine::rot::approxEqual(preset.GetLocalRotation(22.5f), half));
    // Sizes outside the preset's range get the pose of the nearer end and are not extrapolated.
    EXPECT_EQ(preset.GetLocalPosition(1), Vec3(0, 2, -6));
    EXPECT_EQ(preset.GetLocalPosition(100), Vec3(0, 6, -20));
}

TEST_F(CameraPresetPose, WithoutMaxMarkerEverySizeGetsTheMinimumPose) {
    preset.MaxCameraLocalPosition = nullptr;
    preset.Init();
    EXPECT_EQ(preset.GetLocalPosition(40), Vec3(0, 2, -6));
    EXPECT_TRUE(engine::rot::approxEqual(preset.GetLocalRotation(40), engine::rot::identity));
}

TEST_F(CameraPresetPose, EqualSizesGiveTheMinimumPoseNotNaN) {
    // With no range between the sizes, the share of the way would be 0 / 0 at size 10. The minimum
    // pose is used at that size and also above it.
    preset.MinTargetVehicleSize = 10;
    preset.MaxTargetVehicleSize = 10;
    preset.Init();
    EXPECT_EQ(preset.GetLocalPosition(10), Vec3(0, 2, -6));
    EXPECT_EQ(preset.GetLocalPosition(30), Vec3(0, 2, -6));
}

}  // namespace
