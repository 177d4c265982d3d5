/*
 * Turns triangles and quads into unshared vertices with face normals, and winds them to face a
 * given outward direction. Faces go through vertex() and triangleIndices(), which append to the
 * caller's mesh and check nothing. endSubmesh() cuts the growing index list into parts, and
 * finish() comes last, since bounds and revision are not kept up while faces are added.
 */
#include "engine/render/mesh_builder.h"

#include <glm/geometric.hpp>

namespace engine {
namespace {

constexpr float kMinArea2 = 1e-12f;  // m⁴, squared doubled area below which a face is dropped

}  // namespace

uint32_t MeshBuilder::vertex(const glm::vec3& p, const glm::vec3& n, const Color& c,
                             const glm::vec2& uv) {
    mesh_.positions.push_back(p);
    mesh_.normals.push_back(n);
    mesh_.colors.push_back(c);
    mesh_.uvs.push_back(uv);
    return static_cast<uint32_t>(mesh_.positions.size() - 1);
}

void MeshBuilder::triangleIndices(uint32_t a, uint32_t b, uint32_t c) {
    mesh_.indices.push_back(a);
    mesh_.indices.push_back(b);
    mesh_.indices.push_back(c);
}

void MeshBuilder::triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, const glm::vec3& outward,
                           const Color& color) {
    glm::vec3 n = glm::cross(b - a, c - a);
    const float len2 = glm::dot(n, n);
    // n is as long as twice the area, so this drops faces whose doubled area is under 1e-6 m², and
    // the division below never meets a zero length.
    if (len2 < kMinArea2) return;
    // Swapping b and c reverses the winding; negating n keeps it the cross product of the new
    // order.
    if (glm::dot(n, outward) < 0.0f) {
        std::swap(b, c);
        n = -n;
    }
    n /= std::sqrt(len2);
    const uint32_t i = vertex(a, n, color);
    vertex(b, n, color);
    vertex(c, n, color);
    triangleIndices(i, i + 1, i + 2);
}

void MeshBuilder::quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                       const glm::vec3& d, const glm::vec3& outward, const Color& color) {
    quadUv(a, b, c, d, {0, 0}, {1, 0}, {1, 1}, {0, 1}, outward, color);
}

void MeshBuilder::quadUv(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                         const glm::vec3& d, const glm::vec2& ta, const glm::vec2& tb,
                         const glm::vec2& tc, const glm::vec2& td, const glm::vec3& outward,
                         const Color& color) {
    glm::vec3 n1 = glm::cross(b - a, c - a);
    glm::vec3 n2 = glm::cross(c - a, d - a);
    const float l1 = glm::length(n1), l2 = glm::length(n2);
    if (l1 * l1 < kMinArea2 && l2 * l2 < kMinArea2) return;
    // Each cross product grows with its facet's area, so in the sum the larger facet has more say
    // in which way the quad faces.
    const bool flip = glm::dot(n1 + n2, outward) < 0.0f;
    const float sign = flip ? -1.0f : 1.0f;
    auto emit = [&](const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                    const glm::vec2& t0, const glm::vec2& t1, const glm::vec2& t2,
                    const glm::vec3& n) {
        const uint32_t i = vertex(p0, n, color, t0);
        vertex(p1, n, color, t1);
        vertex(p2, n, color, t2);
        // Only the indices are reordered, so each corner keeps its own texture coordinate.
        if (flip) {
            triangleIndices(i, i + 2, i + 1);
        } else {
            triangleIndices(i, i + 1, i + 2);
        }
    };
    // A cosine above 0.9999 means the facets bend by less than about 0.8 degrees. Both lengths are
    // tested first, as a collapsed facet has no direction.
    const bool planar = l1 > 0.0f && l2 > 0.0f && glm::dot(n1 / l1, n2 / l2) > 0.9999f;
    if (planar) {
        // One face: four vertices sharing the face normal.
        const glm::vec3 n = glm::normalize(n1 + n2) * sign;
        const uint32_t i = vertex(a, n, color, ta);
        vertex(b, n, color, tb);
        vertex(c, n, color, tc);
        vertex(d, n, color, td);
        if (flip) {
            triangleIndices(i, i + 2, i + 1);
            triangleIndices(i, i + 3, i + 2);
        } else {
            triangleIndices(i, i + 1, i + 2);
            triangleIndices(i, i + 2, i + 3);
        }
        return;
    }
    // A bent quad shades as two facets, each with its own normal.
    if (l1 * l1 >= kMinArea2) emit(a, b, c, ta, tb, tc, n1 / l1 * sign);
    // A quad with c equal to d has l2 = 0 and comes out as the single triangle a-b-c.
    if (l2 * l2 >= kMinArea2) emit(a, c, d, ta, tc, td, n2 / l2 * sign);
}

// With no indices added since the last call, this appends a part of zero indices.
void MeshBuilder::endSubmesh() {
    const uint32_t end = static_cast<uint32_t>(mesh_.indices.size());
    mesh_.submeshes.push_back(Submesh{submeshStart_, end - submeshStart_});
    submeshStart_ = end;
}

void MeshBuilder::finish() {
    mesh_.shrinkToFit();
    mesh_.markChanged();
}

}  // namespace engine
