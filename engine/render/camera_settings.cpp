/*
 * Builds a camera's matrices from its settings alone, correcting out-of-range lens values on the
 * way.
 */
#include "engine/render/camera_settings.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace engine {

glm::mat4 cameraWorldMatrix(const CameraSettings& camera) {
    return glm::translate(glm::mat4(1.0f), camera.position) * glm::mat4_cast(camera.rotation);
}

glm::mat4 cameraViewMatrix(const CameraSettings& camera) {
    // Applied after the inverse: a point 5 m ahead has z = 5 in camera space and ends at −5, in
    // front of a GL eye.
    const glm::mat4 flipZ = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));
    return flipZ * glm::inverse(cameraWorldMatrix(camera));
}

glm::mat4 cameraProjectionMatrix(const CameraSettings& camera, float aspect) {
    const float fov = std::clamp(camera.fieldOfView, 0.1f, 179.9f);
    const float nearClip = std::max(camera.nearClip, 1e-4f);
    // Far must stay beyond near, or the projection divides by zero; near 0.3 with far 0.1 gives
    // 0.3003.
    const float farClip = std::max(camera.farClip, nearClip * 1.001f);
    return glm::perspective(glm::radians(fov), std::max(aspect, 1e-4f), nearClip, farClip);
}

glm::vec3 cameraForward(const CameraSettings& camera) {
    return camera.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
}

}  // namespace engine
