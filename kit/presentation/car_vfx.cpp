#include "kit/presentation/car_vfx.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/render/particle_emitter.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/damageable_object.h"

namespace Torvek {

namespace {

constexpr float kStage75 = 0.75f;  ///< health share at or below which light smoke shows
constexpr float kStage50 = 0.5f;
constexpr float kStage25 = 0.25f;

void Show(const engine::Ref<engine::ParticleEmitter>& e, bool shown) {
    if (engine::ParticleEmitter* p = e.get()) p->gameObject().setActive(shown);
}

}  // namespace

void CarVFX::onCreated() {
    VehicleVFX::onCreated();
    if (!setUpOk_) return;
    car_.reset(dynamic_cast<CarController*>(Vehicle()));
    if (!car_) {
        engine::Log::error("[{0}] CarVFX without CarController in parent", name());
        setUpOk_ = false;
        setEnabled(false);
        return;
    }
    Show(EngineHealth75Particles, false);
    Show(EngineHealth50Particles, false);
    Show(EngineHealth25Particles, false);
    if (DamageableObject* engine = car_->EngineDamageableObject.get())
        healthSub_ = engine->OnChangeHealthAction.subscribe(
            [this](float change) { OnChangeHealthEngine(change); });
    backFireSub_ = car_->BackFireAction.subscribe([this] { OnBackFire(); });
}

void CarVFX::onFrame() {
    VehicleVFX::onFrame();
    CarController* car = car_.get();
    if (!setUpOk_ || !car) return;
    // Puffs and flames live a second or so: a camera that comes on later
    // sees new ones at once, so with no one to see them none are made.
    mayBeSeen_ = MayBeSeen();
    if (!mayBeSeen_) return;
    if (!ExhaustParticles.empty() && car->EngineLoad() >= kExhaustLoad)
        for (const auto& e : ExhaustParticles)
            if (auto* p = e.get()) p->emit(1);
    if (car->InBoost() && car->CurrentAcceleration() > 0)
        for (const auto& e : BoostParticles)
            if (auto* p = e.get()) p->emit(1);
}

void CarVFX::OnBackFire() {
    // Fired inside a physics step: the frame's answer is used, so the car's
    // visibility is asked at frame times only, as before.
    if (!isActiveAndEnabled() || !mayBeSeen_) return;
    for (const auto& e : BackFireParticles)
        if (auto* p = e.get()) p->emit(1);
}

void CarVFX::OnChangeHealthEngine(float) {
    CarController* car = car_.get();
    DamageableObject* engine = car ? car->EngineDamageableObject.get() : nullptr;
    if (!engine) return;
    const float h = engine->HealthPercent();
    Show(EngineHealth75Particles, h > kStage50 && h <= kStage75);
    Show(EngineHealth50Particles, h <= kStage50);
    Show(EngineHealth25Particles, h <= kStage25);
}

void CarVFX::onRemoved() {
    if (CarController* car = car_.get()) {
        car->BackFireAction.unsubscribe(backFireSub_);
        if (DamageableObject* engine = car->EngineDamageableObject.get())
            engine->OnChangeHealthAction.unsubscribe(healthSub_);
    }
    VehicleVFX::onRemoved();
}

void CarVFX::reflect(engine::Reflector& r) {
    VehicleVFX::reflect(r);
    r("ExhaustParticles", ExhaustParticles)("BackFireParticles", BackFireParticles);
    r("BoostParticles", BoostParticles);
    r("EngineHealth75Particles", EngineHealth75Particles);
    r("EngineHealth50Particles", EngineHealth50Particles);
    r("EngineHealth25Particles", EngineHealth25Particles);
}

}  // namespace Torvek
