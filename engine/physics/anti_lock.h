#pragma once
// Anti-lock brakes: the brake torque a wheel gets is held below what its
// tyre can turn into grip, so the wheel keeps rolling near the peak of its
// friction curve instead of locking and sliding. Below walking pace the
// assist steps aside so the car can come to rest.

namespace engine {

/// Brake torque let through, N·m. `peakForce` N is the tyre's peak grip
/// under its present load, `groundSpeed` m/s the contact's speed along the
/// wheel, `slip` its forward slip and `extremumSlip` the curve's peak slip.
float antiLockBrakeTorque(float requested, float peakForce, float radius, float groundSpeed,
                          float slip, float extremumSlip);

}  // namespace engine
