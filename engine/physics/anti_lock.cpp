#include "engine/physics/anti_lock.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Below this speed the wheels may lock: the car is stopping, m/s.
constexpr float kMinSpeed = 1.5f;
// Share of the peak grip torque let through while the wheel rolls.
constexpr float kApplyShare = 0.97f;
// Share let through once the wheel is past the peak (grip lost to cornering
// or a lighter load): pressure is released until the wheel spins up again.
constexpr float kReleaseShare = 0.6f;

}  // namespace

float antiLockBrakeTorque(float requested, float peakForce, float radius, float groundSpeed,
                          float slip, float extremumSlip) {
    if (requested <= 0 || std::abs(groundSpeed) < kMinSpeed) return requested;
    const float share = std::abs(slip) > extremumSlip ? kReleaseShare : kApplyShare;
    return std::min(requested, share * std::max(peakForce, 0.0f) * radius);
}

}  // namespace engine
