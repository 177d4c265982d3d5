#pragma once
// A small world for the sound and effect tests: a floor, the silent audio
// back-end, and a four-wheeled car built in code whose published state
// (speed, revs, turbo, slips, surfaces, temperatures) the test sets by hand.
// The car settles on its wheels for a few steps, then its own steps are
// frozen so nothing the test set is overwritten; frames still run, so the
// components see frame time, game time and real time move as in the game.

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_clip_asset.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_world.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/trail_renderer.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/damageable_object.h"
#include "kit/vehicle/ground_config.h"
#include "kit/vehicle/vehicle_fixture.h"
#include "kit/vehicle/wheel.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace presentation_test {

using namespace engine;
using namespace Torvek;

class StateCar : public vehicle_test::CarProbe {
public:
    void SetTurbo(float turbo) { drive_.currentTurbo = turbo; }
    void SetAcceleration(float a) { drive_.currentAcceleration = a; }
    void SetLoad(float load) { drive_.engineLoad = load; }
    void SetBoost(bool on) { drive_.inBoost = on; }
    void SetSpeed(float speed) { currentSpeed_ = speed; }
    void Backfire() { BackFireAction.invoke(); }
    void Collide(const Collision& c) { CollisionAction.invoke(this, c); }
    void Rub(const Collision& c) { CollisionStayAction.invoke(this, c); }
    /// Counts as seen by a camera whatever the renderers say.
    void SetVisible() {
        vehicleIsVisible_ = true;
        lastCheckVisibleTime_ = 1e9f;
    }
    /// Counts as off-screen.
    void MarkHidden() {
        vehicleIsVisible_ = false;
        lastCheckVisibleTime_ = 1e9f;
    }
};

class StateWheel : public Wheel {
public:
    bool frozen = false;
    void onPhysicsStep() override {
        if (!frozen) Wheel::onPhysicsStep();
    }
    void SetSlip(float forward, float sideways, float normalised) {
        currentForwardSlip_ = forward;
        currentSidewaysSlip_ = sideways;
        slipNormalized_ = normalised;
    }
    void SetGround(const GroundConfig* g) { currentGroundConfig_ = g; }
    void SetTemperature(float t) { wheelTemperature_ = t; }
    void SetHit(const WheelHit& hit) { hit_ = hit; }
};

inline std::shared_ptr<const AudioClip> tone(const char* name) {
    const std::vector<float> samples(4410, 0.25f);
    return AudioClip::fromSamples(name, 44100, samples);
}

/// A clip asset owned by the test.
struct Clip {
    explicit Clip(const char* name) : asset(std::make_unique<AudioClipAsset>(tone(name))) {}
    AudioClipAsset* get() const { return asset.get(); }
    std::unique_ptr<AudioClipAsset> asset;
};

struct Rig {
    World world;
    StateCar* car = nullptr;
    std::array<StateWheel*, 4> wheels{};  ///< FL, FR, RL, RR
    DamageableObject* engine = nullptr;
    ScriptedCarControl control;

    Rig() {
        Log::setStderr(false);
        PhysicsWorld::of(world);
        AudioWorld::of(world);
        physics_test::addGround(world);
        auto* gd = world.createObject("GroundDetection")->addComponent<GroundDetection>();
        gd->DefaultGroundConfig.Caption = "Asphalt";
        gd->DefaultGroundConfig.WheelStiffness = 1;
    }

    /// Builds the car; `dress` adds the components under test to `holder`
    /// (a child of the car) before the batch closes.
    template <class F>
    void addCar(F&& dress) {
        world.beginBatch();
        GameObject* root = world.createObject("Car");
        root->transform().setPosition(Vec3(0, 0.6f, 0));
        root->addComponent<RigidBody>()->setMass(1200);
        auto* box = root->addComponent<BoxCollider>();
        box->setSize(Vec3(1.8f, 0.6f, 4.2f));
        box->setCenter(Vec3(0, 0.5f, 0));
        GameObject* engineObject = world.createObject("Engine", &root->transform());
        engine = engineObject->addComponent<DamageableObject>();
        car = root->addComponent<StateCar>();
        car->EngineDamageableObject.reset(engine);
        car->Engine.MaxMotorTorque = 300;
        car->Engine.MinRPM = 1000;
        car->Engine.MaxRPM = 7000;
        car->Engine.MotorTorqueFromRpmCurve = Curve::constant(1);
        car->Gearbox.GearsRatio = {3.5f, 2.1f, 1.4f, 1.0f};
        car->Gearbox.MainRatio = 4;
        car->Steer.SteerLimitCurve = Curve::constant(1);
        car->Steer.SteerChangeSpeedToVelocity = Curve::constant(200);
        car->Steer.SteerChangeSpeedFromVelocity = Curve::constant(100);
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
            auto* w = o->addComponent<StateWheel>();
            w->WheelView.reset(&view->transform());
            w->DriveWheel = i >= 2;
            w->MaxBrakeTorque = 1500;
            wheels[static_cast<size_t>(i)] = w;
            car->Wheels.emplace_back(w);
        }
        car->SetCarControl(&control);
        GameObject* holder = world.createObject("Presentation", &root->transform());
        dress(*holder);
        world.endBatch();
        // Settle on the wheels, then hold the state still for the test.
        world.runFrames(30);
        car->runSteps = false;
        for (StateWheel* w : wheels) w->frozen = true;
        car->SetVisible();
    }

    void frames(int n, float dt = 1.0f / 60.0f) { world.runFrames(n, dt); }
    AudioSystem& audio() { return AudioWorld::of(world).system(); }
    const SourceState& state(const AudioSource* s) {
        static const SourceState none;
        const SourceState* st = s ? s->state() : nullptr;
        return st ? *st : none;
    }
};

/// A contact record: the other object at `layer`, this car moving at
/// `velocity` against it, the contact normal pointing back at the car.
inline Collision contact(const Vec3& velocity, const Vec3& normal, int layer = 0,
                         GameObject* other = nullptr, int points = 1) {
    Collision c;
    c.layer = layer;
    c.gameObject = other;
    c.relativeVelocity = velocity;
    c.contactCount = points;
    for (int i = 0; i < points; ++i)
        c.contacts[static_cast<size_t>(i)] = {Vec3(0.3f * static_cast<float>(i), 0.5f, 2.1f),
                                              normal, 0.0f};
    return c;
}

}  // namespace presentation_test
