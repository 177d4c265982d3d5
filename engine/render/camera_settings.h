#pragma once
// What a camera component hands the renderer each frame, in the game's
// frame (metres, x right, y up, z forward).

#include "engine/render/color.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>

namespace engine {

enum class CameraClear {
    Sky,    ///< the environment's gradient sky
    Color,  ///< a flat clear colour
};

struct CameraSettings {
    glm::vec3 position{0.0f};                    ///< m, world
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< world; identity looks along +z
    float fieldOfView = 60.0f;                   ///< degrees, vertical
    float nearClip = 0.3f;                       ///< m
    float farClip = 1000.0f;                     ///< m
    glm::vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};  ///< x, y, width, height as fractions of the target
    CameraClear clear = CameraClear::Sky;
    Color clearColor{0.19f, 0.3f, 0.47f, 1.0f};
    uint32_t cullingMask = 0xffffffffu;  ///< bit n draws layer n
};

// Matrices for a camera. The view matrix maps the game's left-handed world
// into GL's right-handed eye space (z flipped), so the projection is the
// usual GL one and nothing outside the renderer sees the flip.
glm::mat4 cameraWorldMatrix(const CameraSettings& camera);
glm::mat4 cameraViewMatrix(const CameraSettings& camera);
glm::mat4 cameraProjectionMatrix(const CameraSettings& camera, float aspect);
glm::vec3 cameraForward(const CameraSettings& camera);

}  // namespace engine
