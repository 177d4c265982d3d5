// What the merged level geometry gives back once it is on the GPU: members
// that leave are cut out of their parts' GPU copies, and still members'
// own meshes let go of their arrays when a recipe can make them again.

#include "engine/render/gpu_vertex.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/static_batch.h"

#include <algorithm>
#include <unordered_set>

namespace engine {

void StaticBatch::dropFrom(uint32_t p, uint32_t index) {
    Part& part = *parts_[p];
    sourcesChanged_ = true;
    std::erase(part.members, index);
    const auto it = std::find_if(part.ranges.begin(), part.ranges.end(),
                                 [index](const Part::Range& r) { return r.member == index; });
    if (part.stale || it == part.ranges.end()) {
        // Built again before the next draw anyway, or never built with it.
        part.stale = true;
        if (it != part.ranges.end()) part.ranges.erase(it);
        return;
    }
    // With its CPU copy at hand the part is merged again, as cheap as a
    // cut; without it, a rebuild would need every other member's vertices.
    const Part::Range cut = *it;
    if (!part.mesh.cpuReleased() || !gpu_ ||
        !gpu_->cutIndices(part.mesh, cut.firstIndex, cut.indexCount)) {
        part.stale = true;
        return;
    }
    part.ranges.erase(it);
    Aabb rest;
    for (Part::Range& r : part.ranges) {
        if (r.firstIndex > cut.firstIndex) r.firstIndex -= cut.indexCount;
        rest.grow(r.bounds);
    }
    part.mesh.cutReleasedIndices(cut.firstIndex, cut.indexCount, rest);
    part.indexCount -= cut.indexCount;
    ++cuts_;
}

void StaticBatch::readMesh(Member& m) {
    const Mesh& mesh = m.mesh->mesh();
    m.meshRevision = mesh.revision();
    m.meshVertices = static_cast<uint32_t>(mesh.positions.size());
    m.meshGpuBytes = mesh.positions.size() * gpuVertexLayout(mesh).vertexStride;
}

void StaticBatch::releaseSources(const std::vector<Ref<MeshRenderer>>& renderers) {
    if (!sourcesChanged_) return;
    sourcesChanged_ = false;
    // Kept: what a renderer draws on its own (now or once switched on), what
    // rides (a car's panels), and what a part still needs on the CPU.
    std::unordered_set<const MeshAsset*> keep;
    for (const Ref<MeshRenderer>& ref : renderers)
        if (const MeshRenderer* r = ref.get();
            r && r->mesh && r->batchState() != MeshRenderer::BatchState::Merged)
            keep.insert(r->mesh.get());
    for (const Member& m : members_) {
        if (!m.merged) continue;
        bool free = !m.anchored && m.renderer && m.renderer->mesh.get() == m.mesh;
        for (uint32_t p : m.parts) {
            const Part& part = *parts_[p];
            if (part.stale || (part.indexCount > 0 && !part.mesh.cpuReleased())) free = false;
        }
        if (!free) keep.insert(m.mesh);
    }
    for (Member& m : members_) {
        if (!m.merged || keep.contains(m.mesh)) continue;
        if (!m.mesh->arraysReleased()) m.renderer->mesh.get()->releaseArrays();
        // Its triangles by cell go too; a rebuild finds them again.
        if (m.mesh->arraysReleased()) std::vector<Member::Piece>().swap(m.pieces);
    }
}

}  // namespace engine
