/*
 * Caps a brake request at a share of the tyre's peak grip torque; requests of zero or less pass
 * unchanged.
 */
#include "engine/physics/anti_lock.h"

#include <algorithm>
#include <cmath>

namespace engine {

float antiLockBrakeTorque(float requested, float peakForce, float radius, float groundSpeed,
                          float slip, float extremumSlip) {
    using namespace anti_lock;
    if (requested <= 0 || std::abs(groundSpeed) < kMinSpeed) return requested;
    const float share = std::abs(slip) > extremumSlip ? kReleaseShare : kApplyShare;
    // With 4000 N and 0.3 m, the cap is 1164 N·m rolling, 720 past the peak.
    return std::min(requested, share * std::max(peakForce, 0.0f) * radius);
}

}  // namespace engine
