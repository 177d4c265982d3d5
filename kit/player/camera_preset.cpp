/*
 * Captures two view poses from marker objects and blends between them by vehicle size. Init has to
 * run before the pose getters, which until then blend the default poses; afterwards they read the
 * captured values and no longer need the markers. Position and rotation share one factor, so they
 * stay in step.
 */
#include "kit/player/camera_preset.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "kit/core/extensions.h"

namespace Torvek {

namespace {
void destroyMarker(engine::Transform& t) {
    if (engine::World* w = t.gameObject().world()) w->destroy(&t.gameObject());
}
}  // namespace

void CameraPreset::Init() {
    if (engine::Transform* min = MinCameraLocalPosition.get()) {
        GetMinLocalPosition = min->localPosition();
        GetMinLocalRotation = min->localRotation();
        // The pose is copied out first, because the transform belongs to the object being
        // destroyed.
        destroyMarker(*min);
    }
    if (engine::Transform* max = MaxCameraLocalPosition.get()) {
        GetMaxLocalPosition = max->localPosition();
        GetMaxLocalRotation = max->localRotation();
        destroyMarker(*max);
    } else {
        // Without a second marker both ends are the same pose, so size makes no difference. This
        // has to follow the capture above, or the copy would hold the old minimum pose.
        GetMaxLocalPosition = GetMinLocalPosition;
        GetMaxLocalRotation = GetMinLocalRotation;
    }
}

float CameraPreset::SizeFactor(float targetSize) const {
    // The test below is written as a negation so that a NaN span ends at 0 too.
    const float span = MaxTargetVehicleSize - MinTargetVehicleSize;
    // Sizes authored the wrong way round would divide by zero or flip the
    // poses; the minimum pose is the safe view then.
    if (!(span > 0)) return 0;
    // With sizes 5 and 40, a target of 12 gives 7 / 35 = 0.2, while 50 counts as 40 and gives 1.
    const float s = MathExtentions::Clamp(targetSize, MinTargetVehicleSize, MaxTargetVehicleSize);
    return MathExtentions::Clamp((s - MinTargetVehicleSize) / span);
}

engine::Vec3 CameraPreset::GetLocalPosition(float targetSize) const {
    return GetMinLocalPosition +
           (GetMaxLocalPosition - GetMinLocalPosition) * SizeFactor(targetSize);
}

engine::Quat CameraPreset::GetLocalRotation(float targetSize) const {
    return engine::rot::lerp(GetMinLocalRotation, GetMaxLocalRotation, SizeFactor(targetSize));
}

// The captured poses are not listed, since Init derives them from the markers.
void CameraPreset::reflect(engine::Reflector& r) {
    r("PresetName", PresetName);
    r("MinCameraLocalPosition", MinCameraLocalPosition);
    r("MaxCameraLocalPosition", MaxCameraLocalPosition);
    r("MinTargetVehicleSize", MinTargetVehicleSize);
    r("MaxTargetVehicleSize", MaxTargetVehicleSize);
    r("EnableGForceOffset", EnableGForceOffset);
    r("AccelerationGForceMultiplier", AccelerationGForceMultiplier);
    r("BrakeGForceMultiplier", BrakeGForceMultiplier);
    r("GForceLerp", GForceLerp);
    r("EnableVelocityOffset", EnableVelocityOffset);
    r("SetPositionSpeed", SetPositionSpeed);
    r("RotatedManuallySetPositionSpeed", RotatedManuallySetPositionSpeed);
    r("VelocityMultiplier", VelocityMultiplier);
    r("EnableRotation", EnableRotation);
    r("MinVerticalAngle", MinVerticalAngle);
    r("MaxVerticalAngle", MaxVerticalAngle);
    r("MinDistanceForRotation", MinDistanceForRotation);
    r("SetRotationSpeed", SetRotationSpeed);
    r("AdditionalRotationMultiplier", AdditionalRotationMultiplier);
    r("StandardFOV", StandardFOV);
    r("BoostFOV", BoostFOV);
    r("ChangeFovSpeed", ChangeFovSpeed);
    r("EnableShake", EnableShake);
    r("ShakeCameraRadius", ShakeCameraRadius);
    r("ShakeSpeed", ShakeSpeed);
    r("MinSpeedForStartShake", MinSpeedForStartShake);
    r("MaxSpeedForMaxShake", MaxSpeedForMaxShake);
}

}  // namespace Torvek
