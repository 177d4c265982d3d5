#pragma once
// Traction control: the drive torque a wheel gets is held below what its
// tyre can turn into grip, so a powerful car leaves the line and exits a
// bend with its driven wheels near the peak of their friction curve instead
// of spinning them up to the rev limiter. The counterpart of anti-lock for
// the throttle.

#include "engine/physics/float_lanes.h"

namespace engine {

namespace traction_control {
// Share of the peak grip torque let through while the tyre holds.
inline constexpr float kApplyShare = 0.97f;
// Once the wheel spins past the peak (a launch, a bump, a lighter load,
// grip spent on cornering) the torque is cut to a little below what the
// sliding tyre still gives, so the wheel slows back to the peak without
// wasting the drive.
inline constexpr float kReleaseMargin = 0.95f;
}  // namespace traction_control

/// Motor torque let through, N·m, same sign as `requested`. `peakForce` N is
/// the tyre's peak grip under its present load, `slip` its forward slip
/// (negative while the wheel spins faster than the ground passes),
/// `extremumSlip` the curve's peak slip and `slidingShare` the grip left
/// past the peak as a share of the peak (asymptote over extremum value).
float tractionControlMotorTorque(float requested, float peakForce, float radius, float slip,
                                 float extremumSlip, float slidingShare);

/// The same for four wheels at once, in the lanes where `on` holds; the
/// others keep `requested`.
template <lanes::Lanes V>
[[gnu::always_inline]] inline V tractionControlMotorTorque(lanes::MaskOf<V> on, V requested,
                                                           V peakForce, V radius, V slip,
                                                           V extremumSlip, V slidingShare) {
    using namespace traction_control;
    const V zero = lanes::splat<V>(0.0f);
    // Only a wheel driven faster than the ground is spinning; one that is
    // held back (engine braking, reverse against the roll) is left alone.
    const lanes::MaskOf<V> spinning =
        (lanes::abs(slip) > extremumSlip) & ((slip < zero) == (requested > zero));
    const V share = spinning
                        ? kReleaseMargin * lanes::clamp(slidingShare, zero, lanes::splat<V>(1.0f))
                        : lanes::splat<V>(kApplyShare);
    const V limit = share * lanes::max(peakForce, zero) * radius;
    return (on & (requested != zero)) ? lanes::clamp(requested, -limit, limit) : requested;
}

}  // namespace engine
