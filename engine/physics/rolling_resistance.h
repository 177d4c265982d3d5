#pragma once
// Rolling resistance: the tyre's flexing costs a force of coefficient × load
// against the rolling. It acts on the wheel's spin like a light brake, so a
// rolling wheel slows and passes the drag to the body through its grip, and
// a wheel at rest can hold the car against that much force and no more.

#include "engine/physics/float_lanes.h"

namespace engine {

/// N·m against the spin of a wheel of `radius` m carrying `load` N.
inline float rollingResistanceTorque(float coefficient, float load, float radius) {
    return coefficient * (load > 0 ? load : 0) * radius;
}

/// The same for four wheels at once.
template <lanes::Lanes V>
[[gnu::always_inline]] inline V rollingResistanceTorque(V coefficient, V load, V radius) {
    return coefficient * (load > 0.0f ? load : lanes::splat<V>(0.0f)) * radius;
}

}  // namespace engine
