/*
 * Feeds one wheel's contact results back into the car's feel and look. Each physics step reads the
 * ground hit, smooths the slip, looks up the surface under the tyre and pushes its friction into
 * the wheel contact; each frame then copies the contact's pose to the visible model. The friction
 * step depends on the contact fetched in onCreated, and the frame step on the owning vehicle being
 * visible. Damage twists the parts of the model, and death clears the slip state and turns the
 * model into a separate rigid body.
 */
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

float Wheel::Radius() const {
    const auto* c = wheelContact_.get();
    return c ? c->radius() : 0.0f;
}

float Wheel::CurrentMaxSlip() const {
    return std::max(currentForwardSlip_, currentSidewaysSlip_);
}

const GroundConfig* Wheel::DefaultGroundConfig() const {
    if (GroundDetection* g = Ground()) return &g->DefaultGroundConfig;
    return GroundDetection::GetDefaultGroundConfig(world());
}

// Stores the result in ground_ even when it is null, so Ground() comes back here on each call
// until an instance exists.
GroundDetection* Wheel::FindGround() const {
    engine::World* w = world();
    GroundDetection* g = w ? GroundDetection::Instance(*w) : nullptr;
    ground_.reset(g);
    return g;
}

// The hinted lookup is used only for an object in this wheel's own world; anything else goes
// through the static lookup and leaves groundHint_ alone.
IGroundEntity* Wheel::GroundEntityOf(engine::GameObject& go) const {
    GroundDetection* g = Ground();
    if (g && go.world() == world()) return g->Lookup(go, groundHint_);
    return GroundDetection::GetGroundEntity(&go);
}

void Wheel::SetCurrentGroundConfig(const GroundConfig* config) {
    // The same surface again keeps the friction as it is. A surface at the
    // address of a destroyed one is not the same surface: its values decide.
    if (config == currentGroundConfig_ &&
        (!config || (config->WheelStiffness == appliedStiffness_ &&
                     config->RollingResistanceScale == appliedRollingScale_)))
        return;
    // A null config is remembered too, so the next real surface differs by pointer and is applied
    // in full.
    currentGroundConfig_ = config;
    if (!config) return;
    appliedStiffness_ = config->WheelStiffness;
    appliedRollingScale_ = config->RollingResistanceScale;
    engine::WheelCollider* c = wheelContact_.get();
    if (!c) return;
    // The curves are read, changed and written back whole, so only stiffness differs and the slip
    // thresholds used by UpdateSlip stay as they were.
    engine::WheelFrictionCurve forward = c->forwardFriction();
    engine::WheelFrictionCurve sideways = c->sidewaysFriction();
    forward.stiffness = config->WheelStiffness;
    sideways.stiffness = config->WheelStiffness;
    c->setForwardFriction(forward);
    c->setSidewaysFriction(sideways);
    c->setSurfaceRollingFactor(config->RollingResistanceScale);
}

// Releasing the brake writes zero torque, as does any call on a wheel without HandBrakeWheel.
// SetBrakeTorque writes the same contact value, so the order of the two calls matters.
void Wheel::SetHandBrake(bool handBrake) {
    if (engine::WheelCollider* c = wheelContact_.get())
        c->setBrakeTorque(handBrake && HandBrakeWheel ? MaxBrakeTorque : 0.0f,
                          handBrake && HandBrakeWheel);
}

void Wheel::onCreated() {
    vehicle_.reset(gameObject().getComponentInParent<VehicleController>());
    if (!vehicle_) {
        engine::Log::error("[Wheel] Parents without CarController");
        if (engine::World* w = world()) w->destroy(this);
        return;
    }
    wheelContact_.reset(gameObject().getComponent<engine::WheelCollider>());
    if (wheelContact_)
        wheelContact_->configureVehicleSubsteps(tuning::kSubstepSpeedThreshold,
                                                tuning::kSubstepsSlow, tuning::kSubstepsFast);
    localPositionOnAwake_ = transform().localPosition();
    InitDamageObject();
    viewChilds_.clear();
    if (WheelView)
        for (engine::Transform* child : WheelView->children()) viewChilds_.emplace_back(child);
    // Must come after wheelContact_ is fetched: without a contact the surface would be recorded as
    // applied, and later calls with the same one would return before touching the friction.
    SetCurrentGroundConfig(DefaultGroundConfig());
    // The callback captures this, so onRemoved has to unsubscribe it before the wheel goes away.
    resetSubscription_ = vehicle_->ResetVehicleAction.subscribe([this] { OnResetVehicle(); });
}

void Wheel::onRemoved() {
    if (VehicleController* v = vehicle_.get())
        v->ResetVehicleAction.unsubscribe(resetSubscription_);
}

void Wheel::UpdateSlip(float forwardSlip, float sidewaysSlip) {
    // Each step averages the old value with the new magnitude: from 0, a steady slip of 0.8 reads
    // 0.4, 0.6, then 0.7.
    currentForwardSlip_ = (currentForwardSlip_ + std::abs(forwardSlip)) * 0.5f;
    currentSidewaysSlip_ = (currentSidewaysSlip_ + std::abs(sidewaysSlip)) * 0.5f;
    const engine::WheelCollider* c = wheelContact_.get();
    if (!c) return;
    const engine::WheelFrictionCurve& f = c->forwardFriction();
    const engine::WheelFrictionCurve& s = c->sidewaysFriction();
    // The forward value counts from the extremum, the sideways one from the
    // asymptote; a curve with no span between the two reads as past its peak.
    const float fSpan = f.asymptoteSlip - f.extremumSlip;
    const float sSpan = s.asymptoteSlip - s.extremumSlip;
    // With extremum 0.4 and asymptote 0.8, a forward slip of 0.6 gives 0.5. Sideways, with 0.2 and
    // 0.5, the value is still 0 at 0.5 and reaches 0.5 at a slip of 0.65.
    const float nf = fSpan != 0
                         ? MathExtentions::Clamp((currentForwardSlip_ - f.extremumSlip) / fSpan)
                         : (currentForwardSlip_ > f.extremumSlip ? 1.0f : 0.0f);
    const float ns = sSpan != 0
                         ? MathExtentions::Clamp((currentSidewaysSlip_ - s.asymptoteSlip) / sSpan)
                         : (currentSidewaysSlip_ > s.asymptoteSlip ? 1.0f : 0.0f);
    slipNormalized_ = std::max(nf, ns);
}

void Wheel::onPhysicsStep() {
    engine::WheelCollider* c = wheelContact_.get();
    const GroundConfig* config = nullptr;
    float targetTemperature = 0;
    if (c && c->getGroundHit(hit_)) {
        UpdateSlip(hit_.forwardSlip, hit_.sidewaysSlip);
        hitPoint_ = hit_.point;
        IGroundEntity* entity =
            hit_.collider ? GroundEntityOf(hit_.collider->gameObject()) : nullptr;
        // An entity may answer null; SetCurrentGroundConfig then leaves the last friction in
        // place.
        config = entity ? entity->GetGroundConfig(hitPoint_) : DefaultGroundConfig();
        // HasForwardSlip() || HasSideSlip(), with the contact already at hand.
        targetTemperature = currentForwardSlip_ > c->forwardFriction().asymptoteSlip ||
                                    currentSidewaysSlip_ > c->sidewaysFriction().asymptoteSlip
                                ? 1.0f
                                : 0.0f;
    } else {
        // Off the ground the slip drops to zero at once instead of being averaged down, while
        // hitPoint_ keeps the last contact.
        currentForwardSlip_ = 0;
        currentSidewaysSlip_ = 0;
        slipNormalized_ = 0;
        config = DefaultGroundConfig();
    }
    SetCurrentGroundConfig(config);
    const float dt = fixedDeltaTime();
    // Runs in the air as well, so the tyre cools there. At 0.1 per second a 0.02 s step moves it
    // by 0.002, and going from cold to full heat takes 10 s of unbroken slip.
    wheelTemperature_ = engine::mathf::moveTowards(wheelTemperature_, targetTemperature,
                                                   TemperatureChangeSpeed * dt);
}

void Wheel::onFrame() {
    VehicleController* v = vehicle_.get();
    engine::WheelCollider* c = wheelContact_.get();
    // While the car is out of sight position_ and rotation_ are not refreshed, so Position() and
    // Rotation() return the last pose drawn.
    if (!v || !c || !v->VehicleIsVisible()) return;
    PlaceViews(*c);
}

void Wheel::PlaceViews(const engine::WheelCollider& c) {
    c.getWorldPose(position_, rotation_);
    if (WheelView) WheelView->setPositionAndRotation(position_, rotation_);
    if (BrakeSupport) {
        BrakeSupport->setPosition(position_);
        BrakeSupport->setLocalRotation(engine::rot::angleAxis(c.steerAngle(), engine::vec::up));
    }
}

// Bends the model in proportion to the clamped damage: with 100 initial health and a 5 degree
// maximum, a hit of 40 adds 2 degrees. The turn is multiplied onto each child's current local
// rotation, so successive hits add up. The health check guards the division.
void Wheel::SetDamage(float damage) {
    const float d = GetClampedDamage(damage);
    MoveableDO::SetDamage(d);
    if (InitHealth() <= 0) return;
    const engine::Quat turn =
        engine::rot::angleAxis(MaxVisualDamageAngle * d / InitHealth(), engine::vec::up);
    for (auto& child : viewChilds_)
        if (child) child->setLocalRotation(child->localRotation() * turn);
}

void Wheel::DoDeath() {
    MoveableDO::DoDeath();
    currentForwardSlip_ = 0;
    currentSidewaysSlip_ = 0;
    slipNormalized_ = 0;
    // Clears the stored hit so GetHit() stops reporting the last contact; the three directions are
    // zeroed explicitly, whatever a fresh WheelHit holds.
    hit_ = engine::WheelHit{};
    hit_.normal = engine::vec::zero;
    hit_.forwardDir = engine::vec::zero;
    hit_.sidewaysDir = engine::vec::zero;
    setEnabled(false);
    engine::WheelCollider* c = wheelContact_.get();
    if (c) c->setEnabled(false);
    engine::Transform* view = WheelView.get();
    if (!view) return;
    view->setParent(nullptr, true);
    if (auto* mesh = view->gameObject().getComponentInChildren<engine::MeshCollider>(true))
        mesh->setEnabled(true);
    auto* body = view->gameObject().addComponent<engine::RigidBody>();
    // The loose wheel weighs what its contact did, or 20 when there is none.
    body->setMass(c ? c->mass() : 20.0f);
}

// Leaves the temperature alone; the default surface holds until the next physics step finds the
// real one.
void Wheel::OnResetVehicle() {
    currentForwardSlip_ = 0;
    currentSidewaysSlip_ = 0;
    slipNormalized_ = 0;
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
