/*
 * Builds one scene of a car and six crates twice, gives both the same thousand inputs and compares
 * the final state of their bodies bit for bit. The two worlds advance in turn within one process,
 * so state shared between them could also show up as a difference.
 */
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "test_chassis.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace engine;
using namespace physics_test;

namespace {

struct Scene {
    World world;
    TestCar car;
    std::vector<RigidBody*> bodies;

    Scene() {
        addGround(world);
        car = addTestCar(world, Vec3(0, 0.5f, 0));
        bodies.push_back(car.body);
        for (int i = 0; i < 6; ++i) {
            GameObject* o = world.createObject("Crate");
            o->transform().setPosition(Vec3(-1.0f + 0.4f * i, 0.6f + 1.1f * i, 25.0f + 0.3f * i));
            auto* rb = o->addComponent<RigidBody>();
            rb->setMass(30.0f);
            o->addComponent<BoxCollider>();
            bodies.push_back(rb);
        }
    }
    // The inputs depend on the step index alone, so both scenes get the same ones: motor up to
    // step 399, coasting through step 700, then brakes, with the steering swinging between -12 and
    // 12 throughout.
    void drive(int stepIndex) {
        car.setMotor(stepIndex < 400 ? 300.0f : 0.0f);
        car.setBrake(stepIndex > 700 ? 800.0f : 0.0f);
        const float steer = 12.0f * std::sin(stepIndex * 0.01f);
        car.wheels[0]->setSteerAngle(steer);
        car.wheels[1]->setSteerAngle(steer);
    }
};

void snapshot(const Scene& s, std::vector<float>& out) {
    out.clear();
    for (RigidBody* b : s.bodies) {
        Vec3 p = b->transform().position();
        Quat q = b->transform().rotation();
        Vec3 v = b->velocity(), w = b->angularVelocity();
        out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z, v.x, v.y, v.z, w.x, w.y, w.z});
    }
    for (auto* w : s.car.wheels) out.push_back(w->angularVelocity());
}

}  // namespace

TEST(PhysicsDeterminism, SameSceneAndInputsGiveBitIdenticalBodies) {
    Log::setStderr(false);
    Scene a, b;
    for (int i = 0; i < 1000; ++i) {
        a.drive(i);
        b.drive(i);
        a.world.frame(0.02f);
        b.world.frame(0.02f);
    }
    std::vector<float> sa, sb;
    snapshot(a, sa);
    snapshot(b, sb);
    ASSERT_EQ(sa.size(), sb.size());
    // Comparing bytes is stricter than comparing floats, since it tells -0 from 0.
    EXPECT_EQ(std::memcmp(sa.data(), sb.data(), sa.size() * sizeof(float)), 0);
    // The run did something: the car drove off and hit the crates' area.
    EXPECT_GT(vec::magnitude(a.car.root->transform().position()), 20.0f);
}
