/*
 * Sets up the chase camera and decides which view it takes. onCreated snaps to the first preset;
 * StartRoutine then waits for a vehicle, places the rig on it, listens for reset and view-change
 * events, and restores the stored preset. A preset is applied either at once by
 * UpdateActiveCamera(true) or by the glide in SoftMoveRoutine, and both aim for the pose that
 * ViewPosition works out with a coupled trailer in frame. TargetPoint supplies the aim, while
 * LocalCameraPos and RayDistance carry the chosen pose to the obstacle check.
 */
#include "kit/player/camera_controller.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_button.h"
#include "kit/core/extensions.h"
#include "kit/player/camera_framing.h"
#include "kit/player/camera_math.h"
#include "kit/player/mobile_ui.h"
#include "kit/player/user_input.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/trailer_controller.h"
#include "kit/vehicle/vehicle_controller.h"

#include <cmath>
#include <string>

namespace Torvek {

namespace {

using engine::Quat;
using engine::Vec3;

// A towed rig is framed for the narrowest screens a phone is held at
// (16:9), filling at most this share of the picture's half-height, so the
// trailer stays clear of the bottom edge and the road ahead shows.
constexpr float kFramedAspect = 16.0f / 9.0f;
// It scales the tangent of the half field of view, and so narrows the allowed width too: at 60
// degrees 0.577 becomes 0.49, and the half-width limit is 0.87.
constexpr float kFramedFill = 0.85f;
// m: closer than this the aim has arrived at the rig's centre.
constexpr float kRigOffsetSnap = 0.001f;

// Ends one subscription and forgets its source. eventOf downcasts without a check, so a source
// must be paired with the function for the type it was bound with.
template <class... A>
void drop(engine::Ref<engine::Component>& source, engine::Subscription& sub,
          engine::Event<A...>& (*eventOf)(engine::Component&)) {
    // The event is reached through the source, so this has to come before the reset; a source that
    // is gone or was never bound is skipped.
    if (engine::Component* c = source.get()) eventOf(*c).unsubscribe(sub);
    source.reset();
    sub = {};
}

engine::Event<>& trailerEvent(engine::Component& c) {
    return static_cast<CarController&>(c).OnConnectTrailer;
}
engine::Event<>& resetEvent(engine::Component& c) {
    return static_cast<VehicleController&>(c).ResetVehicleAction;
}
engine::Event<>& viewEvent(engine::Component& c) {
    return static_cast<UserInput&>(c).OnChangeViewAction;
}
engine::Event<>& clickEvent(engine::Component& c) {
    return static_cast<engine::UIButton&>(c).onClick;
}

// Flattening the direction first keeps a car on a slope from tilting the yaw pivot.
Quat yawAlong(const Vec3& direction) {
    return engine::rot::lookRotation(VectorExtentions::ZeroHeight(direction), engine::vec::up);
}

}  // namespace

// Null while the index is -1 or outside the list. The pointer goes into CameraPresets and does not
// survive a reallocation of that vector.
const CameraPreset* CameraController::ActivePreset() const {
    if (ActivePresetIndex < 0 || ActivePresetIndex >= static_cast<int>(CameraPresets.size()))
        return nullptr;
    return &CameraPresets[static_cast<size_t>(ActivePresetIndex)];
}

void CameraController::SetRandom(engine::Random* random) {
    random_ = random;
}

bool CameraController::Initialize(VehicleController* vehicle) {
    // A camera handed another car must first let go of the old one, or that car's couplings would
    // still start glides here.
    drop(trailerSource_, trailerSub_, &trailerEvent);
    InitializePlayer::Initialize(vehicle);
    if (IsInitialized())
        if (CarController* car = Car()) {
            trailerSource_.reset(car);
            trailerSub_ = car->OnConnectTrailer.subscribe([this] { SoftMoveCamera(); });
        }
    return IsInitialized();
}

void CameraController::onCreated() {
    for (CameraPreset& p : CameraPresets) p.Init();
    if (CameraPresets.empty()) {
        engine::Log::error("[CameraController] No camera presets on {0}", gameObject().name());
        return;
    }
    // Until here the index is -1, which makes ActivePreset null and the per-frame work return
    // early; an empty list leaves it so.
    ActivePresetIndex = 0;
    UpdateActiveCamera(true);
}

void CameraController::onFirstFrame() {
    startRoutine(StartRoutine());
}

engine::Routine CameraController::StartRoutine() {
    // A vehicle set in advance is bound here; otherwise the loop looks once a frame until there is
    // one.
    if (TargetVehicle && !IsInitialized()) Initialize(TargetVehicle.get());
    while (!Vehicle()) co_await engine::NextFrame{};

    VehicleController* vehicle = Vehicle();
    // The rig starts on the aim with the previous point equal to it, so the first follow step sees
    // no jump.
    PrevTargetPoint = TargetPoint();
    transform().setPosition(PrevTargetPoint);
    TargetHorizontalRotation = yawAlong(vehicle->transform().forward());
    if (auto* h = HorizontalRotation.get()) h->setRotation(TargetHorizontalRotation);
    if (auto* v = VerticalRotation.get()) v->setLocalRotation(engine::rot::identity);
    transform().setRotation(engine::rot::identity);
    drop(resetSource_, resetSub_, &resetEvent);
    resetSource_.reset(vehicle);
    resetSub_ = vehicle->ResetVehicleAction.subscribe([this] { OnResetCar(); });

    for (;;) {
        // Read anew each frame, since the driver may arrive later than the car.
        CarController* car = Car();
        if (!car) co_return;  // a trailer or other vehicle: no driver to listen to
        if (car->CarControl()) break;
        co_await engine::NextFrame{};
    }
    // A driver that is not a UserInput leaves UserControl empty, and UpdateRotationTargets then
    // reads no view input.
    if (auto* input = dynamic_cast<UserInput*>(Car()->CarControl())) {
        UserControl.reset(input);
        viewSource_.reset(input);
        viewSub_ = input->OnChangeViewAction.subscribe([this] { SetNextCamera(); });
    }
    if (MobileUI* ui = MobileUI::Instance())
        if (engine::UIButton* b = ui->ChangeViewButton.get()) {
            viewButton_.reset(b);
            viewButtonSub_ = b->onClick.subscribe([this] { SetNextCamera(); });
        }
    if (CameraPresets.empty()) co_return;
    const int stored = engine::Prefs::GetInt("CameraIndex" + std::to_string(PlayerIndex), 0);
    // Presets removed from the rig since the choice was stored: start with the first.
    ActivePresetIndex = stored >= 0 && stored < static_cast<int>(CameraPresets.size()) ? stored : 0;
    // Redoes the pose from onCreated, now with the car's size known, and snaps so that no glide
    // away from preset 0 is seen.
    UpdateActiveCamera(true);
}

// Zero without a car, so presets are then posed for size 0. A car of 4.5 with a trailer of 6 gives
// 10.5.
float CameraController::TargetSize() const {
    const CarController* car = Car();
    if (!car) return 0;
    // A coupled trailer makes the whole thing longer to frame.
    const TrailerController* trailer = car->ConnectedTrailer();
    return car->Size() + (trailer ? trailer->Size() : 0.0f);
}

const TrailerController* CameraController::FramedTrailer(const CameraPreset* preset) const {
    const CarController* car = Car();
    const TrailerController* trailer = car ? car->ConnectedTrailer() : nullptr;
    if (!trailer || !preset) return nullptr;
    // A view from on board (the bonnet) sits inside the car's box and looks
    // ahead: it has no trailer to frame.
    const Vec3 p = preset->GetLocalPosition(TargetSize());
    const Vec3 half = car->Bounds().extents();
    // On board means inside on all three axes: with half extents (1, 0.7, 2.2) a view at (0, 0.5,
    // 1) is inside, while (0, 2, -6) is outside and has the trailer framed.
    if (std::abs(p.x) < half.x && std::abs(p.y) < half.y && std::abs(p.z) < half.z) return nullptr;
    return trailer;
}

Vec3 CameraController::RigOffsetGoal() const {
    const TrailerController* trailer = FramedTrailer(ActivePreset());
    if (!trailer) return {0, 0, 0};
    const CarController* car = Car();
    const engine::Aabb& body = car->Bounds();
    // The box reaches back by the trailer's length, so its middle moves by half of that: a car
    // from z -2 to 2 with a trailer 4 long gives -6 to 2 and an offset of -2. A trailer taller
    // than the car raises the aim as well.
    return CameraFraming::RigBox(body, trailer->Bounds()).center() - body.center();
}

Vec3 CameraController::ViewPosition(const CameraPreset& preset) const {
    const float size = TargetSize();
    const Vec3 p = preset.GetLocalPosition(size);
    const TrailerController* trailer = FramedTrailer(&preset);
    if (!trailer) return p;
    const CarController* car = Car();
    const engine::Aabb rig = CameraFraming::RigBox(car->Bounds(), trailer->Bounds());
    // Scaling p changes only the distance; the direction from the aim and the preset's rotation
    // stay as they are.
    return p * CameraFraming::FitScale(rig.extents(), p, preset.GetLocalRotation(size),
                                       preset.StandardFOV, kFramedAspect, kFramedFill);
}

Vec3 CameraController::TargetPoint() {
    VehicleController* v = Vehicle();
    engine::RigidBody* rb = v ? v->RB() : nullptr;
    // Without a rigid body the aim is the rig's own position, so the rig stays put.
    if (!rb) return transform().position();
    const uint64_t frame = world()->time().frameCount;
    // The glide below must advance once per frame although several methods ask for the point, so
    // later calls get the stored one.
    if (CurrentFrame == frame) return targetPoint_;
    // The aim glides to the middle of car and trailer as they couple, and
    // back as they part.
    const Vec3 goal = RigOffsetGoal();
    // With a frame of 0.02 s and a speed of 5, a tenth of the remaining gap is closed.
    rigOffset_ +=
        (goal - rigOffset_) * MathExtentions::Clamp(world()->time().deltaTime * ChangeCameraSpeed);
    // Closing a share of the gap never quite finishes, so the last millimetre is jumped.
    if (engine::vec::sqrMagnitude(goal - rigOffset_) < kRigOffsetSnap * kRigOffsetSnap)
        rigOffset_ = goal;
    // The offset is added in car space so that it turns with the car; the velocity below is added
    // to the world point.
    Vec3 p = v->transform().transformPoint(v->Bounds().center() + rigOffset_);
    const CameraPreset* preset = ActivePreset();
    if (preset && preset->EnableVelocityOffset) p += rb->velocity() * preset->VelocityMultiplier;
    targetPoint_ = p;
    CurrentFrame = frame;
    return p;
}

// Both modes refresh the distance threshold used by UpdateRotationTargets. With false nothing
// moves, as the caller starts a glide; with true the view jumps to the preset.
void CameraController::UpdateActiveCamera(bool fastCameraRotation) {
    const CameraPreset* preset = ActivePreset();
    if (!preset) return;
    SqrMinDistance = preset->MinDistanceForRotation * preset->MinDistanceForRotation;
    if (!fastCameraRotation) return;
    // A preset without rotation leaves the pivots alone here; the frame update eases them to
    // identity.
    if (preset->EnableRotation) {
        VehicleController* v = Vehicle();
        const Quat yaw = v ? yawAlong(v->transform().forward()) : engine::rot::identity;
        TargetHorizontalRotation = yaw;
        if (auto* h = HorizontalRotation.get()) h->setRotation(yaw);
        TargetVerticalRotation = 0;
        if (auto* vr = VerticalRotation.get()) vr->setLocalRotation(engine::rot::identity);
    }
    const float size = TargetSize();
    // Taken at once, or TargetPoint would go on gliding the aim after the view had jumped.
    rigOffset_ = RigOffsetGoal();
    if (auto* view = CameraViewTransform.get()) {
        view->setLocalPosition(ViewPosition(*preset));
        view->setLocalRotation(preset->GetLocalRotation(size));
        LocalCameraPos = view->localPosition();
    } else {
        LocalCameraPos = ViewPosition(*preset);
    }
    RayDistance = engine::vec::magnitude(LocalCameraPos);
}

void CameraController::SetNextCamera() {
    if (CameraPresets.empty()) return;
    // The upper bound is the last index, so three presets pass 0 and 2.
    ActivePresetIndex = MathExtentions::Repeat(ActivePresetIndex + 1, 0,
                                               static_cast<int>(CameraPresets.size()) - 1);
    engine::Prefs::SetInt("CameraIndex" + std::to_string(PlayerIndex), ActivePresetIndex);
    SoftMoveCamera();
}

// Also runs when the trailer event fires: the preset is the same, but its pose may have changed.
void CameraController::SoftMoveCamera() {
    UpdateActiveCamera(false);
    // Two glides would both write the view's pose. The new one starts from wherever the old one
    // left it.
    if (SoftMoveCameraCoroutine) stopRoutine(SoftMoveCameraCoroutine);
    SoftMoveCameraCoroutine = {};
    if (!ActivePreset() || !CameraViewTransform) return;
    SoftMoveCameraCoroutine = startRoutine(SoftMoveRoutine());
}

engine::Routine CameraController::SoftMoveRoutine() {
    engine::Transform* view = CameraViewTransform.get();
    // SoftMoveCamera has already checked preset and view. The goal is fixed for the whole glide; a
    // change of preset starts another.
    const CameraPreset* preset = ActivePreset();
    const float size = TargetSize();
    const Vec3 gp = ViewPosition(*preset);
    const Quat gr = preset->GetLocalRotation(size);
    Vec3 cp = view->localPosition();
    Quat cr = view->localRotation();
    // Works on its own copies, so obstacle and g-force changes in between do not disturb it.
    for (;;) {
        // Fetched again after each wait, as the transform may be gone by then.
        view = CameraViewTransform.get();
        if (!view) co_return;
        if (engine::vec::approxEqual(cp, gp) && engine::rot::approxEqual(cr, gr)) {
            RayDistance = engine::vec::magnitude(view->localPosition());
            // The empty id hands the obstacle check and g-force offset back to onFrameEnd.
            SoftMoveCameraCoroutine = {};
            co_return;
        }
        const float t = world()->time().deltaTime * ChangeCameraSpeed;
        cp += (gp - cp) * MathExtentions::Clamp(t);
        cr = engine::rot::lerp(cr, gr, t);
        view->setLocalPosition(cp);
        view->setLocalRotation(cr);
        // CheckObstacles puts the view back to LocalCameraPos when nothing is hit, so this has to
        // keep up with the glide.
        LocalCameraPos = view->localPosition();
        RayDistance = engine::vec::magnitude(LocalCameraPos) + DistanceToObstacle;
        if (!CheckObstacles()) ApplyGForce();
        co_await engine::EndOfFrame{};
    }
}

void CameraController::OnResetCar() {
    const Vec3 p = TargetPoint();
    transform().setPosition(p);
    // Without this the next follow step would read the jump as speed and fling the rig.
    PrevTargetPoint = p;
    const CameraPreset* preset = ActivePreset();
    if (preset && preset->EnableRotation) UpdateActiveCamera(true);
}

// With a UserInput bound and a rotating preset, UpdateRotationTargets overwrites this flag each
// frame.
void CameraController::OnStartRotateCamera(engine::Vec2) {
    ManualRotation = true;
}

void CameraController::OnEndRotateCamera(engine::Vec2) {
    ManualRotation = false;
}

// The callbacks capture this, so none may stay subscribed once the component is gone.
void CameraController::onRemoved() {
    drop(viewSource_, viewSub_, &viewEvent);
    drop(viewButton_, viewButtonSub_, &clickEvent);
    drop(trailerSource_, trailerSub_, &trailerEvent);
    drop(resetSource_, resetSub_, &resetEvent);
}

void CameraController::reflect(engine::Reflector& r) {
    InitializePlayer::reflect(r);
    r("CameraPresets", CameraPresets);
    r("HorizontalRotation", HorizontalRotation);
    r("VerticalRotation", VerticalRotation);
    r("CameraViewTransform", CameraViewTransform);
    r("CameraShakeTransform", CameraShakeTransform);
    r("MainCamera", MainCamera);
    r("ChangeCameraSpeed", ChangeCameraSpeed);
    r("DistanceAfterMouseMove", DistanceAfterMouseMove);
    r("ObstacleMask", ObstacleMask);
    r("DistanceToObstacle", DistanceToObstacle);
    r("SpeedWindSource", SpeedWindSource);
    r("WindSoundStartSpeed", WindSoundStartSpeed);
    r("WindSoundMaxSpeed", WindSoundMaxSpeed);
    r("WindSoundStartPitch", WindSoundStartPitch);
    r("WindSoundMaxPitch", WindSoundMaxPitch);
}

}  // namespace Torvek
