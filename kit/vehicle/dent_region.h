#pragma once
// The part of one mesh the dents moved since its last upload, so an upload
// copies, re-shades and re-bounds that part and not the whole body.
//
// At binding, each vertex gets the list of triangles it belongs to. Then:
//   1. every dent marks the vertices it moved;
//   2. the upload copies those vertices into the mesh;
//   3. it re-sums the area-weighted normals of every vertex on a triangle
//      with a moved corner, over that vertex's triangles in mesh order, so
//      each normal is bit for bit the one a whole-mesh pass gives;
//   4. the bounds grow by the moved vertices, and are worked out again in
//      full only when a vertex that lay on a face of the old box moved.
// The first upload does the whole mesh, as the mesh's own normals may not
// be the computed ones until then.

#include "engine/core/math.h"

#include <cstdint>
#include <vector>

namespace engine {
class Mesh;
}

namespace Torvek {

class DentRegion {
public:
    /// Sizes the region for `mesh` (its vertex count and triangles).
    void Bind(const engine::Mesh& mesh);
    /// A dent moved vertex `vertex`.
    void Touch(uint32_t vertex);
    bool Empty() const { return moved_.empty(); }
    /// Vertices touched since the last upload.
    size_t MovedCount() const { return moved_.size(); }

    /// Puts `verts` (the working copy, every vertex) into `mesh`: positions,
    /// normals when `normals`, bounds and revision; then forgets the region.
    void WriteBack(const std::vector<engine::Vec3>& verts, engine::Mesh& mesh, bool normals);

    /// The area-weighted normals of a whole mesh; a flat-shaded mesh (own
    /// vertices per face) gets its face normals back.
    static void RecomputeNormals(engine::Mesh& mesh);

private:
    void WriteBackAll(const std::vector<engine::Vec3>& verts, engine::Mesh& mesh, bool normals);
    void Forget();

    std::vector<uint32_t> moved_;          ///< vertices moved, each once
    std::vector<uint8_t> isMoved_;         ///< per vertex
    std::vector<uint32_t> firstTriangle_;  ///< per vertex, into triangles_; one more at the end
    std::vector<uint32_t> triangles_;      ///< triangle numbers of each vertex, in mesh order
    std::vector<uint32_t> reshade_;        ///< scratch: vertices whose normal is summed again
    std::vector<uint8_t> isReshaded_;      ///< per vertex
    bool wholeDone_ = false;               ///< the first upload did the whole mesh
};

}  // namespace Torvek
