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
//
// An upload may be split: Commit does steps 2 and 4 at once (the positions,
// bounds and revision, which the dents and colliders go on from) and leaves
// step 3, the normals, owed until the mesh is next read (Finish). A normal
// depends only on the positions around it, so several owed uploads finished
// together give the normals each of them would have given in turn.

#include "engine/core/math.h"
#include "engine/render/aabb.h"
#include "engine/render/mesh_asset.h"

#include <cstdint>
#include <vector>

namespace engine {
class Mesh;
}

namespace Torvek {

class DentRegion final : public engine::OwedMeshWrite {
public:
    /// Sizes the region for `mesh` (its vertex count and triangles) and
    /// takes its bounds.
    void Bind(const engine::Mesh& mesh);
    /// A dent moved vertex `vertex`.
    void Touch(uint32_t vertex);
    bool Empty() const { return moved_.empty(); }
    /// Vertices touched since the last upload.
    size_t MovedCount() const { return moved_.size(); }
    /// The mesh's bounds as of the last upload, owed part or not.
    const engine::Aabb& Bounds() const { return bounds_; }
    /// Uploads committed whose normals are still owed.
    int OwedUploads() const { return owedUploads_; }

    /// Puts `verts` (the working copy, every vertex) into `mesh`: positions,
    /// normals when `normals`, bounds and revision; then forgets the region.
    void WriteBack(const std::vector<engine::Vec3>& verts, engine::Mesh& mesh, bool normals);
    /// WriteBack but for the normals, which wait for Finish: positions,
    /// bounds (also in Bounds()) and revision now. Owed uploads made with
    /// the other `normals` are finished first.
    void Commit(const std::vector<engine::Vec3>& verts, engine::Mesh& mesh, bool normals);
    /// The owed rest of every upload committed since the last Finish.
    void Finish(engine::Mesh& mesh);
    void finishWrite(engine::Mesh& mesh) override { Finish(mesh); }

    /// The area-weighted normals of a whole mesh; a flat-shaded mesh (own
    /// vertices per face) gets its face normals back.
    static void RecomputeNormals(engine::Mesh& mesh);

private:
    void Forget();
    void ForgetOwed();
    void Reshade(engine::Mesh& mesh);

    std::vector<uint32_t> moved_;          ///< vertices moved since the last commit, each once
    std::vector<uint8_t> isMoved_;         ///< per vertex
    std::vector<uint32_t> owed_;           ///< vertices committed and not yet re-shaded, each once
    std::vector<uint8_t> isOwed_;          ///< per vertex
    std::vector<uint32_t> firstTriangle_;  ///< per vertex, into triangles_; one more at the end
    std::vector<uint32_t> triangles_;      ///< triangle numbers of each vertex, in mesh order
    std::vector<uint32_t> reshade_;        ///< scratch: vertices whose normal is summed again
    std::vector<uint8_t> isReshaded_;      ///< per vertex
    engine::Aabb bounds_;                  ///< m, mesh space, as of the last commit
    int owedUploads_ = 0;                  ///< commits whose normals wait
    bool owedWhole_ = false;               ///< an owed commit wrote the whole mesh
    bool owedNormals_ = false;             ///< the owed commits' normals switch
    bool wholeDone_ = false;               ///< the first upload did the whole mesh
};

}  // namespace Torvek
