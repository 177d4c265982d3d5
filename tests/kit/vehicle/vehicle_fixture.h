/*
 * Builds a self-contained physics world for each test and puts a fully configured car in it. A
 * Rig's constructor prepares the world, the ground and the default surface; addCar then assembles
 * the car inside one batch and leaves pointers to it and its wheels in the Rig, and step advances
 * the simulation. The pointers are null until addCar has run, and a second call overwrites them.
 * The probe classes let a test write internal state and run a single stage of the car or wheel
 * without simulating the rest.
 */
#pragma once
// Small worlds for the vehicle tests: a flat floor, a ground detection with
// an asphalt default, and a four-wheeled car built in code (so the table
// tests do not move when the content templates are retuned). A probe class
// opens the car's steps to the tests.

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/test_chassis.h"
#include "engine/physics/wheel_collider.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/ground_detection.h"
#include "kit/vehicle/scripted_car_control.h"
#include "kit/vehicle/wheel.h"

#include <array>

namespace vehicle_test {

using namespace engine;
using namespace Torvek;

class CarProbe : public CarController {
public:
    using CarController::blockControl_;
    using CarController::BrakeStep;
    using CarController::EngineStep;
    using CarController::SteeringStep;
    using CarController::TransmissionStep;
    // Writes only the controller's stored values; the rigid body keeps its real velocity.
    void SetState(float speed, float velocityAngle) {
        currentSpeed_ = speed;
        velocityAngle_ = velocityAngle;
    }
    void SetEngineRPM(float rpm) { drive_.engineRpm = rpm; }
    void SetShiftTimer(float t) { drive_.changeGearTimer = t; }
    void SetCurrentGearDirect(int gear) { drive_.currentGear = gear; }
    // Hooks run by the test only.
    void onPhysicsStep() override {
        // With runSteps off, a physics step leaves the values set above alone, so a test can call
        // the stages by hand in its own order.
        if (runSteps) CarController::onPhysicsStep();
    }
    bool runSteps = true;
};

class WheelProbe : public Wheel {
public:
    using Wheel::UpdateSlip;
    // Sets the smoothed value itself, bypassing UpdateSlip, which from zero would reach only half
    // of its input in one call.
    void SetForwardSlip(float s) { currentForwardSlip_ = s; }
};

struct Rig {
    World world;
    CarProbe* car = nullptr;
    std::array<WheelProbe*, 4> wheels{};  ///< FL, FR, RL, RR
    ScriptedCarControl control;

    Rig() {
        // A static setting that outlives the Rig; nothing here turns it back on.
        engine::Log::setStderr(false);
        PhysicsWorld::of(world);
        physics_test::addGround(world);
        auto* gd = world.createObject("GroundDetection")->addComponent<GroundDetection>();
        gd->DefaultGroundConfig.Caption = "Asphalt";
        gd->DefaultGroundConfig.WheelStiffness = 1;
    }

    /// A 1200 kg rear-drive car; `configure` edits its settings before creation.
    template <class F>
    CarProbe* addCar(const Vec3& at, F&& configure, const Quat& rotation = rot::identity) {
        // Creation is held back until endBatch, so the components start with the settings made
        // below and by configure.
        world.beginBatch();
        GameObject* root = world.createObject("Car");
        root->transform().setPositionAndRotation(at, rotation);
        auto* body = root->addComponent<RigidBody>();
        body->setMass(1200);
        auto* box = root->addComponent<BoxCollider>();
        box->setSize(Vec3(1.8f, 0.6f, 4.2f));
        box->setCenter(Vec3(0, 0.5f, 0));
        GameObject* com = world.createObject("COM", &root->transform());
        com->transform().setLocalPosition(Vec3(0, 0.2f, 0));
        car = root->addComponent<CarProbe>();
        car->COM.reset(&com->transform());
        car->Engine.MaxMotorTorque = 300;
        car->Engine.MotorTorqueFromRpmCurve = Curve::linear(0.7f, 0.7f, 7.0f, 1.0f);
        car->Gearbox.GearsRatio = {3.5f, 2.1f, 1.4f, 1.0f, 0.8f};
        car->Gearbox.MainRatio = 4;
        car->Gearbox.ReversGearRatio = 3.2f;
        car->Steer.SteerLimitCurve = Curve::linear(0, 1, 30, 0.4f);
        car->Steer.SteerChangeSpeedToVelocity = Curve::constant(200);
        car->Steer.SteerChangeSpeedFromVelocity = Curve::constant(100);
        car->Steer.HandBrakeAngularHelpCurve = Curve::linear(-3, 0, 3, 1.2f);
        car->Steer.AngularHelperCurve = Curve::constant(0);
        car->Steer.PositiveChangeIntensity = Curve::constant(1);
        car->Steer.OppositeChangeIntensity = Curve::constant(1);
        // Same order as the wheels array: front pair first, so i < 2 means front in the loop
        // below.
        const Vec3 pos[4] = {
            {-0.8f, 0, 1.35f}, {0.8f, 0, 1.35f}, {-0.8f, 0, -1.35f}, {0.8f, 0, -1.35f}};
        const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
        for (int i = 0; i < 4; ++i) {
            GameObject* o = world.createObject(names[i], &root->transform());
            o->transform().setLocalPosition(pos[i]);
            auto* wc = o->addComponent<WheelCollider>();
            wc->setRadius(0.33f);
            wc->setForceAppPointDistance(0.3f);
            GameObject* view = world.createObject("View", &o->transform());
            auto* w = o->addComponent<WheelProbe>();
            w->WheelView.reset(&view->transform());
            // The front wheels only steer; the rear ones take both the drive and the hand brake.
            w->SteerPercent = i < 2 ? 1.0f : 0.0f;
            w->DriveWheel = i >= 2;
            w->HandBrakeWheel = i >= 2;
            // Brake commands are fractions of this: 0.5 gives a torque of 750.
            w->MaxBrakeTorque = 1500;
            wheels[i] = w;
            car->Wheels.emplace_back(w);
        }
        // Runs once car and wheels are filled, so the callback may reach them through the Rig and
        // still add children before creation.
        configure(*car);
        // Set after configure, so the Rig's own control replaces one chosen there.
        car->SetCarControl(&control);
        world.endBatch();
        return car;
    }
    // The wheel centres start at y 0.6; with a radius of 0.33 their lowest points are at 0.27, so
    // tests needing contact step first.
    CarProbe* addCar(const Vec3& at = Vec3(0, 0.6f, 0)) {
        return addCar(at, [](CarProbe&) {});
    }

    void step(int n) { physics_test::step(world, n); }
};

}  // namespace vehicle_test
