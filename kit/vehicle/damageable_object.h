#pragma once
// A part with health: wheels, the engine part, glass and lamps. Damage is
// clamped per hit, a part dies once at health 0 and stays dead.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"

#include <limits>
#include <optional>

namespace engine {
class MeshRenderer;
}

namespace Torvek {

class DamageableObject : public engine::Component {
public:
    float Health = 100;                                        ///< dead at 0 or below
    float MaxDamage = std::numeric_limits<float>::infinity();  ///< largest damage of one hit

    engine::Event<float> OnChangeHealthAction;  ///< the change of health (≤ 0)
    engine::Event<> OnDeathAction;

    bool IsInited() const { return isInited_; }
    float InitHealth() const { return initHealth_; }
    float HealthPercent() const { return healthPercent_; }  ///< 0..1
    bool IsDead() const { return Health <= 0; }

    void onCreated() override;
    /// First call only: remembers the initial health.
    virtual void InitDamageObject();
    float GetClampedDamage(float damage) const;
    virtual void SetDamage(float damage);
    /// Kills the part outright; nothing when already dead.
    void Kill();

    /// The part's mesh renderer (our mesh filter), found on first use.
    engine::MeshRenderer* PartMesh();
    /// Mean of the part mesh's vertices in local space; zero without a mesh.
    engine::Vec3 LocalCenterPoint();

    void reflect(engine::Reflector& r) override;

protected:
    virtual void DoDeath() {}

    bool isInited_ = false;
    float initHealth_ = 0;
    float healthPercent_ = 1;
    engine::Ref<engine::MeshRenderer> partMesh_;
    bool partMeshSearched_ = false;
    std::optional<engine::Vec3> localCenterPoint_;
};

}  // namespace Torvek
