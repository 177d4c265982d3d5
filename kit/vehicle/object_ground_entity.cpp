#include "kit/vehicle/object_ground_entity.h"

namespace Torvek {

const Torvek::GroundConfig* ObjectGroundEntity::GetGroundConfig(const engine::Vec3&) const {
    // An entity left unset would hand out zero stiffness, a tyre with no
    // grip; it reads as "no configuration" instead.
    return GroundConfig.IsEmpty() ? nullptr : &GroundConfig;
}

void ObjectGroundEntity::reflect(engine::Reflector& r) {
    r("GroundConfig", GroundConfig);
}

}  // namespace Torvek
