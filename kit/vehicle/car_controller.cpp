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
    const float curve = Engine.MotorTorqueFromRpmCurve.evaluate(_EngineRPM * 0.001f);
    const float boost = _InBoost ? 1 + Engine.BoostAdditionalPower : 1.0f;
    return curve * (1 + _CurrentTurbo * Engine.TurboAdditionalTorque) * boost;
}

bool CarController::InHandBrake() const {
    const ICarControl* control = CarControl();
    return control && control->HandBrake() && !BlockControl;
}

float CarController::HorizontalControl() const {
    const ICarControl* control = CarControl();
    return !control || BlockControl ? 0.0f : SafeControlValue(control->Horizontal());
}

void CarController::SetCurrentGear(int gear) {
    if (gear == _CurrentGear) return;
    _CurrentGear = gear;
    ActionExtentions::SafeInvoke(OnChangeGearAction, gear);
}

void CarController::NextGear() {
    const int top = static_cast<int>(Gearbox.GearsRatio.size());
    if (_ChangeGearTimer > 0 || _CurrentGear >= top) return;
    SetCurrentGear(_CurrentGear + 1);
    _ChangeGearTimer = Gearbox.ChangeUpGearTime;
    PlayBackfireWithProbability();
}

void CarController::PrevGear() {
    if (_ChangeGearTimer > 0 || _CurrentGear <= -1) return;
    SetCurrentGear(_CurrentGear - 1);
    _ChangeGearTimer = Gearbox.ChangeDownGearTime;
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
    _AllGearsRatio.assign(n + 2, 0.0f);
    _AllGearsRatio[0] = -(Gearbox.ReversGearRatio * Gearbox.MainRatio);
    for (size_t k = 1; k <= n; ++k)
        _AllGearsRatio[k + 1] = Gearbox.GearsRatio[k - 1] * Gearbox.MainRatio;
    _DriveWheels.clear();
    for (const auto& w : Wheels)
        if (w && w->DriveWheel) _DriveWheels.push_back(w);
    _MaxMotorTorque = _DriveWheels.empty() ? 0.0f : Engine.MaxMotorTorque / _DriveWheels.size();
    _BoostAmount = Engine.BoostAmount;
    _SteeringWheels.clear();
    for (const auto& w : Wheels)
        if (w && w->IsSteeringWheel()) _SteeringWheels.push_back(w);
    if (SteerWheel) _SteerWheelStartXAngle = SteerWheel->localEulerAngles().x;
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
    if (!control || BlockControl) {
        _CurrentAcceleration = 0;
        _CurrentBrake = 0;
    } else if (Gearbox.AutomaticGearBox && _CurrentGear < 0) {
        _CurrentAcceleration = SafeControlValue(control->BrakeReverse());
        _CurrentBrake = SafeControlValue(control->Acceleration());
    } else {
        _CurrentAcceleration = SafeControlValue(control->Acceleration());
        _CurrentBrake = SafeControlValue(control->BrakeReverse());
    }
    _CurrentAcceleration *= EngineHealth();

    if (_InCutOff) {
        if (_CutOffTimer > 0) {
            _CutOffTimer -= dt;
            _EngineRPM += (Engine.TargetCutOffRPM - _EngineRPM) *
                          engine::mathf::clamp01(Engine.RPMEngineToRPMWheelsFast * dt);
        } else {
            _InCutOff = false;
            _EngineRPM = Engine.TargetCutOffRPM;
        }
    }

    float w = 0;
    int enabled = 0;
    for (const auto& wheel : _DriveWheels)
        if (wheel && wheel->enabled()) {
            w += wheel->RPM();
            ++enabled;
        }
    w = enabled > 0 ? w / enabled : Engine.MinRPM;

    _EngineLoad = 0;
    if (!_InCutOff) {
        const float ratio =
            _AllGearsRatio.empty() ? 0.0f : std::abs(_AllGearsRatio[CurrentGearIndex()]);
        const float t = w * _CurrentGear > 0 || InHandBrake()
                            ? std::abs(w) * ratio
                            : (_EngineRPM + tuning::kFreeRevHeadroomRpm) * _CurrentAcceleration;
        _TargetRPM = std::clamp(t, Engine.MinRPM, Engine.MaxRPM);
        const float r = std::abs(_CurrentAcceleration) > 0.1f && _EngineRPM < _TargetRPM
                            ? Engine.RPMEngineToRPMWheelsFast
                            : Engine.RPMEngineToRPMWheelsSlow;
        _EngineLoad = std::clamp(_TargetRPM - _EngineRPM, -tuning::kEngineLoadSpanRpm,
                                 tuning::kEngineLoadSpanRpm) /
                      tuning::kEngineLoadSpanRpm * _CurrentAcceleration;
        _EngineRPM += (_TargetRPM - _EngineRPM) * engine::mathf::clamp01(r * dt);
    }

    if (_EngineRPM >= Engine.CutOffRPM) {
        PlayBackfireWithProbability();
        _InCutOff = true;
        _CutOffTimer = Engine.CutOffTime;
    }

    if (Engine.EnableTurbo) {
        const float p =
            Engine.CutOffRPM > 0 ? engine::mathf::clamp01(_EngineRPM / Engine.CutOffRPM) : 0.0f;
        const float goal = _ChangeGearTimer > 0 || _CurrentAcceleration < 0.2f ? 0.0f : p;
        const float rate =
            goal > _CurrentTurbo ? p * Engine.TurboIncreaseSpeed : Engine.TurboDecreaseSpeed;
        _CurrentTurbo += (goal - _CurrentTurbo) * engine::mathf::clamp01(rate * dt);
    }

    if (Engine.EnableBoost && control && control->Boost() && _BoostAmount > 0 && !BlockControl) {
        _InBoost = true;
        _BoostAmount = std::max(0.0f, _BoostAmount - dt);
    } else {
        _InBoost = false;
    }
}

void CarController::TransmissionStep(float dt) {
    if (_AllGearsRatio.empty()) return;
    if (engine::mathf::approximately(_CurrentAcceleration, 0.0f)) {
        for (const auto& wheel : _DriveWheels)
            if (wheel) wheel->SetMotorTorque(0, false);
    } else {
        const float g = _AllGearsRatio[CurrentGearIndex()];
        const float torque = _ChangeGearTimer > 0 ? 0.0f
                                                  : _CurrentAcceleration * CurrentMotorTorque() *
                                                        _MaxMotorTorque * g;
        const float c = g != 0 ? _EngineRPM / g : 0.0f;
        const float a = g != 0 ? std::abs(tuning::kTorqueFadeEngineRpm / g) : 0.0f;
        for (const auto& wheel : _DriveWheels) {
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

    if (_ChangeGearTimer > 0) _ChangeGearTimer -= dt;
    if (_ChangeGearTimer > 0 || !Gearbox.AutomaticGearBox) return;

    bool blocked = false;
    bool grounded = false;
    float s = 0;
    for (const auto& wheel : _DriveWheels) {
        if (!wheel) continue;
        blocked = blocked || wheel->CurrentForwardSlip() > Gearbox.MaxForwardSlipToBlockChangeGear;
        grounded = grounded || wheel->IsGrounded();
        s += wheel->RPM();
    }

    const int top = static_cast<int>(Gearbox.GearsRatio.size());
    if (grounded && !blocked && _EngineRPM > Engine.RPMToNextGear && _CurrentGear >= 0 &&
        _CurrentGear < top) {
        NextGear();
    } else if (_CurrentGear >= 1 && (_CurrentGear > 1 || _EngineRPM + 10 <= Engine.MinRPM)) {
        const float ratio = _AllGearsRatio[CurrentGearIndex()];
        const float e =
            ratio != 0 ? _EngineRPM / ratio * _AllGearsRatio[CurrentGearIndex() - 1] : 0.0f;
        if (Engine.RPMToNextGear > e + Engine.RPMToPrevGearDiff) PrevGear();
    }

    if (_CurrentGear == 0) {
        if (_CurrentBrake > 0) {
            SetCurrentGear(-1);
            return;
        }
        if (_CurrentAcceleration > 0) {
            SetCurrentGear(1);
            return;
        }
    }

    if (engine::mathf::approximately(_CurrentAcceleration, 0.0f) &&
        (_CurrentSpeed < 1 || (_CurrentGear < 0 && s >= 0)))
        SetCurrentGear(0);
}

void CarController::BrakeStep() {
    if (InHandBrake()) {
        for (const auto& wheel : Wheels)
            if (wheel) wheel->SetHandBrake(true);
    } else if (_CurrentAcceleration > 0 && _CurrentBrake > 0) {
        for (const auto& wheel : Wheels)
            if (wheel) wheel->SetBrakeTorque(wheel->DriveWheel ? 0.0f : _CurrentBrake);
    } else {
        for (const auto& wheel : Wheels)
            if (wheel) wheel->SetBrakeTorque(_CurrentBrake);
    }
}

void CarController::SteeringStep(float dt) {
    const float va = _VelocityAngle;
    const float v = _CurrentSpeed;
    float b = 0;
    bool help = false;
    if (std::abs(va) > 0.001f && std::abs(va) < Steer.MaxVelocityAngleForHelp &&
        v > Steer.MinSpeedForHelp && _CurrentGear >= 1) {
        bool anyGrounded = false;
        for (const auto& wheel : _SteeringWheels)
            if (wheel && wheel->IsGrounded()) anyGrounded = true;
        if (anyGrounded) HelpAngularVelocity();
        b = std::clamp(va * Steer.HelpDriftIntensity, -Steer.MaxSteerAngle, Steer.MaxSteerAngle);
        help = true;
    } else if (v < Steer.MinSpeedForHelp && _CurrentAcceleration > 0 && _CurrentBrake > 0) {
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
        const bool towards = (_PrevSteerAngle > _CurrentSteerAngle && _CurrentSteerAngle > va) ||
                             (_PrevSteerAngle < _CurrentSteerAngle && _CurrentSteerAngle < va);
        if (!towards) rateCurve = &Steer.SteerChangeSpeedFromVelocity;
    }
    const float r = rateCurve->evaluate(std::abs(va - _CurrentSteerAngle));

    _PrevSteerAngle = _CurrentSteerAngle;
    _CurrentSteerAngle = engine::mathf::moveTowards(_CurrentSteerAngle, t, L * r * dt);
    for (const auto& wheel : _SteeringWheels)
        if (wheel) wheel->SetSteerAngle(_CurrentSteerAngle);
}

void CarController::HelpAngularVelocity() {
    engine::RigidBody* rb = RB();
    if (!rb) return;
    const engine::Vec3 w = rb->angularVelocity();
    const float y = w.y;
    const float g = Steer.AngularHelperCurve.evaluate(std::abs(_VelocityAngle));
    const float h = HorizontalControl();
    const float c = h * y >= 0 ? Steer.PositiveChangeIntensity.evaluate(std::abs(y))
                               : Steer.OppositeChangeIntensity.evaluate(std::abs(y));
    float yNew = y + g * h * c;
    if (InHandBrake())
        yNew += Steer.HandBrakeAngularHelpCurve.evaluate(-std::abs(yNew)) * h *
                engine::mathf::clamp01(_CurrentSpeed / tuning::kHandBrakeHelpFullSpeed);
    rb->setAngularVelocity(engine::Vec3(w.x, yNew, w.z));
}

void CarController::SteerWheelStep() {
    engine::Transform* wheel = SteerWheel.get();
    if (!wheel) return;
    const float turn = Steer.MaxSteerAngle != 0
                           ? _CurrentSteerAngle / Steer.MaxSteerAngle * SteerWheelMaxAngle
                           : 0.0f;
    wheel->setLocalRotation(engine::rot::angleAxis(_SteerWheelStartXAngle, engine::vec::right) *
                            engine::rot::angleAxis(turn, engine::Vec3(0, 0, -1)));
}

void CarController::ResetVehicle() {
    VehicleController::ResetVehicle();
    _EngineRPM = Engine.MinRPM;
    SetCurrentGear(0);
}

void CarController::onVolumeEntered(engine::Collider& other) {
    if (!TrailerConnectorMask.contains(other.gameObject().layer())) return;
    engine::RigidBody* body = other.attachedRigidBody();
    if (!body) return;
    _CanConnectTrailer = true;
    _NearestTrailer = body->gameObject().getComponent<TrailerController>();
}

void CarController::onVolumeLeft(engine::Collider& other) {
    if (_ConnectedTrailer) return;
    if (!TrailerConnectorMask.contains(other.gameObject().layer())) return;
    _NearestTrailer = nullptr;
    _CanConnectTrailer = false;
}

void CarController::TryConnectDisconnectTrailer() {
    if (!_ConnectedTrailer && !_NearestTrailer) return;
    if (_ConnectedTrailer) {
        _ConnectedTrailer->ConnectVehicle(nullptr);
        _ConnectedTrailer = nullptr;
    } else {
        _ConnectedTrailer = _NearestTrailer;
        _NearestTrailer->ConnectVehicle(this);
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
