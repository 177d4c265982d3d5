#pragma once
// Appends flat-shaded faces to a mesh. Every face gets its own vertices so
// its normal is the face normal: the faceted low-poly look.

#include "engine/render/color.h"
#include "engine/render/mesh.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace engine {

class MeshBuilder {
public:
    explicit MeshBuilder(Mesh& mesh) : mesh_(mesh) {}

    uint32_t vertex(const glm::vec3& p, const glm::vec3& n, const Color& c,
                    const glm::vec2& uv = glm::vec2(0.0f));
    void triangleIndices(uint32_t a, uint32_t b, uint32_t c);

    // Flat triangle wound so its normal points along `outward` (any vector on
    // the outer side). Degenerate triangles are skipped.
    void triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, const glm::vec3& outward,
                  const Color& color);
    // Flat quad a-b-c-d around its edge (either direction), split a-b-c, a-c-d.
    void quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
              const glm::vec3& outward, const Color& color);
    void quadUv(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                const glm::vec2& ta, const glm::vec2& tb, const glm::vec2& tc, const glm::vec2& td,
                const glm::vec3& outward, const Color& color);

    // Closes the part of the index list added since the last call as a
    // submesh.
    void endSubmesh();
    // Bounds and revision; call once at the end.
    void finish();

private:
    Mesh& mesh_;
    uint32_t submeshStart_ = 0;
};

}  // namespace engine
