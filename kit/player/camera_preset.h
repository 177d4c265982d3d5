#pragma once
// One selectable view of the chase camera: where the view sits for small and
// large vehicles (two marker transforms, captured once and then removed),
// and how the rig follows, turns, shakes and widens its field of view.

#include "engine/core/math.h"
#include "engine/core/object.h"

#include <string>

namespace engine {
class Reflector;
class Transform;
}  // namespace engine

namespace Torvek {

struct CameraPreset {
    std::string PresetName;                                 ///< label for the editor
    engine::Ref<engine::Transform> MinCameraLocalPosition;  ///< view pose for small vehicles
    engine::Ref<engine::Transform> MaxCameraLocalPosition;  ///< optional, for large vehicles
    float MinTargetVehicleSize = 5;                         ///< m, at or below: minimum pose
    float MaxTargetVehicleSize = 40;                        ///< m, at or above: maximum pose
    bool EnableGForceOffset = false;
    float AccelerationGForceMultiplier = 20;     ///< m of pull-back per m/s gained per step
    float BrakeGForceMultiplier = 10;            ///< m of push-in per m/s lost per step
    float GForceLerp = 0.01f;                    ///< smoothing of the speed change, per step
    bool EnableVelocityOffset = true;            ///< lead by velocity, follow with lag
    float SetPositionSpeed = 10;                 ///< 1/s, follow rate
    float RotatedManuallySetPositionSpeed = 50;  ///< 1/s, follow rate after a drag
    float VelocityMultiplier = 0;                ///< s, lead along the velocity
    bool EnableRotation = false;                 ///< turn with the direction of travel, allow drags
    float MinVerticalAngle = -15;                ///< degrees, lowest pitch target
    float MaxVerticalAngle = 40;                 ///< degrees, highest pitch target
    float MinDistanceForRotation = 0.1f;         ///< m, ground distance needed to re-aim
    float SetRotationSpeed = 5;                  ///< 1/s, easing of yaw and pitch
    float AdditionalRotationMultiplier = 0.5f;   ///< look-in per degree of slide
    float StandardFOV = 60;                      ///< degrees, vertical
    float BoostFOV = 75;                         ///< degrees, at full boost
    float ChangeFovSpeed = 5;                    ///< 1/s
    bool EnableShake = true;
    engine::Vec2 ShakeCameraRadius{0.08f, 0.08f};  ///< m, largest offset in x and y
    float ShakeSpeed = 1;                          ///< m/s of the shake offset
    float MinSpeedForStartShake = 15;              ///< m/s
    float MaxSpeedForMaxShake = 60;                ///< m/s

    engine::Vec3 GetMinLocalPosition{0, 0, 0};
    engine::Quat GetMinLocalRotation{1, 0, 0, 0};
    engine::Vec3 GetMaxLocalPosition{0, 0, 0};
    engine::Quat GetMaxLocalRotation{1, 0, 0, 0};

    /// Captures the markers' local poses and destroys the marker objects.
    void Init();
    /// The view pose for a vehicle of `targetSize` metres.
    engine::Vec3 GetLocalPosition(float targetSize) const;
    engine::Quat GetLocalRotation(float targetSize) const;
    /// 0 at the minimum size, 1 at the maximum.
    float SizeFactor(float targetSize) const;

    void reflect(engine::Reflector& r);
};

}  // namespace Torvek
