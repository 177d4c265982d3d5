// The chase camera's per-step and per-frame work: the follow, the rotation,
// the obstacle ray, the g-force offset, the field of view, wind and shake.

#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "kit/core/extensions.h"
#include "kit/player/camera_controller.h"
#include "kit/player/camera_math.h"
#include "kit/player/user_input.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/vehicle_controller.h"

namespace Torvek {

namespace {
using engine::Quat;
using engine::Vec3;
}  // namespace

// Smooths the change of speed per step for ApplyGForce. With GForceLerp 0.1, a step from 10 to
// 10.5 m/s moves a delta of 0 to 0.05, and steady speed lets it fade back towards 0.
void CameraController::onPhysicsStep() {
    CarController* car = Car();
    const CameraPreset* preset = ActivePreset();
    if (!car || !preset) return;
    const float v = car->CurrentSpeed();
    CarSpeedDelta += (v - PrevCarSpeed - CarSpeedDelta) * MathExtentions::Clamp(preset->GForceLerp);
    PrevCarSpeed = v;
}

// Sets only the goals; onFrameEnd eases the pivots towards them. A drag comes first, then the hold
// after a drag, and only then the direction of travel. It relies on onFrameEnd having checked the
// car and the preset.
void CameraController::UpdateRotationTargets(float dt) {
    const CameraPreset& preset = *ActivePreset();
    if (!preset.EnableRotation) {
        TargetVerticalRotation = 0;
        TargetHorizontalRotation = engine::rot::identity;
        return;
    }
    engine::Vec2 d{0, 0};
    if (UserInput* input = UserControl.get()) {
        d = input->ViewDelta();
        ManualRotation = input->ManualCameraRotation();
    }
    if (ManualRotation) {
        if (CurrentDistanceAfterMouseMove <= 0) TargetVerticalRotation = 0;  // a new drag
        TargetManualRotationAngle += d.x;
        TargetVerticalRotation = MathExtentions::Clamp(
            TargetVerticalRotation - d.y, preset.MinVerticalAngle, preset.MaxVerticalAngle);
        // Refilled on every dragged frame, so the distance starts to count down only at release.
        CurrentDistanceAfterMouseMove = DistanceAfterMouseMove;
        return;
    }
    if (CurrentDistanceAfterMouseMove > 0) {
        // Hold the dragged view until the car has moved on far enough.
        CurrentDistanceAfterMouseMove -= Vehicle()->CurrentSpeed() * dt;
        return;
    }
    const Vec3 target = TargetPoint();
    const Vec3 root = transform().position();
    const Vec3 g = VectorExtentions::ZeroHeight(target) - VectorExtentions::ZeroHeight(root);
    // The root trails the target, so the gap between them points along the travel. When it is too
    // short to give a steady heading, the previous targets are kept.
    if (engine::vec::sqrMagnitude(g) >= SqrMinDistance) {
        TargetVerticalRotation =
            MathExtentions::Clamp(CameraMath::DownwardTilt(target - root), preset.MinVerticalAngle,
                                  preset.MaxVerticalAngle);
        TargetHorizontalRotation = engine::rot::lookRotation(g, engine::vec::up);
        const VehicleController* v = Vehicle();
        const float lookIn = CameraMath::SlideLookIn(v->VelocityAngle(), v->VehicleIsGrounded(),
                                                     preset.AdditionalRotationMultiplier);
        if (lookIn != 0)
            TargetHorizontalRotation =
                TargetHorizontalRotation * engine::rot::angleAxis(lookIn, engine::vec::up);
    }
    // A later drag starts from the heading the view has now.
    const float heading =
        HorizontalRotation ? engine::rot::eulerAngles(HorizontalRotation->rotation()).y : 0.0f;
    CurrentManualRotationAngle = TargetManualRotationAngle = heading;
}

// The order matters: the rotation targets are measured from the root's old position, so the root
// moves after them, and the obstacle ray needs root and pivots in their new places.
void CameraController::onFrameEnd() {
    CarController* car = Car();
    const CameraPreset* preset = ActivePreset();
    if (!car || !preset) return;
    const float dt = world()->time().deltaTime;
    const float turn = dt * preset->SetRotationSpeed;

    UpdateRotationTargets(dt);

    if (engine::Transform* h = HorizontalRotation.get()) {
        if (CurrentDistanceAfterMouseMove > 0) {
            // Eased as a plain angle that is not wrapped, so a drag of 270 degrees turns the way
            // it was dragged; blending rotations could take the short way round.
            CurrentManualRotationAngle += (TargetManualRotationAngle - CurrentManualRotationAngle) *
                                          MathExtentions::Clamp(turn);
            h->setRotation(engine::rot::angleAxis(CurrentManualRotationAngle, engine::vec::up));
        } else if (glm::dot(TargetHorizontalRotation, TargetHorizontalRotation) > 0) {
            h->setRotation(engine::rot::lerp(h->rotation(), TargetHorizontalRotation, turn));
        }
    }
    if (engine::Transform* v = VerticalRotation.get())
        v->setLocalRotation(engine::rot::lerp(
            v->localRotation(), engine::rot::angleAxis(TargetVerticalRotation, engine::vec::right),
            turn));

    const float rate = CurrentDistanceAfterMouseMove > 0 ? preset->RotatedManuallySetPositionSpeed
                                                         : preset->SetPositionSpeed;
    SetCameraSpeed = CameraMath::FollowRateStep(SetCameraSpeed, rate, dt);

    // The same point UpdateRotationTargets used, since TargetPoint stores it for the frame.
    const Vec3 target = TargetPoint();
    // With no time passed the root keeps its place.
    if (dt > 0) {
        // Without the velocity offset the rig sits exactly on the aim, with no lag.
        if (!preset->EnableVelocityOffset)
            transform().setPosition(target);
        else if (dt * SetCameraSpeed > 0)  // a zero rate would divide by zero: the rig holds
            transform().setPosition(VectorExtentions::SuperSmoothLerp(
                transform().position(), PrevTargetPoint, target, dt, SetCameraSpeed));
    }
    PrevTargetPoint = target;

    if (engine::Camera* cam = MainCamera.get()) {
        // Acceleration sets how much of the boost widening applies: from 60 to 70 degrees, a value
        // of 0.5 makes the goal 65. Outside boost the goal is StandardFOV.
        const float b = car->InBoost() ? MathExtentions::Clamp(car->CurrentAcceleration()) : 0.0f;
        const float goal = preset->StandardFOV + (preset->BoostFOV - preset->StandardFOV) * b;
        cam->fieldOfView = CameraMath::FovStep(cam->fieldOfView, goal, preset->ChangeFovSpeed, dt);
    }

    // During a glide SoftMoveRoutine does both itself. Behind an obstacle the offset is left out,
    // as it could push the view back into the surface.
    if (!SoftMoveCameraCoroutine && !CheckObstacles()) ApplyGForce();

    UpdateWind();
    UpdateShake(dt);
}

// Returns true when the view was pulled in. Otherwise the view is back at LocalCameraPos, the
// clean base that ApplyGForce needs.
bool CameraController::CheckObstacles() {
    engine::Transform* view = CameraViewTransform.get();
    if (!view) return false;
    const Vec3 o = transform().position();
    const Vec3 toView = view->position() - o;
    const float dist = engine::vec::magnitude(toView);
    bool hit = false;
    // Guards the division when the view sits on the root. The ray has the length RayDistance, not
    // dist: a view already pulled in to 3.9 m would otherwise look only that far, miss the wall at
    // 4 m and jump out again.
    if (dist > 1e-5f)
        hit = engine::PhysicsWorld::of(*world()).raycast(o, toView / dist, RayDistance, RayHit,
                                                         ObstacleMask);
    if (!hit) {
        // Also undoes last frame's g-force offset, which would otherwise add up frame by frame.
        view->setLocalPosition(LocalCameraPos);
        return false;
    }
    // Steps back from the hit towards the root: a surface 4 m away with 0.1 m to keep clear puts
    // the view at 3.9 m.
    view->setPosition(engine::vec::moveTowards(RayHit.point, o, DistanceToObstacle));
    return true;
}

void CameraController::ApplyGForce() {
    const CameraPreset* preset = ActivePreset();
    engine::Transform* view = CameraViewTransform.get();
    if (!preset || !view || !preset->EnableGForceOffset) return;
    const float m =
        CarSpeedDelta > 0 ? preset->AccelerationGForceMultiplier : preset->BrakeGForceMultiplier;
    Vec3 p = view->localPosition();
    // Speeding up moves the view back, braking moves it forward: a delta of 0.2 with multiplier
    // 0.5 takes z from -6 to -6.1, and -0.4 takes it to -5.8.
    p.z -= CarSpeedDelta * m;
    view->setLocalPosition(p);
}

// One factor drives both volume and pitch, so they rise together with speed.
void CameraController::UpdateWind() {
    engine::AudioSource* wind = SpeedWindSource.get();
    if (!wind) return;
    const float t =
        CameraMath::WindFactor(Vehicle()->CurrentSpeed(), WindSoundStartSpeed, WindSoundMaxSpeed);
    // Started once and never stopped; below the start speed it is silent.
    if (t > 0 && !wind->isPlaying()) wind->play();
    wind->setVolume(t);
    wind->setPitch(CameraMath::WindPitch(t, WindSoundStartPitch, WindSoundMaxPitch));
}

// Moves the shake pivot in straight lines between random points; speed widens the spread and
// quickens the move.
void CameraController::UpdateShake(float dt) {
    engine::Transform* shake = CameraShakeTransform.get();
    const CameraPreset& preset = *ActivePreset();
    if (!shake) return;
    if (!preset.EnableShake) {
        shake->setLocalPosition(engine::vec::zero);
        return;
    }
    const float speed = Vehicle()->CurrentSpeed();
    float k =
        CameraMath::ShakeFactor(speed, preset.MinSpeedForStartShake, preset.MaxSpeedForMaxShake);
    const Vec3 local = shake->localPosition();
    if (speed < preset.MinSpeedForStartShake) {
        TargetShakeCameraPos = engine::vec::zero;
        k = 1;  // back to the centre at the full shake speed
    } else if (engine::vec::approxEqual(local, TargetShakeCameraPos)) {
        engine::Random& rng = random_ ? *random_ : engine::Random::global();
        const engine::Vec2 r = preset.ShakeCameraRadius;
        const float x = rng.range(-r.x, r.x);
        const float y = rng.range(-r.y, r.y);
        TargetShakeCameraPos = {k * x, k * y, 0};
    }
    shake->setLocalPosition(
        engine::vec::moveTowards(local, TargetShakeCameraPos, k * preset.ShakeSpeed * dt));
}

}  // namespace Torvek
