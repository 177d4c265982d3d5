#include "kit/vehicle/wheel.h"
#include "kit/vehicle/vehicle_tuning.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigid_body.h"
#include "kit/core/extensions.h"
#include "kit/vehicle/ground_config.h"
#include "kit/vehicle/ground_detection.h"
#include "kit/vehicle/i_ground_entity.h"
#include "kit/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

namespace Torvek {

float Wheel::RPM() const {
    const auto* c = _WheelContact.get();
    return c ? c->rpm() : 0.0f;
}

float Wheel::Radius() const {
    const auto* c = _WheelContact.get();
    return c ? c->radius() : 0.0f;
}

bool Wheel::IsGrounded() const {
    if (IsDead()) return false;
    const auto* c = _WheelContact.get();
    return c && c->isGrounded();
}

bool Wheel::HasForwardSlip() const {
    const auto* c = _WheelContact.get();
    return c && _CurrentForwardSlip > c->forwardFriction().asymptoteSlip;
}

bool Wheel::HasSideSlip() const {
    const auto* c = _WheelContact.get();
    return c && _CurrentSidewaysSlip > c->sidewaysFriction().asymptoteSlip;
}

float Wheel::CurrentMaxSlip() const {
    return std::max(_CurrentForwardSlip, _CurrentSidewaysSlip);
}

bool Wheel::IsSteeringWheel() const {
    return !engine::mathf::approximately(SteerPercent, 0.0f);
}

const GroundConfig* Wheel::DefaultGroundConfig() const {
    return GroundDetection::GetDefaultGroundConfig(world());
}

void Wheel::SetCurrentGroundConfig(const GroundConfig* config) {
    if (config == _CurrentGroundConfig) return;
    _CurrentGroundConfig = config;
    if (!config) return;
    engine::WheelCollider* c = _WheelContact.get();
    if (!c) return;
    engine::WheelFrictionCurve forward = c->forwardFriction();
    engine::WheelFrictionCurve sideways = c->sidewaysFriction();
    forward.stiffness = config->WheelStiffness;
    sideways.stiffness = config->WheelStiffness;
    c->setForwardFriction(forward);
    c->setSidewaysFriction(sideways);
    c->setSurfaceRollingFactor(config->RollingResistanceScale);
}

void Wheel::SetMotorTorque(float motorTorque, bool forceSetTroque) {
    engine::WheelCollider* c = _WheelContact.get();
    if (c && (DriveWheel || forceSetTroque)) c->setMotorTorque(motorTorque);
}

void Wheel::SetBrakeTorque(float brakeTorque) {
    if (engine::WheelCollider* c = _WheelContact.get())
        c->setBrakeTorque(brakeTorque * MaxBrakeTorque);
}

void Wheel::SetHandBrake(bool handBrake) {
    if (engine::WheelCollider* c = _WheelContact.get())
        c->setBrakeTorque(handBrake && HandBrakeWheel ? MaxBrakeTorque : 0.0f,
                          handBrake && HandBrakeWheel);
}

void Wheel::SetSteerAngle(float steerAngle) {
    engine::WheelCollider* c = _WheelContact.get();
    if (c && IsSteeringWheel()) c->setSteerAngle(SteerPercent * steerAngle);
}

void Wheel::onCreated() {
    _Vehicle.reset(gameObject().getComponentInParent<VehicleController>());
    if (!_Vehicle) {
        engine::Log::error("[Wheel] Parents without CarController");
        if (engine::World* w = world()) w->destroy(this);
        return;
    }
    _WheelContact.reset(gameObject().getComponent<engine::WheelCollider>());
    if (_WheelContact)
        _WheelContact->configureVehicleSubsteps(tuning::kSubstepSpeedThreshold,
                                                tuning::kSubstepsSlow, tuning::kSubstepsFast);
    _LocalPositionOnAwake = transform().localPosition();
    InitDamageObject();
    ViewChilds.clear();
    if (WheelView)
        for (engine::Transform* child : WheelView->children()) ViewChilds.emplace_back(child);
    SetCurrentGroundConfig(DefaultGroundConfig());
    resetSubscription_ = _Vehicle->ResetVehicleAction.subscribe([this] { OnResetVehicle(); });
}

void Wheel::onRemoved() {
    if (VehicleController* v = _Vehicle.get())
        v->ResetVehicleAction.unsubscribe(resetSubscription_);
}

void Wheel::UpdateSlip(float forwardSlip, float sidewaysSlip) {
    _CurrentForwardSlip = (_CurrentForwardSlip + std::abs(forwardSlip)) * 0.5f;
    _CurrentSidewaysSlip = (_CurrentSidewaysSlip + std::abs(sidewaysSlip)) * 0.5f;
    const engine::WheelCollider* c = _WheelContact.get();
    if (!c) return;
    const engine::WheelFrictionCurve& f = c->forwardFriction();
    const engine::WheelFrictionCurve& s = c->sidewaysFriction();
    // The forward value counts from the extremum, the sideways one from the
    // asymptote; a curve with no span between the two reads as past its peak.
    const float fSpan = f.asymptoteSlip - f.extremumSlip;
    const float sSpan = s.asymptoteSlip - s.extremumSlip;
    const float nf = fSpan != 0
                         ? MathExtentions::Clamp((_CurrentForwardSlip - f.extremumSlip) / fSpan)
                         : (_CurrentForwardSlip > f.extremumSlip ? 1.0f : 0.0f);
    const float ns = sSpan != 0
                         ? MathExtentions::Clamp((_CurrentSidewaysSlip - s.asymptoteSlip) / sSpan)
                         : (_CurrentSidewaysSlip > s.asymptoteSlip ? 1.0f : 0.0f);
    _SlipNormalized = std::max(nf, ns);
}

void Wheel::onPhysicsStep() {
    engine::WheelCollider* c = _WheelContact.get();
    const GroundConfig* config = nullptr;
    float targetTemperature = 0;
    if (c && c->getGroundHit(_Hit)) {
        UpdateSlip(_Hit.forwardSlip, _Hit.sidewaysSlip);
        _HitPoint = _Hit.point;
        IGroundEntity* entity = _Hit.collider
                                    ? GroundDetection::GetGroundEntity(&_Hit.collider->gameObject())
                                    : nullptr;
        config = entity ? entity->GetGroundConfig(_HitPoint) : DefaultGroundConfig();
        targetTemperature = HasForwardSlip() || HasSideSlip() ? 1.0f : 0.0f;
    } else {
        _CurrentForwardSlip = 0;
        _CurrentSidewaysSlip = 0;
        _SlipNormalized = 0;
        config = DefaultGroundConfig();
    }
    SetCurrentGroundConfig(config);
    const float dt = fixedDeltaTime();
    _WheelTemperature = engine::mathf::moveTowards(_WheelTemperature, targetTemperature,
                                                   TemperatureChangeSpeed * dt);
}

void Wheel::onFrame() {
    VehicleController* v = _Vehicle.get();
    engine::WheelCollider* c = _WheelContact.get();
    if (!v || !c || !v->VehicleIsVisible()) return;
    c->getWorldPose(_Position, _Rotation);
    if (WheelView) WheelView->setPositionAndRotation(_Position, _Rotation);
    if (BrakeSupport) {
        BrakeSupport->setPosition(_Position);
        BrakeSupport->setLocalRotation(engine::rot::angleAxis(c->steerAngle(), engine::vec::up));
    }
}

void Wheel::SetDamage(float damage) {
    const float d = GetClampedDamage(damage);
    MoveableDO::SetDamage(d);
    if (InitHealth() <= 0) return;
    const engine::Quat turn =
        engine::rot::angleAxis(MaxVisualDamageAngle * d / InitHealth(), engine::vec::up);
    for (auto& child : ViewChilds)
        if (child) child->setLocalRotation(child->localRotation() * turn);
}

void Wheel::DoDeath() {
    MoveableDO::DoDeath();
    _CurrentForwardSlip = 0;
    _CurrentSidewaysSlip = 0;
    _SlipNormalized = 0;
    _Hit = engine::WheelHit{};
    _Hit.normal = engine::vec::zero;
    _Hit.forwardDir = engine::vec::zero;
    _Hit.sidewaysDir = engine::vec::zero;
    setEnabled(false);
    engine::WheelCollider* c = _WheelContact.get();
    if (c) c->setEnabled(false);
    engine::Transform* view = WheelView.get();
    if (!view) return;
    view->setParent(nullptr, true);
    if (auto* mesh = view->gameObject().getComponentInChildren<engine::MeshCollider>(true))
        mesh->setEnabled(true);
    auto* body = view->gameObject().addComponent<engine::RigidBody>();
    body->setMass(c ? c->mass() : 20.0f);
}

void Wheel::OnResetVehicle() {
    _CurrentForwardSlip = 0;
    _CurrentSidewaysSlip = 0;
    _SlipNormalized = 0;
    SetCurrentGroundConfig(DefaultGroundConfig());
}

void Wheel::reflect(engine::Reflector& r) {
    MoveableDO::reflect(r);
    r("SteerPercent", SteerPercent);
    r("DriveWheel", DriveWheel);
    r("MaxBrakeTorque", MaxBrakeTorque);
    r("HandBrakeWheel", HandBrakeWheel);
    r("WheelView", WheelView);
    r("BrakeSupport", BrakeSupport);
    r("MaxVisualDamageAngle", MaxVisualDamageAngle);
}

}  // namespace Torvek
