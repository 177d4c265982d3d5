#pragma once
// Turns a car's collisions into damage. Each handled collision gives one
// damage record per contact (at most MaxContactPoints); each record
//   1. is weighed by how squarely it hits the body (q),
//   2. dents the car's own meshes around the contact (radius grows with strength),
//   3. collects damage for the parts near it, keeping the largest per part,
//   4. pushes movable parts and wears the body panels' hold,
// and once the collision's records are in, the dents are uploaded (one
// write per changed mesh) and every part takes its largest damage.
// A collision shortly after a handled one is ignored (MinTimeBetweenCollisions).

#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/physics_types.h"
#include "kit/vehicle/damage_data.h"
#include "kit/vehicle/damage_mesh_data.h"

#include <array>
#include <memory>
#include <vector>

namespace engine {
class Collider;
class MeshAsset;
class MeshRenderer;
class RigidBody;
class Transform;
}  // namespace engine

namespace Torvek {

class DetachableObject;
class MoveableDO;

class VehicleDamageController : public engine::Component {
public:
    VehicleDamageController();
    ~VehicleDamageController() override;

    float DamageFactor = 1;                 ///< collision strength to damage
    float MaxCollisionMagnitude = 50;       ///< m/s, cap on a damage force; full radius here
    float MaxImpulseMagnitude = 35;         ///< cap on impulse strengths (N·s × 0.001)
    float MaxDeformRadiusInMaxMag = 3;      ///< m, damage radius at MaxCollisionMagnitude
    float DeformMultiplier = 0.3f;          ///< scale of part moves and dents
    int MaxContactPoints = 2;               ///< contacts used per collision
    float MinTimeBetweenCollisions = 0.1f;  ///< s of game time after a handled collision
    /// Fall-off: (distance / radius)² in, factor out (1 at the contact, 0 at the radius).
    engine::Curve DamageDistanceCurve = engine::Curve::linear(0, 1, 1, 0);
    bool UseNoise = true;  ///< uneven dents
    int NoiseSize = 10;    ///< 1/m, noise frequency over the body
    bool CalculateNormals = true;
    std::vector<engine::Ref<engine::MeshRenderer>> IgnoreDeformMeshes;
    std::vector<engine::Ref<engine::Collider>> IgnoreDeformColliders;
    /// Subtrees below these transforms (not the transforms themselves) never dent.
    std::vector<engine::Ref<engine::Transform>> IgnoreFindInChildsMeshesAndColliders;
    bool EnableLogAndGizmo = false;  ///< log strengths, keep the last contacts

    engine::Event<const DamageData&> OnDamageAction;  ///< every applied damage record

    engine::Transform* TR() const { return tr_.get(); }
    engine::RigidBody* RB() const { return rb_.get(); }
    const std::vector<DamageMeshData>& DamageableMeshes() const { return damageableMeshes_; }
    const std::vector<engine::Ref<DetachableObject>>& DetachableObjects() const {
        return detachableObjects_;
    }
    const std::vector<DamageableObjectData>& DamageableObjects() const {
        return damageableObjects_;
    }
    const std::vector<engine::Ref<MoveableDO>>& MoveObjects() const { return moveObjects_; }
    float LastHitTime() const { return lastHitTime_; }  ///< s of game time
    const engine::Vec3& LocalCenterPoint() const { return localCenterPoint_; }
    /// The body's centre in world space.
    engine::Vec3 CenterPoint() const;
    bool IsInitialized() const { return initialized_; }

    /// Spreads one damage record over the parts, the body and the panels.
    void SetDamage(const DamageData& data);
    /// Uploads the dents and applies the largest damage each part collected.
    void FinalizeDamage();
    /// Handles one collision; `stay` for a continuing contact.
    void HandleCollision(const engine::Collision& collision, bool stay);
    /// Copies the tuning fields of another controller.
    void CopySettings(const VehicleDamageController& other);

    /// Largest distance, m, of any body vertex from where it started.
    float MaxDisplacement() const;
    /// Panels that have fallen off.
    int DetachedPanelCount() const;

    /// Gathers parts, meshes and panels; also run by onFirstFrame.
    void Initialize();

    void onFirstFrame() override;
    void onRemoved() override;
    void onContactBegan(const engine::Collision& collision) override;
    void onContactOngoing(const engine::Collision& collision) override;
    void reflect(engine::Reflector& r) override;

    struct ContactMark {
        engine::Vec3 point{0, 0, 0};
        engine::Vec3 normal{0, 0, 0};
    };
    /// The last contacts handled while EnableLogAndGizmo is on (a ring).
    const std::array<ContactMark, 20>& LastContacts() const { return lastContacts_; }

protected:
    engine::Ref<engine::Transform> tr_;
    engine::Ref<engine::RigidBody> rb_;
    std::vector<DamageMeshData> damageableMeshes_;
    std::vector<engine::Ref<DetachableObject>> detachableObjects_;
    std::vector<DamageableObjectData> damageableObjects_;
    std::vector<engine::Ref<MoveableDO>> moveObjects_;
    float lastHitTime_ = 0;
    engine::Vec3 localCenterPoint_{0, 0, 0};

private:
    // Deformation (vehicle_damage_deform.cpp).
    void FindDamageableMeshes();
    void DeformMeshes(const engine::Vec3& point, float radius, const engine::Vec3& force, float q);
    void WriteBackMeshes();
    void RestoreSharedMeshes();
    bool Ignored(const engine::Transform& t) const;

    struct MeshBinding {
        engine::Ref<engine::MeshRenderer> renderer;
        engine::Ref<engine::MeshAsset> shared;  ///< what the renderer drew before
    };
    std::vector<std::unique_ptr<engine::MeshAsset>> ownMeshes_;
    std::vector<MeshBinding> bindings_;
    /// Per damageable mesh: its world-to-mesh matrix and the transform's
    /// change count it was taken at, so a collision's second record does
    /// not invert an unmoved mesh's matrix again.
    struct MeshInverse {
        engine::Mat4 toMesh{1.0f};
        uint32_t changes = 0;
        bool taken = false;
    };
    std::vector<MeshInverse> meshInverses_;
    std::array<engine::ContactPoint, engine::Collision::kMaxContacts>
        contacts_{};  ///< this collision's records' points
    std::array<ContactMark, 20> lastContacts_{};
    int lastContactIndex_ = 0;
    bool initialized_ = false;
};

}  // namespace Torvek
