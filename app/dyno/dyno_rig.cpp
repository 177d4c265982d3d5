/*
 * Builds a small world holding a pad and one car, then advances it in fixed frames of 0.02 s. The
 * constructor does all the setup; if a template is missing or has no car controller, it stops
 * early with a reason in error_ and car_ still null. The other methods use car_ unchecked, so a
 * caller must test ok() first. The caller then alters the control between calls to step(), which
 * moves the world, the clock, the NaN flag and the trace together.
 */
#include "dyno_rig.h"

#include "engine/core/game_object.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/object_ground_entity.h"
#include "kit/vehicle/wheel.h"

#include <cmath>

namespace dyno {

using namespace engine;

Rig::Rig(const std::string& carTemplate, float slopeDegrees, std::FILE* trace, const char* testName,
         bool parked)
    : world_(std::make_unique<World>()), trace_(trace), testName_(testName) {
    World& w = *world_;
    PhysicsWorld::of(w);
    std::string why;
    GameObject* asphalt = Resources::loadTemplate("ground/Asphalt", why);
    GameObject* pad = asphalt ? w.instantiate(*asphalt) : w.createObject("Pad");
    if (!asphalt) {
        error_ = "ground/Asphalt: " + why;
        return;
    }
    // The negative angle about x lifts the +z end: at 10 degrees each metre ahead climbs about
    // 0.17 m.
    const Quat tilt = rot::angleAxis(-slopeDegrees, vec::right);
    pad->transform().setRotation(tilt);
    auto* mesh = pad->addComponent<MeshCollider>();
    const float s = 12000.0f;
    // Both triangles are wound so that their right-hand normal points to +y, the side the car
    // stands on.
    mesh->setMesh({{-s, 0, -s}, {s, 0, -s}, {s, 0, s}, {-s, 0, s}}, {0, 2, 1, 0, 3, 2});

    GameObject* proto = Resources::loadTemplate(carTemplate, why);
    if (!proto) {
        error_ = carTemplate + ": " + why;
        return;
    }
    // Start near the pad's far edge so the long runs stay on it.
    const Vec3 start = tilt * Vec3(0, 1.0f, -s + 200.0f);
    // Spawned at z = -11800, 1 m off the surface along its normal, the car has 23.8 km of pad
    // ahead.
    GameObject* o = w.instantiate(*proto, start, tilt);
    car_ = o ? o->getComponent<Torvek::CarController>() : nullptr;
    if (!car_) {
        error_ = carTemplate + ": the template has no CarController";
        return;
    }
    car_->SetCarControl(&control_);
    // Set before the settling frames, or a car on a slope would roll away during them.
    control_.HandBrakeValue = parked;
    // Let the suspension settle before the manoeuvre starts.
    for (int i = 0; i < 50; ++i) w.frame(0.02f);
}

// Defined here, where World is a complete type; the header only declares it, and unique_ptr needs
// the full type to delete it.
Rig::~Rig() = default;

Vec3 Rig::position() const {
    return car_->transform().position();
}

float Rig::speed() const {
    return car_->CurrentSpeed();
}

void Rig::step() {
    world_->frame(0.02f);
    time_ += 0.02;
    const Vec3 p = position();
    const Vec3 v = car_->RB() ? car_->RB()->velocity() : Vec3(0);
    // One NaN or infinity makes the whole sum non-finite, so a single test covers all seven
    // values. The flag is never cleared.
    if (!std::isfinite(p.x + p.y + p.z + v.x + v.y + v.z + car_->EngineRPM())) nan_ = true;
    if (trace_) {
        std::fprintf(trace_, "%s,%.2f,%.3f,%.0f,%d", testName_, time_, car_->CurrentSpeed(),
                     car_->EngineRPM(), car_->CurrentGear());
        // A missing wheel writes zeros so that later columns stay in place.
        for (const auto& wheel : car_->Wheels)
            std::fprintf(trace_, ",%.3f,%.3f,%.0f", wheel ? wheel->CurrentForwardSlip() : 0.0f,
                         wheel ? wheel->CurrentSidewaysSlip() : 0.0f, wheel ? wheel->RPM() : 0.0f);
        std::fputc('\n', trace_);
    }
}

}  // namespace dyno
