#pragma once
// The effects only a car has, on top of its tyres and sprays: exhaust puffs
// while the engine pulls, boost flames while the boost burns under throttle,
// a flash from the pipes on every backfire, and engine smoke that thickens
// in three stages as the engine part loses health (above half: light grey,
// below half: dark, below a quarter: dark and black together).

#include "kit/presentation/vehicle_vfx.h"

#include <vector>

namespace Torvek {

class CarController;

class CarVFX : public VehicleVFX {
public:
    std::vector<engine::Ref<engine::ParticleEmitter>> ExhaustParticles;
    std::vector<engine::Ref<engine::ParticleEmitter>> BackFireParticles;
    std::vector<engine::Ref<engine::ParticleEmitter>> BoostParticles;
    engine::Ref<engine::ParticleEmitter> EngineHealth75Particles;  ///< optional
    engine::Ref<engine::ParticleEmitter> EngineHealth50Particles;  ///< optional
    engine::Ref<engine::ParticleEmitter> EngineHealth25Particles;  ///< optional

    static constexpr float kExhaustLoad = 0.1f;  ///< engine load that puffs the exhaust

    CarController* Car() const { return car_.get(); }

    void OnBackFire();
    /// Shows the smoke stages for the engine's health now; the change is not used.
    void OnChangeHealthEngine(float changeValue);

    void onCreated() override;
    void onFrame() override;
    void onRemoved() override;
    void reflect(engine::Reflector& r) override;

private:
    engine::Ref<CarController> car_;
    engine::Subscription healthSub_, backFireSub_;
    bool mayBeSeen_ = true;  ///< MayBeSeen at the last frame
};

}  // namespace Torvek
