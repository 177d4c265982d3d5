#pragma once
// One surface for a whole object.

#include "kit/vehicle/ground_config.h"
#include "kit/vehicle/i_ground_entity.h"

namespace Torvek {

class ObjectGroundEntity : public IGroundEntity {
public:
    Torvek::GroundConfig GroundConfig;

    /// The authored configuration wherever; null when it was left unset.
    const Torvek::GroundConfig* GetGroundConfig(const engine::Vec3& position) const override;

    void reflect(engine::Reflector& r) override;
};

}  // namespace Torvek
