/*
 * Each physics step turns the body's current speed into a drag force and pushes it straight
 * against the velocity. The body is looked up once, on creation, so without one on the same object
 * the step does nothing.
 */
#include "engine/physics/air_drag.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/physics/rigid_body.h"

#include <algorithm>
#include <cmath>

namespace engine {

// With the default settings this is 0.384·speed², so 30 m/s gives about 346 N.
float AirDrag::forceAt(float speed) const {
    const AirDragSettings& a = settings;
    return 0.5f * a.airDensity * a.dragCoefficient * a.frontalArea * speed * speed;
}

void AirDrag::onCreated() {
    body_.reset(gameObject().getComponent<RigidBody>());
}

void AirDrag::onPhysicsStep() {
    RigidBody* body = body_.get();
    if (!body || body->isKinematic()) return;
    const Vec3 v = body->velocity();
    const float speed = vec::magnitude(v);
    // The negated comparison also rejects NaN, and the division below needs a nonzero speed.
    if (!(speed > 1e-3f) || !std::isfinite(speed)) return;
    body->addForce(v * (-forceAt(speed) / speed));
}

void AirDrag::reflect(Reflector& r) {
    AirDragSettings& a = settings;
    r("dragCoefficient", a.dragCoefficient);
    r("frontalArea", a.frontalArea);
    r("airDensity", a.airDensity);
    if (r.loading()) {
        a.dragCoefficient = std::max(a.dragCoefficient, 0.0f);
        a.frontalArea = std::max(a.frontalArea, 0.0f);
        a.airDensity = std::max(a.airDensity, 0.0f);
    }
}

}  // namespace engine
