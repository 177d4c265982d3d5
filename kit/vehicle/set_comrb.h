#pragma once
// Puts its object's rigid body's centre of mass at ComPos.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Torvek {

class SetCOMRB : public engine::Component {
public:
    engine::Vec3 ComPos{0, 0, 0};  ///< m, local to the object

    void onFirstFrame() override;
    void reflect(engine::Reflector& r) override;
};

}  // namespace Torvek
