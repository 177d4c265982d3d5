#pragma once
// Meshes that do not move relative to each other, drawn in few calls.
// Barriers, kerbs, stands and props are hundreds of small meshes, and a car
// is twenty; drawn one by one they cost a draw call each, and again in the
// shadow map. Instead:
//   1. At a drawn frame, every mesh renderer that may join (see mayJoin) and
//      has not joined before is merged with its neighbours:
//      - still level geometry is copied into world space; the ground is cut
//        into square cells, and each cell keeps one mesh per material; a
//        mesh wider than a cell or with many vertices (the terrain, a
//        scattered forest) is cut up, each triangle going to the cell its
//        centre lies in, so that only the cells in view are drawn;
//      - what rides on a moving object (a rigid body: a car's panels and
//        lamps) is copied into that object's own space and merged per
//        material there; it is drawn at the object's pose.
//      Layer and shadow flags also split the meshes.
//   2. Each merged mesh is one draw, culled as a whole against the view and
//      against the shadow map's volume.
//   3. Before every drawn frame each merged renderer is checked. A new mesh
//      revision (a dent) rebuilds the meshes it is part of. Still geometry
//      that moved leaves its cell and becomes a rider of its hierarchy's
//      root. A rider whose place under its anchor changed (a body that leans
//      on its springs, a wheel or a turbine's hub that turns) moves under
//      the link that moved, with whatever else still rides on that link;
//      after a few such moves it leaves. Once a renderer is switched off,
//      hidden or destroyed, or has a colour override, another material,
//      layer or shadow flag, it leaves for good and draws on its own again.
//      The meshes a renderer leaves are rebuilt without it; once their
//      CPU copies are let go after upload, its triangles are cut out of
//      their GPU copies instead, which needs no other member's vertices.
//   4. Once every part a still member's mesh is merged into is uploaded,
//      that mesh's own arrays can be let go too (releaseSources) when they
//      can be made again: a recipe read back makes them the same. A new GL
//      context or a rebuilt part makes them again when it reads them.
// Its object keeps its components and colliders; only the drawing moves.
// Nothing is allocated in a frame where nobody joins, leaves or dents.

#include "engine/core/object.h"
#include "engine/render/mesh.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class MaterialAsset;
class MeshAsset;
class MeshRenderer;
class Renderer;
class Transform;

struct StaticBatchSettings {
    /// A draw call costs a phone more than the triangles a bigger cell
    /// sends outside the view: at 256 m a level's sea or forest came to
    /// dozens of cells in view, at 512 m about a third as many for 1-11 %
    /// more triangles.
    float cellSize = 512.0f;  ///< m, side of a square cell on the ground (x, z)
    /// A bigger still mesh is cut into the cells its triangles lie in; a
    /// bigger rider keeps its own draw.
    uint32_t maxMemberVertices = 16384;
    int maxAnchorMoves = 3;  ///< a rider that moved under this many anchors leaves
};

class StaticBatch {
public:
    /// One draw: the merged geometry of one cell, or of one moving object,
    /// for one material.
    struct Part {
        Mesh mesh;  ///< world space, or the anchor's space
        /// Of the mesh as last built; its arrays may have been let go
        /// once uploaded (see RenderWorld::draw). The index count is what
        /// is drawn: members cut out since are left out.
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        size_t vertexBytes = 0;  ///< bytes, its vertices as the GPU holds them
        size_t indexBytes = 0;   ///< bytes, its indices as the GPU holds them
        Ref<Transform> anchor;   ///< the moving object it rides on; empty for level geometry
        bool anchored = false;
        const MaterialAsset* material = nullptr;
        uint32_t layer = 0;
        bool castShadows = true;
        bool receiveShadows = true;
        int cellX = 0, cellZ = 0;
        std::vector<uint32_t> members;  ///< into the batch's member list
        /// Where each member's triangles lie in the mesh as built, and the
        /// bounds of the vertices it brought, to cut it out without a rebuild.
        struct Range {
            uint32_t member = 0;
            uint32_t firstIndex = 0;
            uint32_t indexCount = 0;
            Aabb bounds;
        };
        std::vector<Range> ranges;
        bool stale = false;  ///< rebuild before the next draw

        /// Where to draw it: false once its anchor is gone.
        bool pose(glm::mat4& model) const;
    };

    struct Stats {
        int members = 0;               ///< renderers drawn through the parts now
        int left = 0;                  ///< renderers that joined once and left
        int parts = 0;                 ///< non-empty parts, one draw each
        int rebuilds = 0;              ///< part meshes built since the start
        int cuts = 0;                  ///< members cut out of uploaded parts since the start
        int releasedSources = 0;       ///< members' meshes whose arrays are let go now
        size_t mergedVertexBytes = 0;  ///< bytes, of the parts' vertices as the GPU holds them
        size_t mergedIndexBytes = 0;   ///< bytes, of the parts' indices as the GPU holds them
        size_t sourceVertexBytes = 0;  ///< bytes, of the distinct meshes the members would upload
    };

    explicit StaticBatch(const StaticBatchSettings& settings = {});
    ~StaticBatch();
    StaticBatch(const StaticBatch&) = delete;
    StaticBatch& operator=(const StaticBatch&) = delete;

    /// Whether `r` may be merged now: active and enabled; a valid mesh (for
    /// riders of at most maxMemberVertices vertices); a material on every
    /// part, opaque or additive (alpha blending stays sorted); no colour override; and not flagged
    /// `dynamic`.
    static bool mayJoin(const MeshRenderer& r, const StaticBatchSettings& settings);
    /// The nearest of `r`'s object and its ancestors with a component that
    /// moves it (a rigid body); null for still level geometry.
    static Transform* anchorOf(const MeshRenderer& r);

    /// Brings the parts up to date: renderers that changed leave, dented
    /// ones are merged again; with `lookForNew`, renderers of `renderers`
    /// that may join and never left join.
    /// With `gpu` (GL current), a member leaving a part whose CPU copy was
    /// let go is cut out of its GPU copy rather than rebuilt; with
    /// `letGoBuilt` too, each part built is uploaded and lets go of its CPU
    /// copy at once, so that a level's parts are never all on the CPU together.
    void update(const std::vector<Ref<MeshRenderer>>& renderers, bool lookForNew,
                Renderer* gpu = nullptr, bool letGoBuilt = false);
    /// Lets go of the arrays of still members' meshes that can be made
    /// again, once every part they are merged into holds a GPU copy and has
    /// let go of its own (Mesh::cpuReleased). A mesh that any renderer of
    /// `renderers` draws on its own, or that rides on a moving object, is
    /// kept. Does nothing unless members joined, left or were rebuilt since.
    void releaseSources(const std::vector<Ref<MeshRenderer>>& renderers);
    /// Lets every renderer go back to drawing on its own.
    void clear();
    /// Has every part built again from its members at the next update (a
    /// new GL context needs the vertices that were let go after upload).
    void rebuildAll();

    const std::vector<std::unique_ptr<Part>>& parts() const { return parts_; }
    /// A rider part made of one renderer with a single-part mesh (a
    /// spinning tyre) can draw that renderer's own mesh instead of its
    /// copy: like tyres then share one mesh and the renderer draws them in
    /// one call. Gives the mesh and its pose, or null.
    const Mesh* ownMeshOf(const Part& part, glm::mat4& model) const;
    Stats stats() const;
    const StaticBatchSettings& settings() const { return settings_; }

private:
    /// One transform between a rider and its anchor, with the local values it had.
    struct Link {
        const Transform* transform = nullptr;  ///< compared by address only
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
    };

    struct Member {
        Ref<MeshRenderer> renderer;
        std::vector<Link> links;  ///< from the renderer's transform up to its anchor, without it
        int anchorMoves = 0;      ///< times it moved to another anchor
        Ref<Transform> anchor;
        bool anchored = false;
        const MeshAsset* mesh = nullptr;
        uint64_t meshRevision = 0;
        uint32_t meshVertices = 0;  ///< of the mesh, read while it was made
        size_t meshGpuBytes = 0;    ///< bytes, its vertices as the GPU would hold them
        glm::mat4 model{1.0f};      ///< to world, or to the anchor's space
        uint32_t changeCount = 0;
        std::vector<const MaterialAsset*> materials;  ///< by submesh
        std::vector<uint32_t> parts;                  ///< into parts_
        /// A mesh cut into cells: its triangles by cell, as (cell, submesh,
        /// first index), sorted; empty for a mesh kept whole.
        struct Piece {
            int64_t cell;
            uint32_t submesh;
            uint32_t firstIndex;
            bool operator<(const Piece& o) const { return cell < o.cell; }
        };
        std::vector<Piece> pieces;  ///< let go with the mesh's arrays, found again by a rebuild
        bool cut = false;           ///< cut into cells
        uint32_t layer = 0;
        bool castShadows = true;
        bool receiveShadows = true;
        bool merged = true;
    };

    static constexpr int kStill = -1, kGone = -2, kMoved = -3;
    /// kStill, kGone, kMoved for still geometry that moved, or for a rider
    /// the link nearest its anchor that moved.
    int check(Member& m) const;
    void leave(uint32_t index);
    /// Takes member `index` out of part `p`: cut out of its GPU copy when
    /// the part's CPU copy is gone, else the part is rebuilt.
    void dropFrom(uint32_t p, uint32_t index);
    void readMesh(Member& m);
    void join(MeshRenderer& r, Transform* anchor);
    void place(uint32_t index, Transform* anchor);
    void reanchor(uint32_t index, Transform* anchor);
    uint32_t partFor(int cellX, int cellZ, const MaterialAsset* material, const Member& m);
    void rebuild(Part& part);
    bool cutUp(const MeshRenderer& r) const;
    /// `m`'s triangles by the cell their centres lie in, in the mesh's order.
    void findPieces(Member& m) const;

    StaticBatchSettings settings_;
    std::vector<Member> members_;
    std::vector<std::unique_ptr<Part>> parts_;
    int rebuilds_ = 0;
    int cuts_ = 0;
    Renderer* gpu_ = nullptr;     ///< during update only
    bool sourcesChanged_ = true;  ///< since releaseSources last looked
};

}  // namespace engine
