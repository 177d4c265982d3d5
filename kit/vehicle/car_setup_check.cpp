/*
 * Checks a car's settings in a fixed order, from the gears through the body to the wheels, and
 * returns a message for the first value out of range. CarController::onCreated asks before it
 * builds the ratio table and disables the car on a non-empty answer.
 */
#include "kit/vehicle/car_setup_check.h"

#include "engine/core/game_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/wheel.h"

#include <fmt/format.h>
#include <cmath>

namespace Torvek {

namespace {

// Both bounds are inclusive, and NaN or infinity fails.
bool Within(float v, float lo, float hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}

}  // namespace

std::string CarSetupCheck::Problem(const CarController& car) {
    const GearboxConfig& g = car.Gearbox;
    if (g.GearsRatio.empty()) return "the gearbox has no forward gear";
    // A floor of 0.001 keeps the product of gear and main ratio, by which TransmissionStep
    // divides, away from zero. Gears are reported from 1, as the driver counts them.
    for (size_t i = 0; i < g.GearsRatio.size(); ++i)
        if (!Within(g.GearsRatio[i], 1e-3f, kMaxRatio))
            return fmt::format("gear {} has ratio {} (expected above 0 and at most {})", i + 1,
                               g.GearsRatio[i], kMaxRatio);
    if (!Within(g.MainRatio, 1e-3f, kMaxRatio))
        return fmt::format("the final drive ratio is {} (expected above 0 and at most {})",
                           g.MainRatio, kMaxRatio);
    if (!Within(g.ReversGearRatio, 1e-3f, kMaxRatio))
        return fmt::format("the reverse ratio is {} (expected above 0 and at most {})",
                           g.ReversGearRatio, kMaxRatio);
    // A car without a body passes this test.
    if (const engine::RigidBody* rb = car.RB();
        rb && !Within(rb->mass(), kMinBodyMass, kMaxBodyMass))
        return fmt::format("the body's mass is {} kg (expected {} to {})", rb->mass(), kMinBodyMass,
                           kMaxBodyMass);
    for (const auto& w : car.Wheels) {
        if (!w) continue;
        // The wheels may not have found their colliders yet at the car's creation.
        const engine::WheelCollider* c = w->WheelContact();
        if (!c) c = w->gameObject().getComponent<engine::WheelCollider>();
        // A wheel with no collider at all is skipped, so only colliders that exist are measured.
        if (!c) continue;
        const std::string& name = w->gameObject().name();
        if (!Within(c->radius(), kMinWheelRadius, kMaxWheelRadius))
            return fmt::format("wheel \"{}\" has radius {} m (expected {} to {})", name,
                               c->radius(), kMinWheelRadius, kMaxWheelRadius);
        if (!Within(c->mass(), kMinWheelMass, kMaxWheelMass))
            return fmt::format("wheel \"{}\" has mass {} kg (expected {} to {})", name, c->mass(),
                               kMinWheelMass, kMaxWheelMass);
    }
    return {};
}

}  // namespace Torvek
