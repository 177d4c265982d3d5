/*
 * Copies an object into this world; the overload that takes a position and rotation makes its copy
 * through the first one and then places it.
 */
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {

GameObject* World::instantiate(const GameObject& original, Transform* parent) {
    Scope scope(*this);
    std::string error;
    GameObject* copy = content::clone(*this, original, parent, error);
    // Failure ends here as one log entry and a null result, so callers must check.
    if (!copy) Log::error("Could not copy {0}: {1}", original.name(), error);
    return copy;
}

GameObject* World::instantiate(const GameObject& original, const Vec3& position,
                               const Quat& rotation, Transform* parent) {
    GameObject* copy = instantiate(original, parent);
    if (copy) copy->transform().setPositionAndRotation(position, rotation);
    return copy;
}

}  // namespace engine
