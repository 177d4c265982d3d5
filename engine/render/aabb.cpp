/*
 * Box arithmetic on glm vectors, component by component. Growing takes the lower and upper corner
 * values, so it works from the empty default without a special first step.
 */
#include "engine/render/aabb.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace engine {

void Aabb::grow(const glm::vec3& p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
}

void Aabb::grow(const Aabb& other) {
    // A box counts as empty when one axis is inverted; merging it would still let its other axes
    // widen this box.
    if (other.empty()) return;
    min = glm::min(min, other.min);
    max = glm::max(max, other.max);
}

bool Aabb::contains(const glm::vec3& p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y &&
           p.z <= max.z;
}

float Aabb::distanceTo(const glm::vec3& p) const {
    glm::vec3 d = glm::max(glm::max(min - p, p - max), glm::vec3(0.0f));
    return glm::length(d);
}

Aabb Aabb::transformed(const glm::mat4& m) const {
    // Default empty corners give extents of minus infinity, and those times a zero matrix entry
    // would be NaN.
    if (empty()) return *this;
    glm::vec3 c = glm::vec3(m * glm::vec4(center(), 1.0f));
    glm::vec3 e = extents();
    glm::vec3 out(0.0f);
    for (int row = 0; row < 3; ++row) {
        out[row] =
            std::abs(m[0][row]) * e.x + std::abs(m[1][row]) * e.y + std::abs(m[2][row]) * e.z;
    }
    return fromCenterExtents(c, out);
}

Aabb Aabb::fromCenterExtents(const glm::vec3& center, const glm::vec3& extents) {
    Aabb b;
    b.min = center - extents;
    b.max = center + extents;
    return b;
}

}  // namespace engine
