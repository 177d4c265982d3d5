// A wheel's pose is worked out when read; it must be the very pose the
// solver would have worked out at the end of the step.

#include "engine/core/log.h"
#include "engine/physics/physics_backend.h"
#include "engine/physics/physics_world.h"
#include "test_chassis.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

using namespace engine;
using namespace physics_test;

namespace {

struct Pose {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
};

bool sameBits(const Pose& a, const Pose& b) {
    const float fa[7] = {a.position.x, a.position.y, a.position.z, a.rotation.w,
                         a.rotation.x, a.rotation.y, a.rotation.z};
    const float fb[7] = {b.position.x, b.position.y, b.position.z, b.rotation.w,
                         b.rotation.x, b.rotation.y, b.rotation.z};
    return std::memcmp(fa, fb, sizeof fa) == 0;
}

/// The pose as the solver used to work it out after every step, from the
/// body and the wheel as they stand.
Pose poseWorkedOutNow(detail::BodyRecord& b, int wheel) {
    using namespace detail;
    WheelLocal l = b.vehicle.wheels[wheel];  // a copy: the steer cache is the solver's
    const WheelCollider& wc = *l.wheel;
    const btTransform& pose = b.body->getWorldTransform();
    const btVector3 up = pose.getBasis() * l.up;
    const float extension = wc.state().grounded ? wc.suspensionDistance() - wc.state().compression
                                                : wc.suspensionDistance();
    const btVector3 centre = pose * l.mount - up * extension;
    const btQuaternion steer = VehicleSolver::steerRotation(l, up, wc.steerAngle());
    const btQuaternion spin(btVector3(1, 0, 0), wc.state().spinAngle * kDeg2Rad);
    return {toVec(centre), glm::normalize(toQuat(steer * pose.getRotation() * l.rotation * spin))};
}

Pose read(const WheelCollider& wc) {
    Pose p;
    wc.getWorldPose(p.position, p.rotation);
    return p;
}

class WheelPose : public ::testing::Test {
protected:
    void SetUp() override { Log::setStderr(false); }
};

struct PoseCase {
    const char* name;
    float dropHeight;  ///< m above the ground the car starts
    float motor;       ///< N·m on every wheel
};

class WheelPoseCases : public WheelPose, public ::testing::WithParamInterface<PoseCase> {};

}  // namespace

// Steering that changes, wheels that spin and springs that work (or hang in
// the air); after the step the game changes the steer angle and the travel,
// and only then reads: the pose is the step's, to the bit.
TEST_P(WheelPoseCases, ReadPoseIsTheStepsPoseToTheBit) {
    const PoseCase& c = GetParam();
    World w;
    addGround(w);
    TestCar car = addTestCar(w, Vec3(0, c.dropHeight, 0), rot::angleAxis(20.0f, vec::up));
    car.setMotor(c.motor);
    int compared = 0;
    bool sawSpin = false, sawCompression = false, sawHanging = false;
    for (int i = 0; i < 60; ++i) {
        const float steer = 25.0f * std::sin(0.15f * static_cast<float>(i));
        car.wheels[0]->setSteerAngle(steer);
        car.wheels[1]->setSteerAngle(steer);
        step(w, 1);
        // Read every step for a while, then only now and then: a pose left
        // unread for several steps must still be the latest one.
        const bool readNow = i < 20 || i % 7 == 0;
        std::array<Pose, 4> expected;
        for (int k = 0; k < 4; ++k) expected[k] = poseWorkedOutNow(*car.body->record(), k);
        for (WheelCollider* wc : car.wheels) {
            wc->setSteerAngle(wc->steerAngle() + 7.0f);
            wc->setSuspensionDistance(0.3f + 0.01f * static_cast<float>(i % 3));
        }
        if (!readNow) continue;
        for (int k = 0; k < 4; ++k) {
            const WheelCollider& wc = *car.wheels[k];
            sawSpin = sawSpin || wc.state().spinAngle != 0.0f;
            sawCompression = sawCompression || (wc.isGrounded() && wc.compression() > 0.0f);
            sawHanging = sawHanging || !wc.isGrounded();
            EXPECT_TRUE(sameBits(read(wc), expected[k])) << "step " << i << " wheel " << k;
            // A second read in the same frame gives the same.
            EXPECT_TRUE(sameBits(read(wc), expected[k])) << "step " << i << " wheel " << k;
            ++compared;
        }
    }
    EXPECT_GT(compared, 80);
    EXPECT_TRUE(sawSpin);
    if (c.dropHeight > 5.0f)
        EXPECT_TRUE(sawHanging);
    else
        EXPECT_TRUE(sawCompression);
}

INSTANTIATE_TEST_SUITE_P(Wheels, WheelPoseCases,
                         ::testing::Values(PoseCase{"OnTheGround", 0.5f, 300.0f},
                                           PoseCase{"InTheAir", 40.0f, 150.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A body pushed by the game between steps (a reset on the track): the pose
// read before the next step is still the last step's.
TEST_F(WheelPose, TeleportAfterTheStepLeavesThePoseAlone) {
    World w;
    addGround(w);
    TestCar car = addTestCar(w, Vec3(0, 0.5f, 0));
    car.setMotor(200.0f);
    step(w, 30);
    const Pose before = poseWorkedOutNow(*car.body->record(), 2);
    car.root->transform().setPosition(Vec3(50, 3, -20));
    EXPECT_TRUE(sameBits(read(*car.wheels[2]), before));
    step(w, 1);
    const Pose after = read(*car.wheels[2]);
    EXPECT_TRUE(sameBits(after, poseWorkedOutNow(*car.body->record(), 2)));
    EXPECT_NEAR(after.position.x, 50.0f - 0.8f, 0.05f);
}

// Before any step a wheel hangs at full travel below its mount, steered
// about the car's up.
TEST_F(WheelPose, BeforeAnyStepTheWheelHangsAtFullTravel) {
    World w;
    addGround(w);
    const Quat yaw = rot::angleAxis(30.0f, vec::up);
    TestCar car = addTestCar(w, Vec3(2, 1, 3), yaw);
    car.wheels[0]->setSteerAngle(10.0f);
    const Pose p = read(*car.wheels[0]);
    const Vec3 mount = Vec3(2, 1, 3) + yaw * Vec3(-0.8f, 0, 1.35f);
    const Vec3 want = mount - Vec3(0, car.wheels[0]->suspensionDistance(), 0);
    EXPECT_NEAR(p.position.x, want.x, 1e-5f);
    EXPECT_NEAR(p.position.y, want.y, 1e-5f);
    EXPECT_NEAR(p.position.z, want.z, 1e-5f);
    const Quat steered = rot::angleAxis(40.0f, vec::up);
    EXPECT_NEAR(std::abs(glm::dot(p.rotation, steered)), 1.0f, 1e-5f);
}
