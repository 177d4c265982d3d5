#pragma once
// Traction control: the drive torque a wheel gets is held below what its
// tyre can turn into grip, so a powerful car leaves the line and exits a
// bend with its driven wheels near the peak of their friction curve instead
// of spinning them up to the rev limiter. The counterpart of anti-lock for
// the throttle.

namespace engine {

/// Motor torque let through, N·m, same sign as `requested`. `peakForce` N is
/// the tyre's peak grip under its present load, `slip` its forward slip
/// (negative while the wheel spins faster than the ground passes),
/// `extremumSlip` the curve's peak slip and `slidingShare` the grip left
/// past the peak as a share of the peak (asymptote over extremum value).
float tractionControlMotorTorque(float requested, float peakForce, float radius, float slip,
                                 float extremumSlip, float slidingShare);

}  // namespace engine
