#include "kit/presentation/look_at_component.h"

#include "engine/core/transform.h"

namespace Torvek {

void LookAtComponent::onFrame() {
    engine::Transform* target = LookAtTransform.get();
    if (!target) return;
    const engine::Vec3 forward = target->position() - transform().position();
    // Standing on the target there is no direction to face.
    if (glm::dot(forward, forward) < 1e-12f) return;
    transform().setRotation(
        engine::rot::lookRotation(forward, Directions[static_cast<size_t>(UpWorld)]));
}

void LookAtComponent::reflect(engine::Reflector& r) {
    r("LookAtTransform", LookAtTransform);
    r("UpWorld", UpWorld);
}

}  // namespace Torvek
