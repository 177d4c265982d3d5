/*
 * Overrides a rigid body's centre of mass once, on the component's first frame, with the reflected
 * ComPos. Later changes to ComPos have no effect here.
 */
#include "kit/vehicle/set_comrb.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"

namespace Torvek {

void SetCOMRB::onFirstFrame() {
    if (auto* rb = gameObject().getComponent<engine::RigidBody>()) {
        rb->setCenterOfMass(ComPos);
        return;
    }
    engine::Log::error("[{0}.SetCOMRB] Without Rigidbody", gameObject().name());
    // Destroys this component alone, not its object; nothing may touch members after this.
    if (engine::World* w = world()) w->destroy(this);
}

void SetCOMRB::reflect(engine::Reflector& r) {
    r("ComPos", ComPos);
}

}  // namespace Torvek
