/*
 * Turns a camera or a clip matrix into six inward-facing planes and tests boxes and points against
 * them. A test fails at the first plane that has the whole shape behind it. The planes are scaled
 * to unit normals, so that widen() can add plain metres to their distances.
 */
#include "engine/render/frustum.h"

#include "engine/render/camera_settings.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace engine {

Frustum Frustum::fromCamera(const CameraSettings& camera, float aspect) {
    return fromMatrix(cameraProjectionMatrix(camera, aspect) * cameraViewMatrix(camera));
}

Frustum Frustum::fromMatrix(const glm::mat4& m) {
    // Rows of the clip matrix combined pairwise give the planes
    // (left, right, bottom, top, near, far).
    const glm::mat4 t = glm::transpose(m);
    Frustum f;
    f.planes_[0] = t[3] + t[0];
    f.planes_[1] = t[3] - t[0];
    f.planes_[2] = t[3] + t[1];
    f.planes_[3] = t[3] - t[1];
    f.planes_[4] = t[3] + t[2];
    f.planes_[5] = t[3] - t[2];
    for (glm::vec4& p : f.planes_) {
        const float len = glm::length(glm::vec3(p));
        // A plane with no direction is left unscaled, as dividing by its zero length would fill it
        // with NaNs.
        if (len > 0.0f) p /= len;
    }
    return f;
}

void Frustum::widen(float metres) {
    for (glm::vec4& p : planes_) p.w += metres;
}

bool Frustum::isVisible(const Aabb& b) const {
    if (b.empty()) return false;
    const glm::vec3 c = b.center();
    const glm::vec3 e = b.extents();
    for (const glm::vec4& p : planes_) {
        const glm::vec3 n(p);
        // How far the box reaches along n: half sizes (1, 2, 0) on normal (0.6, 0.8, 0) give 0.6 +
        // 1.6 = 2.2.
        const float r = e.x * std::abs(n.x) + e.y * std::abs(n.y) + e.z * std::abs(n.z);
        if (glm::dot(n, c) + p.w + r < 0.0f) return false;
    }
    return true;
}

bool Frustum::isVisible(const Aabb& localBounds, const glm::mat4& model) const {
    return isVisible(localBounds.transformed(model));
}

bool Frustum::isVisible(const glm::vec3& point) const {
    for (const glm::vec4& p : planes_) {
        if (glm::dot(glm::vec3(p), point) + p.w < 0.0f) return false;
    }
    return true;
}

}  // namespace engine
