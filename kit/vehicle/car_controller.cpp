#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/vehicle_tuning.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "kit/core/action_extentions.h"
#include "kit/vehicle/car_setup_check.h"
#include "kit/vehicle/control_values.h"
#include "kit/vehicle/damageable_object.h"
#include "kit/vehicle/i_car_control.h"
#include "kit/vehicle/trailer_controller.h"
#include "kit/vehicle/wheel.h"

#include <algorithm>
#include <cmath>

namespace Torvek {

ICarControl* CarController::CarControl() const {
    if (carControlIsComponent_ && !carControlComponent_) return nullptr;
    return carControl_;
}

void CarController::SetCarControl(ICarControl* control) {
    carControl_ = control;
    auto* component = dynamic_cast<engine::Component*>(control);
    carControlIsComponent_ = component != nullptr;
    carControlComponent_.reset(component);
}

float CarController::EngineHealth() const {
    const DamageableObject* part = EngineDamageableObject.get();
    return part ? part->HealthPercent() : 1.0f;
}

float CarController::CurrentMotorTorque() const {
    const float curve = Engine.MotorTorqueFromRpmCurve.evaluate(engineRpm_ * 0.001f);
    const float boost = inBoost_ ? 1 + Engine.BoostAdditionalPower : 1.0f;
    return curve * (1 + currentTurbo_ * Engine.TurboAdditionalTorque) * boost;
}

bool CarController::InHandBrake() const {
    const ICarControl* control = CarControl();
    return control && control->HandBrake() && !blockControl_;
}

float CarController::HorizontalControl() const {
    const ICarControl* control = CarControl();
    return !control || blockControl_ ? 0.0f : SafeControlValue(control->Horizontal());
}

void CarController::SetCurrentGear(int gear) {
    if (gear == currentGear_) return;
    currentGear_ = gear;
    ActionExtentions::SafeInvoke(OnChangeGearAction, gear);
}

void CarController::NextGear() {
    const int top = static_cast<int>(Gearbox.GearsRatio.size());
    if (changeGearTimer_ > 0 || currentGear_ >= top) return;
    SetCurrentGear(currentGear_ + 1);
    changeGearTimer_ = Gearbox.ChangeUpGearTime;
    PlayBackfireWithProbability();
}

void CarController::PrevGear() {
    if (changeGearTimer_ > 0 || currentGear_ <= -1) return;
    SetCurrentGear(currentGear_ - 1);
    changeGearTimer_ = Gearbox.ChangeDownGearTime;
}

void CarController::PlayBackfireWithProbability() {
    PlayBackfireWithProbability(Engine.ProbabilityBackfire);
}

void CarController::PlayBackfireWithProbability(float probability) {
    if (random_->value() <= probability) ActionExtentions::SafeInvoke(BackFireAction);
}

void CarController::onCreated() {
    VehicleController::onCreated();
    if (const std::string problem = CarSetupCheck::Problem(*this); !problem.empty()) {
        engine::Log::error("[{0}] CarController: {1}; the car is disabled", gameObject().name(),
                           problem);
        setEnabled(false);
        return;
    }
    if (!CarControl()) {
        for (const auto& c : gameObject().components())
            if (auto* control = dynamic_cast<ICarControl*>(c.get()); control && !c->destroyed()) {
                SetCarControl(control);
                break;
            }
    }
    const size_t n = Gearbox.GearsRatio.size();
    allGearsRatio_.assign(n + 2, 0.0f);
    allGearsRatio_[0] = -(Gearbox.ReversGearRatio * Gearbox.MainRatio);
    for (size_t k = 1; k <= n; ++k)
        allGearsRatio_[k + 1] = Gearbox.GearsRatio[k - 1] * Gearbox.MainRatio;
    driveWheels_.clear();
    for (const auto& w : Wheels)
        if (w && w->DriveWheel) driveWheels_.push_back(w);
    maxMotorTorque_ = driveWheels_.empty() ? 0.0f : Engine.MaxMotorTorque / driveWheels_.size();
    boostAmount_ = Engine.BoostAmount;
    steeringWheels_.clear();
    for (const auto& w : Wheels)
        if (w && w->IsSteeringWheel()) steeringWheels_.push_back(w);
    if (SteerWheel) steerWheelStartXAngle_ = SteerWheel->localEulerAngles().x;
}

void CarController::onPhysicsStep() {
    VehicleController::onPhysicsStep();
    const float dt = fixedDeltaTime();
    EngineStep(dt);
    TransmissionStep(dt);
    BrakeStep();
    SteeringStep(dt);
    SteerWheelStep();
}

void CarController::EngineStep(float dt) {
    const ICarControl* control = CarControl();
    if (!control || blockControl_) {
        currentAcceleration_ = 0;
        currentBrake_ = 0;
    } else if (Gearbox.AutomaticGearBox && currentGear_ < 0) {
        currentAcceleration_ = SafeControlValue(control->BrakeReverse());
        currentBrake_ = SafeControlValue(control->Acceleration());
    } else {
        currentAcceleration_ = SafeControlValue(control->Acceleration());
        currentBrake_ = SafeControlValue(control->BrakeReverse());
    }
    currentAcceleration_ *= EngineHealth();

    if (inCutOff_) {
        if (cutOffTimer_ > 0) {
            cutOffTimer_ -= dt;
            engineRpm_ += (Engine.TargetCutOffRPM - engineRpm_) *
                          engine::mathf::clamp01(Engine.RPMEngineToRPMWheelsFast * dt);
        } else {
            inCutOff_ = false;
            engineRpm_ = Engine.TargetCutOffRPM;
        }
    }

    float w = 0;
    int enabled = 0;
    for (const auto& wheel : driveWheels_)
        if (wheel && wheel->enabled()) {
            w += wheel->RPM();
            ++enabled;
        }
    w = enabled > 0 ? w / enabled : Engine.MinRPM;

    engineLoad_ = 0;
    if (!inCutOff_) {
        const float ratio =
            allGearsRatio_.empty() ? 0.0f : std::abs(allGearsRatio_[CurrentGearIndex()]);
        const float t = w * currentGear_ > 0 || InHandBrake()
                            ? std::abs(w) * ratio
                            : (engineRpm_ + tuning::kFreeRevHeadroomRpm) * currentAcceleration_;
        targetRpm_ = std::clamp(t, Engine.MinRPM, Engine.MaxRPM);
        const float r = std::abs(currentAcceleration_) > 0.1f && engineRpm_ < targetRpm_
                            ? Engine.RPMEngineToRPMWheelsFast
                            : Engine.RPMEngineToRPMWheelsSlow;
        engineLoad_ = std::clamp(targetRpm_ - engineRpm_, -tuning::kEngineLoadSpanRpm,
                                 tuning::kEngineLoadSpanRpm) /
                      tuning::kEngineLoadSpanRpm * currentAcceleration_;
        engineRpm_ += (targetRpm_ - engineRpm_) * engine::mathf::clamp01(r * dt);
    }

    if (engineRpm_ >= Engine.CutOffRPM) {
        PlayBackfireWithProbability();
        inCutOff_ = true;
        cutOffTimer_ = Engine.CutOffTime;
    }

    if (Engine.EnableTurbo) {
        const float p =
            Engine.CutOffRPM > 0 ? engine::mathf::clamp01(engineRpm_ / Engine.CutOffRPM) : 0.0f;
        const float goal = changeGearTimer_ > 0 || currentAcceleration_ < 0.2f ? 0.0f : p;
        const float rate =
            goal > currentTurbo_ ? p * Engine.TurboIncreaseSpeed : Engine.TurboDecreaseSpeed;
        currentTurbo_ += (goal - currentTurbo_) * engine::mathf::clamp01(rate * dt);
    }

    if (Engine.EnableBoost && control && control->Boost() && boostAmount_ > 0 && !blockControl_) {
        inBoost_ = true;
        boostAmount_ = std::max(0.0f, boostAmount_ - dt);
    } else {
        inBoost_ = false;
    }
}

void CarController::TransmissionStep(float dt) {
    if (allGearsRatio_.empty()) return;
    if (engine::mathf::approximately(currentAcceleration_, 0.0f)) {
        for (const auto& wheel : driveWheels_)
            if (wheel) wheel->SetMotorTorque(0, false);
    } else {
        const float g = allGearsRatio_[CurrentGearIndex()];
        const float torque = changeGearTimer_ > 0 ? 0.0f
                                                  : currentAcceleration_ * CurrentMotorTorque() *
                                                        maxMotorTorque_ * g;
        const float c = g != 0 ? engineRpm_ / g : 0.0f;
        const float a = g != 0 ? std::abs(tuning::kTorqueFadeEngineRpm / g) : 0.0f;
        for (const auto& wheel : driveWheels_) {
            if (!wheel) continue;
            float wheelTorque = torque;
            const float rpm = wheel->RPM();
            if (c != 0 && c * rpm >= 0) {
                const float k = std::abs(rpm) / (a + std::abs(c));
                if (k >= 1) wheelTorque = torque * (1 - k);
            }
            wheel->SetMotorTorque(wheelTorque, false);
        }
    }

    if (changeGearTimer_ > 0) changeGearTimer_ -= dt;
    if (changeGearTimer_ > 0 || !Gearbox.AutomaticGearBox) return;

    bool blocked = false;
    bool grounded = false;
    float s = 0;
    for (const auto& wheel : driveWheels_) {
        if (!wheel) continue;
        blocked = blocked || wheel->CurrentForwardSlip() > Gearbox.MaxForwardSlipToBlockChangeGear;
        grounded = grounded || wheel->IsGrounded();
        s += wheel->RPM();
    }

    const int top = static_cast<int>(Gearbox.GearsRatio.size());
    if (grounded && !blocked && engineRpm_ > Engine.RPMToNextGear && currentGear_ >= 0 &&
        currentGear_ < top) {
        NextGear();
    } else if (currentGear_ >= 1 && (currentGear_ > 1 || engineRpm_ + 10 <= Engine.MinRPM)) {
        const float ratio = allGearsRatio_[CurrentGearIndex()];
        const float e =
            ratio != 0 ? engineRpm_ / ratio * allGearsRatio_[CurrentGearIndex() - 1] : 0.0f;
        if (Engine.RPMToNextGear > e + Engine.RPMToPrevGearDiff) PrevGear();
    }

    if (currentGear_ == 0) {
        if (currentBrake_ > 0) {
            SetCurrentGear(-1);
            return;
        }
        if (currentAcceleration_ > 0) {
            SetCurrentGear(1);
            return;
        }
    }

    if (engine::mathf::approximately(currentAcceleration_, 0.0f) &&
        (currentSpeed_ < 1 || (currentGear_ < 0 && s >= 0)))
        SetCurrentGear(0);
}

void CarController::BrakeStep() {
    if (InHandBrake()) {
        for (const auto& wheel : Wheels)
            if (wheel) wheel->SetHandBrake(true);
    } else if (currentAcceleration_ > 0 && currentBrake_ > 0) {
        for (const auto& wheel : Wheels)
            if (wheel) wheel->SetBrakeTorque(wheel->DriveWheel ? 0.0f : currentBrake_);
    } else {
        for (const auto& wheel : Wheels)
            if (wheel) wheel->SetBrakeTorque(currentBrake_);
    }
}

void CarController::SteeringStep(float dt) {
    const float va = velocityAngle_;
    const float v = currentSpeed_;
    float b = 0;
    bool help = false;
    if (std::abs(va) > 0.001f && std::abs(va) < Steer.MaxVelocityAngleForHelp &&
        v > Steer.MinSpeedForHelp && currentGear_ >= 1) {
        bool anyGrounded = false;
        for (const auto& wheel : steeringWheels_)
            if (wheel && wheel->IsGrounded()) anyGrounded = true;
        if (anyGrounded) HelpAngularVelocity();
        b = std::clamp(va * Steer.HelpDriftIntensity, -Steer.MaxSteerAngle, Steer.MaxSteerAngle);
        help = true;
    } else if (v < Steer.MinSpeedForHelp && currentAcceleration_ > 0 && currentBrake_ > 0) {
        if (engine::RigidBody* rb = RB()) {
            engine::Vec3 w = rb->angularVelocity();
            w.y = Steer.HandBrakeAngularHelpCurve.evaluate(std::abs(w.y)) * HorizontalControl() *
                  tuning::kHandBrakePivotYawRate;
            rb->setAngularVelocity(w);
        }
    }

    const float L = Steer.SteerLimitCurve.evaluate(v);
    const float f = Steer.EnableSteerLimit && v >= 1 && std::abs(va) < 90 ? L : 1.0f;
    const float t = std::clamp(b + HorizontalControl() * Steer.MaxSteerAngle * f,
                               -Steer.MaxSteerAngle, Steer.MaxSteerAngle);

    const engine::Curve* rateCurve = &Steer.SteerChangeSpeedToVelocity;
    if (help) {
        const bool towards = (prevSteerAngle_ > currentSteerAngle_ && currentSteerAngle_ > va) ||
                             (prevSteerAngle_ < currentSteerAngle_ && currentSteerAngle_ < va);
        if (!towards) rateCurve = &Steer.SteerChangeSpeedFromVelocity;
    }
    const float r = rateCurve->evaluate(std::abs(va - currentSteerAngle_));

    prevSteerAngle_ = currentSteerAngle_;
    currentSteerAngle_ = engine::mathf::moveTowards(currentSteerAngle_, t, L * r * dt);
    for (const auto& wheel : steeringWheels_)
        if (wheel) wheel->SetSteerAngle(currentSteerAngle_);
}

void CarController::HelpAngularVelocity() {
    engine::RigidBody* rb = RB();
    if (!rb) return;
    const engine::Vec3 w = rb->angularVelocity();
    const float y = w.y;
    const float g = Steer.AngularHelperCurve.evaluate(std::abs(velocityAngle_));
    const float h = HorizontalControl();
    const float c = h * y >= 0 ? Steer.PositiveChangeIntensity.evaluate(std::abs(y))
                               : Steer.OppositeChangeIntensity.evaluate(std::abs(y));
    float yNew = y + g * h * c;
    if (InHandBrake())
        yNew += Steer.HandBrakeAngularHelpCurve.evaluate(-std::abs(yNew)) * h *
                engine::mathf::clamp01(currentSpeed_ / tuning::kHandBrakeHelpFullSpeed);
    rb->setAngularVelocity(engine::Vec3(w.x, yNew, w.z));
}

void CarController::SteerWheelStep() {
    engine::Transform* wheel = SteerWheel.get();
    if (!wheel) return;
    const float turn = Steer.MaxSteerAngle != 0
                           ? currentSteerAngle_ / Steer.MaxSteerAngle * SteerWheelMaxAngle
                           : 0.0f;
    wheel->setLocalRotation(engine::rot::angleAxis(steerWheelStartXAngle_, engine::vec::right) *
                            engine::rot::angleAxis(turn, engine::Vec3(0, 0, -1)));
}

void CarController::ResetVehicle() {
    VehicleController::ResetVehicle();
    engineRpm_ = Engine.MinRPM;
    SetCurrentGear(0);
}

void CarController::onVolumeEntered(engine::Collider& other) {
    if (!TrailerConnectorMask.contains(other.gameObject().layer())) return;
    engine::RigidBody* body = other.attachedRigidBody();
    if (!body) return;
    canConnectTrailer_ = true;
    nearestTrailer_ = body->gameObject().getComponent<TrailerController>();
}

void CarController::onVolumeLeft(engine::Collider& other) {
    if (connectedTrailer_) return;
    if (!TrailerConnectorMask.contains(other.gameObject().layer())) return;
    nearestTrailer_ = nullptr;
    canConnectTrailer_ = false;
}

void CarController::TryConnectDisconnectTrailer() {
    if (!connectedTrailer_ && !nearestTrailer_) return;
    if (connectedTrailer_) {
        connectedTrailer_->ConnectVehicle(nullptr);
        connectedTrailer_ = nullptr;
    } else {
        connectedTrailer_ = nearestTrailer_;
        nearestTrailer_->ConnectVehicle(this);
    }
    ActionExtentions::SafeInvoke(OnConnectTrailer);
}

void CarController::reflect(engine::Reflector& r) {
    VehicleController::reflect(r);
    r("TrailerConnectorMask", TrailerConnectorMask);
    r("TrailerConnectorPosition", TrailerConnectorPosition);
    r("SteerWheelMaxAngle", SteerWheelMaxAngle);
    r("SteerWheel", SteerWheel);
    r("Engine", Engine);
    r("EngineDamageableObject", EngineDamageableObject);
    r("Steer", Steer);
    r("Gearbox", Gearbox);
}

}  // namespace Torvek
