#pragma once
// A headless world for the player rig: the real settings and rig templates
// from content/, the input map, and test cars whose body state the test
// sets by hand (they skip the car's own physics step).

#include "engine/core/component_registry.h"
#include "engine/core/resources.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/aabb.h"
#include "kit/setup/kit_components.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/trailer_controller.h"
#include "ui_fixture.h"

#include <algorithm>

namespace playertest {

class TestCar : public Torvek::CarController {
public:
    void onPhysicsStep() override {}  // the test sets the state
    void ResetVehicle() override {
        ++resets;
        CarController::ResetVehicle();
    }
    void TryConnectDisconnectTrailer() override { ++trailerToggles; }
    /// Couples or, with null, uncouples at once, without a joint.
    void setTrailer(Torvek::TrailerController* trailer) {
        connectedTrailer_ = trailer;
        OnConnectTrailer.invoke();
    }

    void setMotion(float speed, float velocityAngle = 0) {
        currentSpeed_ = speed;
        velocityAngle_ = velocityAngle;
    }
    void setBoost(bool on, float acceleration) {
        drive_.inBoost = on;
        drive_.currentAcceleration = acceleration;
    }
    void setShape(engine::Vec3 centre, float size) {
        bounds_ = engine::Aabb::fromCenterExtents(centre, {0.9f, 0.7f, 2.0f});
        size_ = size;
    }

    int resets = 0;
    int trailerToggles = 0;
};

/// A trailer whose shape the test sets; it does not move by itself.
class TestTrailer : public Torvek::TrailerController {
public:
    void onPhysicsStep() override {}
    void setShape(engine::Vec3 centre, engine::Vec3 extents) {
        bounds_ = engine::Aabb::fromCenterExtents(centre, extents);
        size_ = 2 * std::max({extents.x, extents.y, extents.z});
    }
};

inline void registerForRigTests() {
    static bool done = false;
    if (done) return;
    done = true;
    Torvek::registerKitComponents();
    engine::ComponentRegistry::instance().add<TestCar>("TestCar");
    engine::ComponentRegistry::instance().add<TestTrailer>("TestTrailer");
    engine::Resources::setContentRoot(VANDREL_CONTENT_DIR);
}

class RigWorld : public UIWorld {
protected:
    void SetUp() override {
        registerForRigTests();
        UIWorld::SetUp();
        std::string error;
        ASSERT_TRUE(input.loadMap(std::string(VANDREL_CONTENT_DIR) + "/input.json", error))
            << error;
    }

    /// A car standing at `position`, facing +z, 4.5 m long.
    TestCar* car(const std::string& name, engine::Vec3 position = {0, 0, 0}) {
        GameObject* o = w.createObject(name);
        o->transform().setPosition(position);
        w.beginBatch();
        auto* rb = o->addComponent<engine::RigidBody>();
        rb->setKinematic(true);
        rb->setUseGravity(false);
        TestCar* c = o->addComponent<TestCar>();
        c->VehicleName = name;
        c->Gearbox.GearsRatio = {3.0f, 1.5f, 1.0f};  // a car without gears is refused
        w.endBatch();
        c->setShape({0, 0.6f, 0}, 4.5f);
        return c;
    }

    /// A trailer 3.5 m long standing at `position`, facing +z, its leg down.
    TestTrailer* trailer(engine::Vec3 position) {
        GameObject* o = w.createObject("Trailer");
        o->transform().setPosition(position);
        GameObject* leg = w.createObject("Leg", &o->transform());
        w.beginBatch();
        auto* rb = o->addComponent<engine::RigidBody>();
        rb->setKinematic(true);
        rb->setUseGravity(false);
        TestTrailer* t = o->addComponent<TestTrailer>();
        t->VehicleName = "Trailer";
        t->TrailerSupportObject = leg;
        w.endBatch();
        t->setShape({0, 0.8f, 0}, {1.0f, 0.8f, 1.75f});
        return t;
    }
};

}  // namespace playertest
