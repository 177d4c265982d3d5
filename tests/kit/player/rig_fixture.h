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
#include "ui_fixture.h"

namespace playertest {

class TestCar : public Torvek::CarController {
public:
    void onPhysicsStep() override {}  // the test sets the state
    void ResetVehicle() override {
        ++resets;
        CarController::ResetVehicle();
    }
    void TryConnectDisconnectTrailer() override { ++trailerToggles; }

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

inline void registerForRigTests() {
    static bool done = false;
    if (done) return;
    done = true;
    Torvek::registerKitComponents();
    engine::ComponentRegistry::instance().add<TestCar>("TestCar");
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
};

}  // namespace playertest
