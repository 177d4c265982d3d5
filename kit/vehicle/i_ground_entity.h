#pragma once
// A scene object the wheels can touch answers which surface lies at a point.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Torvek {

struct GroundConfig;

class IGroundEntity : public engine::Component {
public:
    /// The surface at a world point; null stands for "keep the current friction".
    virtual const GroundConfig* GetGroundConfig(const engine::Vec3& position) const = 0;
};

}  // namespace Torvek
