/*
 * Splits its work between two ticks: frames handle the key presses, while physics steps move the
 * camera, read the axes and hand them to Steer and Thrust. Both of those walk the same wheel
 * arrays, in which 0 and 1 are the front pair and 2 and 3 the rear. Unset wheels, meshes and
 * camera are skipped, so a partly fitted tractor still runs.
 */
#include "game/props/tractor_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/camera.h"

#include <algorithm>

void TractorController::reflect(engine::Reflector& r) {
    r("frontWheelDrive", frontWheelDrive)("rearWheelDrive", rearWheelDrive);
    r("wheelMeshes", wheelMeshes)("wheelColliders", wheelColliders);
    r("steeringWheelMesh", steeringWheelMesh)("leftWheelHolderMesh", leftWheelHolderMesh);
    r("rightWheelHolderMesh", rightWheelHolderMesh)("steeringWheelRatio", steeringWheelRatio);
    r("frontWheelHolderRatio", frontWheelHolderRatio)("centerOfMass", centerOfMass);
    r("maxSteer", maxSteer)("maxTorque", maxTorque)("followCamera", followCamera);
    r("cameraTargets", cameraTargets)("currentCameraTarget", currentCameraTarget);
}

void TractorController::onFirstFrame() {
    if (!cameraTargets.empty()) currentCameraTarget = 0;
    if (auto* body = gameObject().getComponent<engine::RigidBody>())
        if (const engine::Transform* com = centerOfMass.get())
            body->setCenterOfMass(com->localPosition());
}

void TractorController::onFrame() {
    engine::World& w = *world();
    engine::Input& input = engine::Input::of(w);
    if (input.getKeyDown(engine::Key::Space) && currentCameraTarget != -1)
        currentCameraTarget = (currentCameraTarget + 1) % static_cast<int>(cameraTargets.size());
    if (input.getKeyDown(engine::Key::R)) w.scenes().load(0);
}

void TractorController::onPhysicsStep() {
    engine::World& w = *world();
    const float dt = w.time().fixedDeltaTime;
    if (engine::Camera* cam = followCamera.get()) {
        // The index is a reflected public field, so it is checked against the list before use; out
        // of range leaves the camera where it is.
        const bool hasTarget = currentCameraTarget >= 0 &&
                               currentCameraTarget < static_cast<int>(cameraTargets.size());
        if (const engine::Transform* target =
                hasTarget ? cameraTargets[static_cast<size_t>(currentCameraTarget)].get()
                          : nullptr) {
            engine::Transform& t = cam->transform();
            const engine::Vec3 p = t.position();
            // Closes a share of the remaining gap each step: 2.5/s at a 0.02 s step gives 5%. The
            // clamp stops a step longer than 0.4 s from overshooting the viewpoint.
            t.setPosition(p + (target->position() - p) *
                                  std::clamp(kCameraFollowRate * dt, 0.0f, 1.0f));
            // Looks from the camera's new position at the tractor itself, not at the viewpoint it
            // is moving to.
            t.setRotation(engine::rot::lookRotation(transform().position() - t.position()));
        }
    }
    engine::Input& input = engine::Input::of(w);
    Steer(input.getAxis("Horizontal"));
    Thrust(input.getAxis("Vertical"));
}

void TractorController::Steer(float input) {
    const float angle = maxSteer * input;
    for (size_t k = 0; k < 2; ++k)
        if (engine::WheelCollider* wheel = wheelColliders[k].get()) wheel->setSteerAngle(angle);
    // A wheel needs both its collider and its mesh to be posed; lacking either skips that wheel
    // alone.
    for (size_t k = 0; k < 4; ++k) {
        engine::WheelCollider* wheel = wheelColliders[k].get();
        engine::GameObject* mesh = wheelMeshes[k].get();
        if (!wheel || !mesh) continue;
        engine::Vec3 p;
        engine::Quat q;
        wheel->getWorldPose(p, q);
        mesh->transform().setPositionAndRotation(p, q);
    }
    if (engine::GameObject* sw = steeringWheelMesh.get()) {
        // Only z is replaced, so the wheel keeps its mounting tilt in x and y. The angle is set
        // outright rather than added, so repeated steps do not build up.
        const engine::Vec3 e = sw->transform().localEulerAngles();
        sw->transform().setLocalEulerAngles({e.x, e.y, angle * steeringWheelRatio});
    }
    for (engine::GameObject* holder : {leftWheelHolderMesh.get(), rightWheelHolderMesh.get()})
        if (holder) {
            // The holders turn about y instead; x and z are read back and kept.
            const engine::Vec3 e = holder->transform().localEulerAngles();
            holder->transform().setLocalEulerAngles({e.x, angle * frontWheelHolderRatio, e.z});
        }
}

void TractorController::Thrust(float input) {
    const float torque = maxTorque * input;
    for (size_t k = 0; k < 4; ++k) {
        engine::WheelCollider* wheel = wheelColliders[k].get();
        if (!wheel) continue;
        const bool driven = k < 2 ? frontWheelDrive : rearWheelDrive;
        // Undriven wheels are given 0 explicitly, so clearing a drive flag during play leaves no
        // earlier torque on that axle. Negative input gives negative torque.
        wheel->setMotorTorque(driven ? torque : 0.0f);
    }
}
