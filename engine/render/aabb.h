#pragma once
// Axis-aligned box in whatever space its corners are given in.

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <limits>

namespace engine {

struct Aabb {
    glm::vec3 min{std::numeric_limits<float>::max()};     ///< m
    glm::vec3 max{std::numeric_limits<float>::lowest()};  ///< m

    // An empty box has min > max; growing it by a point makes it that point.
    bool empty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
    glm::vec3 extents() const { return (max - min) * 0.5f; }

    void grow(const glm::vec3& p);
    void grow(const Aabb& other);
    bool contains(const glm::vec3& p) const;
    float distanceTo(const glm::vec3& p) const;  ///< m, 0 inside

    // The box that holds this box after an affine transform (the eight
    // corners' hull, done with the absolute-matrix trick).
    Aabb transformed(const glm::mat4& m) const;

    static Aabb fromCenterExtents(const glm::vec3& center, const glm::vec3& extents);
};

}  // namespace engine
