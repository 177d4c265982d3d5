#pragma once
// The player's chase camera. The component's transform is the rig root; it
// follows a point inside the car with an exponential lag. Beneath it:
//   HorizontalRotation (yaw, world) → VerticalRotation (pitch, local x) →
//   CameraViewTransform (the active preset's pose for the car's size) →
//   CameraShakeTransform (speed jitter) → the camera.
// Each frame end, with a car bound:
//   1. rotation targets: a drag, the distance left after a drag, or the
//      direction of travel with look-in while sliding
//   2–3. ease yaw and pitch      4. ease the follow rate
//   5. move the root              6. remember the target point
//   7. field of view for boost    8. obstacle ray, else g-force offset
//   9. wind sound and shake
// Presets cycle with the driver's "ChangeView"; the choice is stored under
// "CameraIndex0" and the view glides to the new pose.

#include "engine/core/event.h"
#include "engine/core/layers.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/physics/physics_types.h"
#include "kit/player/camera_preset.h"
#include "kit/player/initialize_player.h"

#include <vector>

namespace engine {
class AudioSource;
class Camera;
class Random;
class Transform;
}  // namespace engine

namespace Torvek {

class TrailerController;
class UserInput;

class CameraController : public InitializePlayer {
public:
    std::vector<CameraPreset> CameraPresets;              ///< at least one
    engine::Ref<engine::Transform> HorizontalRotation;    ///< yaw pivot, turned in world space
    engine::Ref<engine::Transform> VerticalRotation;      ///< pitch pivot, about local x
    engine::Ref<engine::Transform> CameraViewTransform;   ///< carries the preset's pose
    engine::Ref<engine::Transform> CameraShakeTransform;  ///< carries the shake offset
    engine::Ref<engine::Camera> MainCamera;               ///< its field of view follows boost
    float ChangeCameraSpeed = 5;                          ///< 1/s, soft move between presets
    float DistanceAfterMouseMove = 5;  ///< m to travel after a drag before following again
    engine::LayerMask ObstacleMask;    ///< layers that block the view
    float DistanceToObstacle = 0.1f;   ///< m kept clear of a blocking surface
    engine::Ref<engine::AudioSource> SpeedWindSource;  ///< optional
    float WindSoundStartSpeed = 20;                    ///< m/s, wind becomes audible
    float WindSoundMaxSpeed = 100;                     ///< m/s, full wind volume
    float WindSoundStartPitch = 0.6f;
    float WindSoundMaxPitch = 1.5f;

    // Run-time state.
    int ActivePresetIndex = -1;
    float SqrMinDistance = 0;                 ///< m²
    uint64_t CurrentFrame = 0;                ///< frame the cached target point belongs to
    float CurrentDistanceAfterMouseMove = 0;  ///< m; above 0 the view counts as dragged
    float SetCameraSpeed = 0;                 ///< 1/s, follow rate in use
    engine::Quat TargetHorizontalRotation{0, 0, 0, 0};
    float CurrentManualRotationAngle = 0;  ///< degrees
    float TargetManualRotationAngle = 0;   ///< degrees
    float TargetVerticalRotation = 0;      ///< degrees
    engine::RoutineId SoftMoveCameraCoroutine;
    engine::Ref<UserInput> UserControl;  ///< the car's driver input, when a human drives
    float CarSpeedDelta = 0;             ///< m/s per physics step, smoothed
    float PrevCarSpeed = 0;              ///< m/s
    int PlayerIndex = 0;
    engine::Vec3 PrevTargetPoint{0, 0, 0};
    engine::Vec3 LocalCameraPos{0, 0, 0};  ///< view pose from the preset, before offsets
    engine::Vec3 TargetShakeCameraPos{0, 0, 0};
    float RayDistance = 0;  ///< m
    engine::RaycastHit RayHit;
    bool ManualRotation = false;

    const CameraPreset* ActivePreset() const;

    bool Initialize(VehicleController* vehicle) override;
    void SetNextCamera();
    void SoftMoveCamera();
    void UpdateActiveCamera(bool fastCameraRotation);
    void OnResetCar();
    void OnStartRotateCamera(engine::Vec2 position);
    void OnEndRotateCamera(engine::Vec2 position);
    /// The stream shake offsets are drawn from; the process-wide one by default.
    void SetRandom(engine::Random* random);

    void onCreated() override;
    void onFirstFrame() override;
    void onPhysicsStep() override;
    void onFrameEnd() override;
    void onRemoved() override;
    void reflect(engine::Reflector& r) override;

private:
    engine::Vec3 TargetPoint();
    float TargetSize() const;
    /// The preset's view position, moved out along itself when a trailer
    /// needs more room to be framed whole.
    engine::Vec3 ViewPosition(const CameraPreset& preset) const;
    /// The coupled trailer when `preset` looks at the car from outside.
    const TrailerController* FramedTrailer(const CameraPreset* preset) const;
    /// Car-local offset from the car's centre to the centre of it and its
    /// trailer; zero without a trailer.
    engine::Vec3 RigOffsetGoal() const;
    bool CheckObstacles();
    void ApplyGForce();
    void UpdateRotationTargets(float dt);
    void UpdateWind();
    void UpdateShake(float dt);
    engine::Routine StartRoutine();
    engine::Routine SoftMoveRoutine();

    engine::Vec3 targetPoint_{0, 0, 0};
    engine::Vec3 rigOffset_{0, 0, 0};  ///< m, car-local, glides to RigOffsetGoal
    engine::Random* random_ = nullptr;

    engine::Ref<engine::Component> trailerSource_, resetSource_, viewSource_, viewButton_;
    engine::Subscription trailerSub_, resetSub_, viewSub_, viewButtonSub_;
};

}  // namespace Torvek
