#include "engine/physics/traction_control.h"

#include <algorithm>
#include <cmath>

namespace engine {

float tractionControlMotorTorque(float requested, float peakForce, float radius, float slip,
                                 float extremumSlip, float slidingShare) {
    using namespace traction_control;
    if (requested == 0) return requested;
    // Only a wheel driven faster than the ground is spinning; one that is
    // held back (engine braking, reverse against the roll) is left alone.
    const bool spinning = std::abs(slip) > extremumSlip && (slip < 0) == (requested > 0);
    const float share =
        spinning ? kReleaseMargin * std::clamp(slidingShare, 0.0f, 1.0f) : kApplyShare;
    const float limit = share * std::max(peakForce, 0.0f) * radius;
    return std::clamp(requested, -limit, limit);
}

}  // namespace engine
