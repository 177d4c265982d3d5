#pragma once
// Six planes of a camera's view volume in world space, for CPU culling.
// Needs no GL: headless runs ask it whether a car is on screen.

#include "engine/render/aabb.h"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <array>

namespace engine {

struct CameraSettings;

class Frustum {
public:
    Frustum() = default;

    // aspect = width / height of the camera's viewport.
    static Frustum fromCamera(const CameraSettings& camera, float aspect);
    // From any projection × view matrix in GL clip convention (-w..w).
    static Frustum fromMatrix(const glm::mat4& viewProjection);

    // True when the box may be seen; boxes that only straddle a corner can
    // report visible (the usual conservative plane test).
    bool isVisible(const Aabb& worldBounds) const;
    bool isVisible(const Aabb& localBounds, const glm::mat4& model) const;
    bool isVisible(const glm::vec3& point) const;

    // Moves every plane outwards by `metres`: a volume that also holds
    // what lies that close outside.
    void widen(float metres);

    // Plane i is (n, d) with n·p + d >= 0 inside; n is unit length.
    const std::array<glm::vec4, 6>& planes() const { return planes_; }

private:
    std::array<glm::vec4, 6> planes_{};
};

}  // namespace engine
