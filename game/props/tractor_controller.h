#pragma once
// A tractor driven straight from the input axes, with no car kit under it:
// "Horizontal" steers the front wheels up to maxSteer, "Vertical" gives
// every drive wheel maxTorque. The wheel meshes follow their contact models,
// the steering wheel and the front wheel holders turn with the steering,
// and a follow camera trails it from one of several viewpoints (space
// switches). R goes back to the menu.

#include "engine/core/component.h"
#include "engine/core/object.h"

#include <array>
#include <vector>

namespace engine {
class Camera;
class GameObject;
class Transform;
class WheelCollider;
}  // namespace engine

class TractorController : public engine::Component {
public:
    static constexpr float kCameraFollowRate = 2.5f;  ///< 1/s

    bool frontWheelDrive = true;
    bool rearWheelDrive = true;
    std::array<engine::Ref<engine::GameObject>, 4> wheelMeshes;  ///< FL, FR, RL, RR
    std::array<engine::Ref<engine::WheelCollider>, 4> wheelColliders;
    engine::Ref<engine::GameObject> steeringWheelMesh, leftWheelHolderMesh, rightWheelHolderMesh;
    float steeringWheelRatio = 1.0f;
    float frontWheelHolderRatio = 1.0f;
    engine::Ref<engine::Transform> centerOfMass;
    float maxSteer = 40.0f;    ///< degrees
    float maxTorque = 100.0f;  ///< N·m per driven wheel at full input
    engine::Ref<engine::Camera> followCamera;
    std::vector<engine::Ref<engine::Transform>> cameraTargets;
    int currentCameraTarget = -1;

    void onFirstFrame() override;
    void onFrame() override;
    void onPhysicsStep() override;
    void reflect(engine::Reflector& r) override;

    void Steer(float input);
    void Thrust(float input);
};
