/*
 * Drives the car through a chain of steps that hand their results on in drive_. EngineStep turns
 * the pedals into throttle, brake and engine speed; TransmissionStep reads these to set wheel
 * torque and choose the gear, and BrakeStep and SteeringStep reuse the same pedal values. The gear
 * chosen in one step decides how the next one reads the pedals. onCreated has to run first, since
 * it builds the ratio table and the wheel lists that the steps walk. Trailer coupling stands
 * apart: volume events note a candidate and TryConnectDisconnectTrailer acts on it.
 */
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
    // The raw pointer of a destroyed component would dangle, so the tracked reference decides
    // here. A control that is not a component has no such tracking and must outlive its use or be
    // replaced first.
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
    // The curve's input is in thousands of rpm, so 3500 rpm is looked up at 3.5. With a curve
    // value of 0.9, turbo at 0.5 and TurboAdditionalTorque 0.4, the result is 0.9 * 1.2 = 1.08
    // before boost.
    const float curve = Engine.MotorTorqueFromRpmCurve.evaluate(drive_.engineRpm * 0.001f);
    const float boost = drive_.inBoost ? 1 + Engine.BoostAdditionalPower : 1.0f;
    return curve * (1 + drive_.currentTurbo * Engine.TurboAdditionalTorque) * boost;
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
    if (gear == drive_.currentGear) return;
    drive_.currentGear = gear;
    ActionExtentions::SafeInvoke(OnChangeGearAction, gear);
}

void CarController::NextGear() {
    const int top = static_cast<int>(Gearbox.GearsRatio.size());
    // A shift in progress blocks the next one, and with five ratios gear 5 is the last. The timer
    // is set after SetCurrentGear, so listeners are told of the new gear before it starts.
    if (drive_.changeGearTimer > 0 || drive_.currentGear >= top) return;
    SetCurrentGear(drive_.currentGear + 1);
    drive_.changeGearTimer = Gearbox.ChangeUpGearTime;
    PlayBackfireWithProbability();
}

void CarController::PrevGear() {
    if (drive_.changeGearTimer > 0 || drive_.currentGear <= -1) return;
    SetCurrentGear(drive_.currentGear - 1);
    drive_.changeGearTimer = Gearbox.ChangeDownGearTime;
}

void CarController::PlayBackfireWithProbability() {
    PlayBackfireWithProbability(Engine.ProbabilityBackfire);
}

void CarController::PlayBackfireWithProbability(float probability) {
    if (random_->value() <= probability) ActionExtentions::SafeInvoke(BackFireAction);
}

void CarController::onCreated() {
    VehicleController::onCreated();
    // Leaving here keeps allGearsRatio_ empty, the state that EngineStep and TransmissionStep test
    // for before they index it.
    if (const std::string problem = CarSetupCheck::Problem(*this); !problem.empty()) {
        engine::Log::error("[{0}] CarController: {1}; the car is disabled", gameObject().name(),
                           problem);
        setEnabled(false);
        return;
    }
    // A control set before creation is kept; otherwise the first live component on this object
    // that implements ICarControl is taken.
    if (!CarControl()) {
        for (const auto& c : gameObject().components())
            if (auto* control = dynamic_cast<ICarControl*>(c.get()); control && !c->destroyed()) {
                SetCarControl(control);
                break;
            }
    }
    // The table is indexed by gear + 1: reverse at 0 with a negative ratio, neutral at 1 with 0,
    // first gear at 2. Gears {3, 2} with main ratio 4 and reverse ratio 3 give {-12, 0, 12, 8}.
    const size_t n = Gearbox.GearsRatio.size();
    allGearsRatio_.assign(n + 2, 0.0f);
    allGearsRatio_[0] = -(Gearbox.ReversGearRatio * Gearbox.MainRatio);
    for (size_t k = 1; k <= n; ++k)
        allGearsRatio_[k + 1] = Gearbox.GearsRatio[k - 1] * Gearbox.MainRatio;
    driveWheels_.clear();
    for (const auto& w : Wheels)
        if (w && w->DriveWheel) driveWheels_.push_back(w);
    // The engine's torque is split evenly: 300 over two drive wheels is 150 each.
    drive_.maxMotorTorque =
        driveWheels_.empty() ? 0.0f : Engine.MaxMotorTorque / driveWheels_.size();
    drive_.boostAmount = Engine.BoostAmount;
    steeringWheels_.clear();
    for (const auto& w : Wheels)
        if (w && w->IsSteeringWheel()) steeringWheels_.push_back(w);
    if (SteerWheel) steerWheelStartXAngle_ = SteerWheel->localEulerAngles().x;
}

void CarController::onPhysicsStep() {
    // The base step comes first because SteeringStep works from the speed and slide angle it
    // keeps.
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
        drive_.currentAcceleration = 0;
        drive_.currentBrake = 0;
    } else if (Gearbox.AutomaticGearBox && drive_.currentGear < 0) {
        // In automatic reverse the pedals trade places: the brake pedal drives the car backwards
        // and the accelerator slows it. A manual gearbox keeps them as they are.
        drive_.currentAcceleration = SafeControlValue(control->BrakeReverse());
        drive_.currentBrake = SafeControlValue(control->Acceleration());
    } else {
        drive_.currentAcceleration = SafeControlValue(control->Acceleration());
        drive_.currentBrake = SafeControlValue(control->BrakeReverse());
    }
    drive_.currentAcceleration *= EngineHealth();

    if (drive_.inCutOff) {
        // During the cut the speed eases towards TargetCutOffRPM and ignores the pedal. When the
        // timer has run out, the speed is set to that target and the normal update below resumes
        // in the same step.
        if (drive_.cutOffTimer > 0) {
            drive_.cutOffTimer -= dt;
            drive_.engineRpm += (Engine.TargetCutOffRPM - drive_.engineRpm) *
                                engine::mathf::clamp01(Engine.RPMEngineToRPMWheelsFast * dt);
        } else {
            drive_.inCutOff = false;
            drive_.engineRpm = Engine.TargetCutOffRPM;
        }
    }

    float w = 0;
    int enabled = 0;
    for (const auto& ref : driveWheels_)
        if (const Wheel* wheel = ref.get(); wheel && wheel->enabled()) {
            w += wheel->RPM();
            ++enabled;
        }
    // The mean covers enabled drive wheels only; with none left, MinRPM stands in for the wheel
    // speed.
    w = enabled > 0 ? w / enabled : Engine.MinRPM;

    drive_.engineLoad = 0;
    if (!drive_.inCutOff) {
        const float ratio =
            allGearsRatio_.empty() ? 0.0f : std::abs(allGearsRatio_[CurrentGearIndex()]);
        // When the wheels turn the way the gear drives, or the hand brake is on, they dictate
        // engine speed: 500 wheel rpm at ratio 8 asks for 4000. In neutral, at rest or rolling
        // against the gear, the throttle revs the engine freely instead.
        const float t =
            w * drive_.currentGear > 0 || InHandBrake()
                ? std::abs(w) * ratio
                : (drive_.engineRpm + tuning::kFreeRevHeadroomRpm) * drive_.currentAcceleration;
        // std::clamp requires MinRPM not to exceed MaxRPM.
        drive_.targetRpm = std::clamp(t, Engine.MinRPM, Engine.MaxRPM);
        const float r =
            std::abs(drive_.currentAcceleration) > 0.1f && drive_.engineRpm < drive_.targetRpm
                ? Engine.RPMEngineToRPMWheelsFast
                : Engine.RPMEngineToRPMWheelsSlow;
        // Load is measured before the engine speed moves, so it reflects the gap this step began
        // with. A gap of half the span at full throttle gives 0.5; without throttle it is 0.
        drive_.engineLoad = std::clamp(drive_.targetRpm - drive_.engineRpm,
                                       -tuning::kEngineLoadSpanRpm, tuning::kEngineLoadSpanRpm) /
                            tuning::kEngineLoadSpanRpm * drive_.currentAcceleration;
        drive_.engineRpm += (drive_.targetRpm - drive_.engineRpm) * engine::mathf::clamp01(r * dt);
    }

    // This is tested during the cut as well, so the timer restarts and another backfire is rolled
    // until the speed falls below CutOffRPM. TargetCutOffRPM therefore has to lie below CutOffRPM
    // for the cut to end.
    if (drive_.engineRpm >= Engine.CutOffRPM) {
        PlayBackfireWithProbability();
        drive_.inCutOff = true;
        drive_.cutOffTimer = Engine.CutOffTime;
    }

    if (Engine.EnableTurbo) {
        const float p = Engine.CutOffRPM > 0
                            ? engine::mathf::clamp01(drive_.engineRpm / Engine.CutOffRPM)
                            : 0.0f;
        // A shift or a throttle below 0.2 lets the turbo run down. Otherwise it builds towards the
        // engine's share of CutOffRPM, and that share also scales the rate, so low revs build
        // pressure both lower and slower.
        const float goal =
            drive_.changeGearTimer > 0 || drive_.currentAcceleration < 0.2f ? 0.0f : p;
        const float rate =
            goal > drive_.currentTurbo ? p * Engine.TurboIncreaseSpeed : Engine.TurboDecreaseSpeed;
        drive_.currentTurbo += (goal - drive_.currentTurbo) * engine::mathf::clamp01(rate * dt);
    }

    if (Engine.EnableBoost && control && control->Boost() && drive_.boostAmount > 0 &&
        !blockControl_) {
        drive_.inBoost = true;
        drive_.boostAmount = std::max(0.0f, drive_.boostAmount - dt);
    } else {
        drive_.inBoost = false;
    }
}

void CarController::TransmissionStep(float dt) {
    if (allGearsRatio_.empty()) return;
    if (engine::mathf::approximately(drive_.currentAcceleration, 0.0f)) {
        for (const auto& ref : driveWheels_)
            if (Wheel* wheel = ref.get()) wheel->SetMotorTorque(0, false);
    } else {
        const float g = allGearsRatio_[CurrentGearIndex()];
        // The sign of the ratio gives the direction, so reverse yields negative torque and neutral
        // none. Throttle 1, factor 0.8, 150 per wheel and ratio 12 give 1440.
        const float torque =
            drive_.changeGearTimer > 0
                ? 0.0f
                : drive_.currentAcceleration * CurrentMotorTorque() * drive_.maxMotorTorque * g;
        // c is the wheel speed that matches the engine in this gear, 6000 / 12 = 500, and a is an
        // allowance on top of it.
        const float c = g != 0 ? drive_.engineRpm / g : 0.0f;
        const float a = g != 0 ? std::abs(tuning::kTorqueFadeEngineRpm / g) : 0.0f;
        for (const auto& ref : driveWheels_) {
            Wheel* wheel = ref.get();
            if (!wheel) continue;
            float wheelTorque = torque;
            const float rpm = wheel->RPM();
            if (c != 0 && c * rpm >= 0) {
                // Up to k = 1 the wheel gets full torque. Beyond that the torque changes sign and
                // holds the wheel back: at k = 1.2 it is -0.2 of the torque.
                const float k = std::abs(rpm) / (a + std::abs(c));
                if (k >= 1) wheelTorque = torque * (1 - k);
            }
            wheel->SetMotorTorque(wheelTorque, false);
        }
    }

    // Counted down after the torque is set, so the step in which a shift ends still drives nothing
    // but may already choose another gear.
    if (drive_.changeGearTimer > 0) drive_.changeGearTimer -= dt;
    if (drive_.changeGearTimer > 0 || !Gearbox.AutomaticGearBox) return;

    bool blocked = false;
    bool grounded = false;
    float s = 0;
    for (const auto& ref : driveWheels_) {
        const Wheel* wheel = ref.get();
        if (!wheel) continue;
        // One slipping drive wheel is enough to block an upshift, because engine speed gained from
        // wheelspin says nothing about road speed.
        blocked = blocked || wheel->CurrentForwardSlip() > Gearbox.MaxForwardSlipToBlockChangeGear;
        grounded = grounded || wheel->IsGrounded();
        s += wheel->RPM();
    }

    const int top = static_cast<int>(Gearbox.GearsRatio.size());
    if (grounded && !blocked && drive_.engineRpm > Engine.RPMToNextGear &&
        drive_.currentGear >= 0 && drive_.currentGear < top) {
        NextGear();
    } else if (drive_.currentGear >= 1 &&
               (drive_.currentGear > 1 || drive_.engineRpm + 10 <= Engine.MinRPM)) {
        // e is the engine speed the next lower gear would give at the same wheel speed: 3000 rpm
        // going from ratio 8 to 12 becomes 4500. RPMToPrevGearDiff keeps a margin below the
        // upshift point, so that a downshift is not undone at once.
        const float ratio = allGearsRatio_[CurrentGearIndex()];
        const float e =
            ratio != 0 ? drive_.engineRpm / ratio * allGearsRatio_[CurrentGearIndex() - 1] : 0.0f;
        if (Engine.RPMToNextGear > e + Engine.RPMToPrevGearDiff) PrevGear();
    }

    if (drive_.currentGear == 0) {
        // Brake is tested first, so both pedals together select reverse. SetCurrentGear starts no
        // shift timer, which lets the car pull away without a pause; from the next step on the
        // brake pedal counts as throttle.
        if (drive_.currentBrake > 0) {
            SetCurrentGear(-1);
            return;
        }
        if (drive_.currentAcceleration > 0) {
            SetCurrentGear(1);
            return;
        }
    }

    if (engine::mathf::approximately(drive_.currentAcceleration, 0.0f) &&
        (currentSpeed_ < 1 || (drive_.currentGear < 0 && s >= 0)))
        SetCurrentGear(0);
}

void CarController::BrakeStep() {
    if (InHandBrake()) {
        for (const auto& ref : Wheels)
            if (Wheel* wheel = ref.get()) wheel->SetHandBrake(true);
    } else if (drive_.currentAcceleration > 0 && drive_.currentBrake > 0) {
        // With both pedals down the drive wheels stay unbraked and can spin while the others hold
        // the car.
        for (const auto& ref : Wheels)
            if (Wheel* wheel = ref.get())
                wheel->SetBrakeTorque(wheel->DriveWheel ? 0.0f : drive_.currentBrake);
    } else {
        for (const auto& ref : Wheels)
            if (Wheel* wheel = ref.get()) wheel->SetBrakeTorque(drive_.currentBrake);
    }
}

void CarController::SteeringStep(float dt) {
    const float va = velocityAngle_;
    const float v = currentSpeed_;
    // Read once: the control's values hold for the whole step.
    const float h = HorizontalControl();
    float b = 0;
    bool help = false;
    if (std::abs(va) > 0.001f && std::abs(va) < Steer.MaxVelocityAngleForHelp &&
        v > Steer.MinSpeedForHelp && drive_.currentGear >= 1) {
        bool anyGrounded = false;
        for (const auto& ref : steeringWheels_)
            if (const Wheel* wheel = ref.get(); wheel && wheel->IsGrounded()) {
                anyGrounded = true;
                break;
            }
        if (anyGrounded) HelpAngularVelocity(h);
        // The base angle points the wheels into the slide: a slide of 20 degrees at intensity 0.5
        // adds 10 degrees before any driver input.
        b = std::clamp(va * Steer.HelpDriftIntensity, -Steer.MaxSteerAngle, Steer.MaxSteerAngle);
        help = true;
    } else if (v < Steer.MinSpeedForHelp && drive_.currentAcceleration > 0 &&
               drive_.currentBrake > 0) {
        if (engine::RigidBody* rb = RB()) {
            engine::Vec3 w = rb->angularVelocity();
            // The yaw rate is replaced, not added to, so centred steering stops the pivot.
            w.y = Steer.HandBrakeAngularHelpCurve.evaluate(std::abs(w.y)) * h *
                  tuning::kHandBrakePivotYawRate;
            rb->setAngularVelocity(w);
        }
    }

    // L is needed even with the steer limit off, because it also scales how fast the wheels turn
    // below.
    const float L = Steer.SteerLimitCurve.evaluate(v);
    const float f = Steer.EnableSteerLimit && v >= 1 && std::abs(va) < 90 ? L : 1.0f;
    const float t =
        std::clamp(b + h * Steer.MaxSteerAngle * f, -Steer.MaxSteerAngle, Steer.MaxSteerAngle);

    const engine::Curve* rateCurve = &Steer.SteerChangeSpeedToVelocity;
    if (help) {
        // True while the last change brought the steering closer to the slide angle without
        // passing it, as with 5, then 8, and a slide of 12. Steering that stood still counts as
        // not approaching.
        const bool towards =
            (drive_.prevSteerAngle > drive_.currentSteerAngle && drive_.currentSteerAngle > va) ||
            (drive_.prevSteerAngle < drive_.currentSteerAngle && drive_.currentSteerAngle < va);
        if (!towards) rateCurve = &Steer.SteerChangeSpeedFromVelocity;
    }
    const float r = rateCurve->evaluate(std::abs(va - drive_.currentSteerAngle));

    drive_.prevSteerAngle = drive_.currentSteerAngle;
    drive_.currentSteerAngle = engine::mathf::moveTowards(drive_.currentSteerAngle, t, L * r * dt);
    for (const auto& ref : steeringWheels_)
        if (Wheel* wheel = ref.get()) wheel->SetSteerAngle(drive_.currentSteerAngle);
}

void CarController::HelpAngularVelocity() {
    HelpAngularVelocity(HorizontalControl());
}

void CarController::HelpAngularVelocity(float horizontal) {
    engine::RigidBody* rb = RB();
    if (!rb) return;
    const engine::Vec3 w = rb->angularVelocity();
    const float y = w.y;
    const float g = Steer.AngularHelperCurve.evaluate(std::abs(velocityAngle_));
    const float h = horizontal;
    // Steering along with the present rotation and steering against it use separate curves; zero
    // yaw falls under the first. With no input the yaw rate stays unchanged.
    const float c = h * y >= 0 ? Steer.PositiveChangeIntensity.evaluate(std::abs(y))
                               : Steer.OppositeChangeIntensity.evaluate(std::abs(y));
    float yNew = y + g * h * c;
    // The curve is read on its negative side here, while the standing pivot in SteeringStep reads
    // the positive side, so editing one half leaves the other behaviour alone.
    if (InHandBrake())
        yNew += Steer.HandBrakeAngularHelpCurve.evaluate(-std::abs(yNew)) * h *
                engine::mathf::clamp01(currentSpeed_ / tuning::kHandBrakeHelpFullSpeed);
    rb->setAngularVelocity(engine::Vec3(w.x, yNew, w.z));
}

void CarController::SteerWheelStep() {
    engine::Transform* wheel = SteerWheel.get();
    if (!wheel) return;
    const float turn = Steer.MaxSteerAngle != 0
                           ? drive_.currentSteerAngle / Steer.MaxSteerAngle * SteerWheelMaxAngle
                           : 0.0f;
    // The starting tilt is applied first, so the wheel turns about its own tilted column.
    wheel->setLocalRotation(engine::rot::angleAxis(steerWheelStartXAngle_, engine::vec::right) *
                            engine::rot::angleAxis(turn, engine::Vec3(0, 0, -1)));
}

void CarController::ResetVehicle() {
    VehicleController::ResetVehicle();
    drive_.engineRpm = Engine.MinRPM;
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
    // While coupled, the candidate is kept, so the same trailer can be coupled again after a
    // release.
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
    // Raised for coupling and release alike; listeners tell them apart by ConnectedTrailer().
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
