#pragma once
// A body panel (door, bonnet, boot lid, bumper) that hits wear loose. Once
// loose it gets its own rigid body, hangs on one of its hinges (picked at
// random) and breaks the glass and lamps on it; it falls off when the hinge
// breaks or is dragged more than 0.5 m from where it was made, or at once
// when it has no hinge.

#include "engine/core/component.h"
#include "engine/core/layers.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/joint.h"
#include "kit/vehicle/part_joint.h"

#include <vector>

namespace engine {
class Collider;
class HingeJoint;
class RigidBody;
class Transform;
struct Collision;
}  // namespace engine

namespace Torvek {

class DamageableObject;
class VehicleController;
class VehicleDamageController;

class DetachableObject : public engine::Component, public engine::JointBreakListener {
public:
    float Mass = 0.1f;              ///< kg once loose, taken from the car's body
    float Drag = 0;                 ///< 1/s once loose
    float AngularDrag = 0.05f;      ///< 1/s once loose
    float LooseForce = 1;           ///< damage that makes the panel loose; 0 = loose from the start
    float BreakForce = 25;          ///< N that breaks the hinge
    std::vector<PartJoint> Joints;  ///< candidate hinges
    std::vector<engine::Vec3> DamageCheckPoints{engine::Vec3(0)};  ///< m, panel-local
    bool UseLoseHealth = true;  ///< hits add up instead of each being tested alone
    bool SetNewLayerAfterDetach = false;
    engine::Layer LayerAfterDetach;

    bool ChildsIsDestroyed() const { return childsIsDestroyed_; }
    const std::vector<engine::Ref<DamageableObject>>& DestroyableChilds() const {
        return destroyableChilds_;
    }
    engine::RigidBody* RB() const { return rb_.get(); }
    engine::RigidBody* ParentBody() const { return parentBody_.get(); }
    float LooseHealth() const { return looseHealth_; }
    bool IsLoose() const { return isLoose_; }
    bool IsDetached() const { return isDetached_; }
    engine::HingeJoint* Hinge() const { return hinge_.get(); }
    const engine::Vec3& InitialPos() const { return initialPos_; }
    const engine::Vec3& OnStartJointPos() const { return onStartJointPos_; }

    /// A hit's share of damage; wears the panel loose.
    void SetDamageForce(float force);
    /// Frees the panel onto its hinge (once).
    void SetAsLoose();

    void onFirstFrame() override;
    void onFrame() override;
    void onContactBegan(const engine::Collision& collision) override;
    void onJointBroken(engine::Joint& joint, float breakForce) override;
    void reflect(engine::Reflector& r) override;

private:
    void Detach();

    bool childsIsDestroyed_ = false;
    std::vector<engine::Ref<DamageableObject>> destroyableChilds_;
    std::vector<engine::Ref<engine::Collider>> colliders_;
    engine::Ref<engine::Transform> tr_;
    engine::Ref<engine::RigidBody> rb_;
    engine::Ref<engine::RigidBody> parentBody_;
    engine::Ref<VehicleDamageController> vehicleDamageController_;
    engine::Ref<VehicleController> vehicle_;
    engine::Vec3 onStartJointPos_{0, 0, 0};
    engine::Vec3 hingeAnchor_{0, 0, 0};  ///< the chosen hinge's anchor, panel-local
    float looseHealth_ = 0;
    bool isLoose_ = false;
    bool isDetached_ = false;
    bool started_ = false;
    engine::Ref<engine::HingeJoint> hinge_;
    engine::Vec3 initialPos_{0, 0, 0};
};

}  // namespace Torvek
