#pragma once
// Anti-lock brakes: the brake torque a wheel gets is held below what its
// tyre can turn into grip, so the wheel keeps rolling near the peak of its
// friction curve instead of locking and sliding. Below walking pace the
// assist steps aside so the car can come to rest.

#include "engine/physics/float_lanes.h"

namespace engine {

namespace anti_lock {
// Below this speed the wheels may lock: the car is stopping, m/s.
inline constexpr float kMinSpeed = 1.5f;
// Share of the peak grip torque let through while the wheel rolls.
inline constexpr float kApplyShare = 0.97f;
// Share let through once the wheel is past the peak (grip lost to cornering
// or a lighter load): pressure is released until the wheel spins up again.
inline constexpr float kReleaseShare = 0.6f;
}  // namespace anti_lock

/// Brake torque let through, N·m. `peakForce` N is the tyre's peak grip
/// under its present load, `groundSpeed` m/s the contact's speed along the
/// wheel, `slip` its forward slip and `extremumSlip` the curve's peak slip.
float antiLockBrakeTorque(float requested, float peakForce, float radius, float groundSpeed,
                          float slip, float extremumSlip);

/// The same for four wheels at once, in the lanes where `on` holds; the
/// others keep `requested`.
template <lanes::Lanes V>
[[gnu::always_inline]] inline V antiLockBrakeTorque(lanes::MaskOf<V> on, V requested, V peakForce,
                                                    V radius, V groundSpeed, V slip,
                                                    V extremumSlip) {
    using namespace anti_lock;
    const lanes::MaskOf<V> active =
        on & (requested > 0.0f) & ~(lanes::abs(groundSpeed) < kMinSpeed);
    const V share = lanes::abs(slip) > extremumSlip ? lanes::splat<V>(kReleaseShare)
                                                    : lanes::splat<V>(kApplyShare);
    const V limited =
        lanes::min(requested, share * lanes::max(peakForce, lanes::splat<V>(0.0f)) * radius);
    return active ? limited : requested;
}

}  // namespace engine
