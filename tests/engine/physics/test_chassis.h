#pragma once
// Small worlds for physics tests: flat or tilted triangle-mesh ground and a
// 1200 kg four-wheeled test chassis. The vehicle tests reuse it.

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"

#include <array>

namespace physics_test {

using namespace engine;

/// A square of two triangles, `halfSize` m from the centre to each edge.
inline GameObject* addGround(World& w, float halfSize = 500.0f,
                             const Quat& rotation = rot::identity,
                             const Vec3& position = Vec3(0, 0, 0)) {
    GameObject* g = w.createObject("Ground");
    g->transform().setPositionAndRotation(position, rotation);
    auto* mesh = g->addComponent<MeshCollider>();
    const float s = halfSize;
    mesh->setMesh({{-s, 0, -s}, {s, 0, -s}, {s, 0, s}, {-s, 0, s}}, {0, 2, 1, 0, 3, 2});
    return g;
}

struct TestCar {
    GameObject* root = nullptr;
    RigidBody* body = nullptr;
    std::array<WheelCollider*, 4> wheels{};  ///< front left, front right, rear left, rear right

    void setMotor(float nm) {
        for (auto* w : wheels) w->setMotorTorque(nm);
    }
    void setBrake(float nm) {
        for (auto* w : wheels) w->setBrakeTorque(nm);
    }
};

struct TestCarShape {
    float mass = 1200.0f;         ///< kg
    float wheelRadius = 0.33f;    ///< m
    float halfTrack = 0.8f;       ///< m, centre to wheel sideways
    float halfWheelbase = 1.35f;  ///< m, centre to axle
    float forceAppPointDistance = 0.3f;
};

/// The chassis origin sits at the wheel mounts (wheel centres at full
/// compression); at rest it rides 0.48 m above the ground.
inline TestCar addTestCar(World& w, const Vec3& position, const Quat& rotation = rot::identity,
                          const TestCarShape& shape = {}) {
    TestCar car;
    w.beginBatch();
    car.root = w.createObject("TestCar");
    car.root->transform().setPositionAndRotation(position, rotation);
    car.body = car.root->addComponent<RigidBody>();
    car.body->setMass(shape.mass);
    car.body->setAngularDrag(0.0f);
    auto* box = car.root->addComponent<BoxCollider>();
    box->setSize(Vec3(1.8f, 0.6f, 4.2f));
    box->setCenter(Vec3(0, 0.5f, 0));
    const Vec3 at[4] = {{-shape.halfTrack, 0, shape.halfWheelbase},
                        {shape.halfTrack, 0, shape.halfWheelbase},
                        {-shape.halfTrack, 0, -shape.halfWheelbase},
                        {shape.halfTrack, 0, -shape.halfWheelbase}};
    const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (int i = 0; i < 4; ++i) {
        GameObject* o = w.createObject(names[i], &car.root->transform());
        o->transform().setLocalPosition(at[i]);
        WheelCollider* wc = o->addComponent<WheelCollider>();
        wc->setRadius(shape.wheelRadius);
        wc->setForceAppPointDistance(shape.forceAppPointDistance);
        wc->configureVehicleSubsteps(40.0f, 13, 8);
        car.wheels[i] = wc;
    }
    w.endBatch();
    return car;
}

/// Physics steps of 0.02 s each (one per frame).
inline void step(World& w, int steps) {
    for (int i = 0; i < steps; ++i) w.frame(0.02f);
}

}  // namespace physics_test
