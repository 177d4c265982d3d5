/*
 * Merges the meshes of renderers that stay still into shared parts, grouped by grid cell or moving
 * anchor, then by material, layer and shadow flags. update drives it all: it checks merged
 * members, re-places or drops those that changed, takes in new ones, and last rebuilds the parts
 * marked stale. Members and parts point at each other by index, so entries stay in their vectors
 * until clear empties both. Vertices are stored in world space, or in the anchor's space for parts
 * that ride on one.
 */
#include "engine/render/static_batch.h"

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/render/gpu_vertex.h"
#include "engine/render/material.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_asset.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace engine {
namespace {

// floor rather than a plain cast, which would put -1 m and +1 m in the same cell 0; here -1 m
// falls in cell -1.
int cellOf(float metres, float cellSize) {
    return static_cast<int>(std::floor(metres / cellSize));
}

// z goes in as unsigned, or the sign bits of a negative z would overwrite x. Cell (1, -1) becomes
// 0x00000001ffffffff, and the two functions below read back 1 and -1.
int64_t cellKey(int cellX, int cellZ) {
    return (static_cast<int64_t>(cellX) << 32) | static_cast<uint32_t>(cellZ);
}

int cellXOf(int64_t key) {
    return static_cast<int>(key >> 32);
}

int cellZOf(int64_t key) {
    return static_cast<int32_t>(static_cast<uint32_t>(key & 0xffffffff));
}

// From `t`'s space into `anchor`'s, built from the local values alone so
// that an unchanged chain gives the same bits however the anchor moved.
// False when `anchor` is no longer above `t`.
bool poseUnder(const Transform& t, const Transform& anchor, glm::mat4& out) {
    out = glm::mat4(1.0f);
    for (const Transform* p = &t; p != &anchor; p = p->parent()) {
        if (!p) return false;
        // The walk goes upwards, so each parent's matrix is multiplied on the left. When t is the
        // anchor itself the result is the identity.
        out = trs(p->localPosition(), p->localRotation(), p->localScale()) * out;
    }
    return true;
}

}  // namespace

// Unanchored vertices are already in world space, so they need no transform. False means the
// anchor is gone and the part has no pose.
bool StaticBatch::Part::pose(glm::mat4& model) const {
    if (!anchored) {
        model = glm::mat4(1.0f);
        return true;
    }
    const Transform* a = anchor.get();
    if (!a) return false;
    model = a->localToWorld();
    return true;
}

// An anchored part with a single one-submesh member can be drawn from the source mesh itself. The
// member's model is relative to the anchor, so the anchor's pose goes in front; nullptr means the
// part does not qualify.
const Mesh* StaticBatch::ownMeshOf(const Part& part, glm::mat4& model) const {
    if (!part.anchored || part.members.size() != 1) return nullptr;
    const Member& m = members_[part.members.front()];
    if (!m.mesh || m.mesh->mesh().submeshCount() != 1) return nullptr;
    glm::mat4 anchorPose;
    if (!part.pose(anchorPose)) return nullptr;
    model = anchorPose * m.model;
    return &m.mesh->mesh();
}

StaticBatch::StaticBatch(const StaticBatchSettings& settings) : settings_(settings) {
    // Keeps cellOf from dividing by zero or by a negative size.
    settings_.cellSize = std::max(settings_.cellSize, 1.0f);
}

StaticBatch::~StaticBatch() {
    clear();
}

// Nearest transform, starting with the renderer's own, that has a live component able to move it.
// nullptr means nothing in the chain does, and the renderer is merged in world space.
Transform* StaticBatch::anchorOf(const MeshRenderer& r) {
    for (Transform* t = &r.transform(); t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (c->movesObject() && !c->destroyed()) return t;
    return nullptr;
}

bool StaticBatch::mayJoin(const MeshRenderer& r, const StaticBatchSettings& settings) {
    if (r.dynamic || !r.isActiveAndEnabled() || r.hasProperties() || r.materials.empty())
        return false;
    const MeshAsset* asset = r.mesh.get();
    if (!asset) return false;
    const Mesh& mesh = asset->mesh();
    if (mesh.positions.empty()) return false;
    for (uint32_t s = 0; s < mesh.submeshCount(); ++s) {
        // Additive glows (light pools, lamp halos) add up the same in any
        // order, so they merge too; alpha blending must stay sorted.
        const Material* m = r.materialFor(s);
        if (!m || m->blend == BlendMode::Alpha) return false;
    }
    // Empty bounds have no centre to pick a cell from.
    if (r.worldBounds().empty()) return false;
    // Only unanchored members are cut up by cell, so a mesh over the limit can't ride on an
    // anchor.
    if (mesh.positions.size() > settings.maxMemberVertices && anchorOf(r)) return false;
    // A broken mesh stays on its own, where the renderer says what is wrong with it.
    return mesh.validate().empty();
}

// Compares a member with what was recorded when it was placed. The result is kGone, kStill, kMoved
// or the index of a moved link; update reads 0 and above as an index, so the constants must be
// negative.
int StaticBatch::check(Member& m) const {
    const MeshRenderer* r = m.renderer.get();
    if (!r || !r->isActiveAndEnabled() || r->dynamic || r->hasProperties() || r->materials.empty())
        return kGone;
    if (!r->mesh.get()) return kGone;
    if (r->castShadows != m.castShadows || r->receiveShadows != m.receiveShadows) return kGone;
    if (static_cast<uint32_t>(r->gameObject().layer()) != m.layer) return kGone;
    // Submeshes past the end of the material list use the last material, the same rule join
    // recorded them by.
    for (size_t s = 0; s < m.materials.size(); ++s)
        if (r->material(std::min(s, r->materials.size() - 1)) != m.materials[s]) return kGone;
    const Transform& t = r->transform();
    if (m.anchored) {
        const Transform* a = m.anchor.get();
        if (!a) return kGone;
        int moved = kStill;
        const Transform* p = &t;
        for (size_t k = 0; k < m.links.size(); ++k, p = p->parent()) {
            const Link& l = m.links[k];
            // Also catches a chain that has become shorter: p is then null, matches no recorded
            // link, and is never read through.
            if (p != l.transform) return kGone;  // hung elsewhere
            if (p->localPosition() != l.position || p->localRotation() != l.rotation ||
                p->localScale() != l.scale)
                moved = static_cast<int>(k);
        }
        return p == a ? moved : kGone;
    }
    if (t.changeCount() != m.changeCount) {
        // Told it may have moved; only a real move counts.
        if (t.localToWorld() != m.model) return kMoved;
        // False alarm: storing the new count spares the next check the matrix comparison.
        m.changeCount = t.changeCount();
    }
    return kStill;
}

// The entry stays in members_ as unmerged so that other indices hold. update takes in only
// renderers in the Own state, so one marked Left is not picked up again.
void StaticBatch::leave(uint32_t index) {
    Member& m = members_[index];
    m.merged = false;
    if (MeshRenderer* r = m.renderer.get()) r->setBatchState(MeshRenderer::BatchState::Left);
    for (uint32_t p : m.parts) dropFrom(p, index);
    m.parts.clear();
}

void StaticBatch::reanchor(uint32_t index, Transform* anchor) {
    Member& m = members_[index];
    for (uint32_t p : m.parts) dropFrom(p, index);
    m.parts.clear();
    // Limits how often a member may change anchor. With a limit of 2 the third call makes it
    // leave; its parts are already cleared, so leave drops nothing twice. Callers must test merged
    // afterwards.
    if (++m.anchorMoves > settings_.maxAnchorMoves) {
        leave(index);
        return;
    }
    place(index, anchor);
}

uint32_t StaticBatch::partFor(int cellX, int cellZ, const MaterialAsset* material,
                              const Member& m) {
    for (uint32_t i = 0; i < parts_.size(); ++i) {
        const Part& p = *parts_[i];
        // Cells count only for unanchored parts; an anchor has one part per material, layer and
        // shadow setting wherever it goes. A matching address is not enough, since a new transform
        // could sit where a dead anchor was, so the part's own anchor reference must still hold
        // too.
        if (p.anchored == m.anchored && p.anchor.rawAddress() == m.anchor.rawAddress() &&
            (m.anchored || (p.cellX == cellX && p.cellZ == cellZ)) && p.material == material &&
            p.layer == m.layer && p.castShadows == m.castShadows &&
            p.receiveShadows == m.receiveShadows && (!m.anchored || p.anchor))
            return i;
    }
    auto part = std::make_unique<Part>();
    part->anchor = m.anchor;
    part->anchored = m.anchored;
    part->cellX = cellX;
    part->cellZ = cellZ;
    part->material = material;
    part->layer = m.layer;
    part->castShadows = m.castShadows;
    part->receiveShadows = m.receiveShadows;
    parts_.push_back(std::move(part));
    return static_cast<uint32_t>(parts_.size() - 1);
}

void StaticBatch::join(MeshRenderer& r, Transform* anchor) {
    Member m;
    m.renderer.reset(&r);
    m.mesh = r.mesh.get();
    readMesh(m);
    sourcesChanged_ = true;
    const uint32_t submeshes = m.mesh->mesh().submeshCount();
    // One entry per submesh: three submeshes with materials A and B record A, B, B. mayJoin has
    // refused an empty list, so size() - 1 can't wrap.
    for (uint32_t s = 0; s < submeshes; ++s)
        m.materials.push_back(r.material(std::min<size_t>(s, r.materials.size() - 1)));
    m.layer = static_cast<uint32_t>(r.gameObject().layer());
    m.castShadows = r.castShadows;
    m.receiveShadows = r.receiveShadows;
    // Stored before place runs, because place and the parts find the member by index.
    members_.push_back(std::move(m));
    place(static_cast<uint32_t>(members_.size() - 1), anchor);
    r.setBatchState(MeshRenderer::BatchState::Merged);
}

// Records the member's pose and the parts it belongs to. Earlier part memberships must be cleared
// first, as joinPart skips parts still listed in m.parts.
void StaticBatch::place(uint32_t index, Transform* anchor) {
    Member& m = members_[index];
    MeshRenderer& r = *m.renderer;
    m.anchor.reset(anchor);
    m.anchored = anchor != nullptr;
    m.links.clear();
    if (anchor) {
        // Holds the links from the renderer up to just below the anchor. The anchor's own movement
        // is left out, so it needs no rebuild: Part::pose reads it afresh.
        for (const Transform* t = &r.transform(); t && t != anchor; t = t->parent())
            m.links.push_back({t, t->localPosition(), t->localRotation(), t->localScale()});
        poseUnder(r.transform(), *anchor, m.model);
    } else {
        m.model = r.transform().localToWorld();
    }
    m.changeCount = r.transform().changeCount();
    auto joinPart = [&](int cx, int cz, const MaterialAsset* material) {
        const uint32_t p = partFor(cx, cz, material, m);
        // Submeshes that share a material lead to the same part, which must list the member once
        // or its triangles would be merged twice.
        if (std::find(m.parts.begin(), m.parts.end(), p) != m.parts.end()) return;
        m.parts.push_back(p);
        parts_[p]->members.push_back(index);
        parts_[p]->stale = true;
    };
    m.cut = !anchor && cutUp(r);
    if (m.cut) {
        findPieces(m);
        for (size_t i = 0; i < m.pieces.size(); ++i) {
            const Member::Piece& p = m.pieces[i];
            // Neighbouring triangles often share a cell, so runs are skipped here to save
            // partFor's linear search.
            if (i > 0 && m.pieces[i - 1].submesh == p.submesh && m.pieces[i - 1].cell == p.cell)
                continue;
            joinPart(cellXOf(p.cell), cellZOf(p.cell), m.materials[p.submesh]);
        }
        // rebuild finds a cell's triangles by binary search, which needs them sorted; a stable
        // sort keeps the mesh's order within a cell.
        std::stable_sort(m.pieces.begin(), m.pieces.end());
        return;
    }
    // Swapping with an empty vector frees the memory, which clear() would keep.
    std::vector<Member::Piece>().swap(m.pieces);
    // An uncut mesh goes whole into the cell of its bounds' centre, even where it reaches over the
    // edge.
    const glm::vec3 centre = r.worldBounds().center();
    for (const MaterialAsset* material : m.materials)
        joinPart(cellOf(centre.x, settings_.cellSize), cellOf(centre.z, settings_.cellSize),
                 material);
}

// Assigns each triangle to the cell of its centre. m.model must be the world matrix, which holds
// because only unanchored members are cut. With 32 m cells, a centre at x = 70, z = -5 falls in
// cell (2, -1).
void StaticBatch::findPieces(Member& m) const {
    // In the mesh's order; callers sort them by cell.
    m.pieces.clear();
    const Mesh& src = m.mesh->mesh();
    for (uint32_t s = 0; s < src.submeshCount(); ++s) {
        const Submesh range = src.submesh(s);
        for (uint32_t k = 0; k + 3 <= range.indexCount; k += 3) {
            const uint32_t* tri = &src.indices[range.indexStart + k];
            const glm::vec3 centre =
                (src.positions[tri[0]] + src.positions[tri[1]] + src.positions[tri[2]]) / 3.0f;
            const glm::vec3 world(m.model * glm::vec4(centre, 1.0f));
            m.pieces.push_back(
                {cellKey(cellOf(world.x, settings_.cellSize), cellOf(world.z, settings_.cellSize)),
                 s, range.indexStart + k});
        }
    }
}

bool StaticBatch::cutUp(const MeshRenderer& r) const {
    const Aabb box = r.worldBounds();
    // Height is not tested, since cells divide only x and z.
    return r.mesh->mesh().positions.size() > settings_.maxMemberVertices ||
           box.size().x > settings_.cellSize || box.size().z > settings_.cellSize;
}

// Refills the part from its members' source meshes, so it also works after the part's own CPU
// arrays were released. Members that have left are removed from the list first.
void StaticBatch::rebuild(Part& part) {
    part.stale = false;
    ++rebuilds_;
    sourcesChanged_ = true;
    part.ranges.clear();
    std::erase_if(part.members, [this](uint32_t i) { return !members_[i].merged; });
    Mesh& out = part.mesh;
    out.positions.clear();
    out.normals.clear();
    out.colors.clear();
    out.uvs.clear();
    out.indices.clear();
    out.submeshes.clear();
    bool colors = false, uvs = false;
    for (uint32_t i : part.members) {
        // If one member has colours or uvs, the whole part needs them, so the arrays stay as long
        // as positions; members without them get fillers.
        colors = colors || !members_[i].mesh->mesh().colors.empty();
        uvs = uvs || !members_[i].mesh->mesh().uvs.empty();
    }
    std::vector<uint32_t> remap;
    // What each member brought, to cut it out again without a rebuild.
    auto endRange = [&](uint32_t member, uint32_t firstVertex, uint32_t firstIndex) {
        Part::Range range{
            member, firstIndex, static_cast<uint32_t>(out.indices.size()) - firstIndex, {}};
        for (size_t v = firstVertex; v < out.positions.size(); ++v)
            range.bounds.grow(out.positions[v]);
        part.ranges.push_back(range);
    };
    for (uint32_t i : part.members) {
        Member& m = members_[i];
        if (m.cut && m.pieces.empty()) {
            // Let go with the mesh's arrays: the mesh made again cuts the same.
            findPieces(m);
            std::stable_sort(m.pieces.begin(), m.pieces.end());
        }
        const Mesh& src = m.mesh->mesh();
        const auto base = static_cast<uint32_t>(out.positions.size());
        const auto firstIndex = static_cast<uint32_t>(out.indices.size());
        // The inverse transpose keeps normals perpendicular to the surface when the scale differs
        // by axis.
        const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(m.model));
        auto copyVertex = [&](size_t v) {
            out.positions.emplace_back(m.model * glm::vec4(src.positions[v], 1.0f));
            const glm::vec3 n = normalMatrix * src.normals[v];
            const float len = glm::length(n);
            out.normals.push_back(len > 0.0f ? n / len : n);
            // What the renderer uploads for a mesh without colours or uvs.
            if (colors) out.colors.push_back(src.colors.empty() ? Color::white() : src.colors[v]);
            if (uvs) out.uvs.push_back(src.uvs.empty() ? glm::vec2(0.0f) : src.uvs[v]);
        };
        if (m.cut) {
            // Only this cell's triangles, with the vertices they use.
            remap.assign(src.positions.size(), UINT32_MAX);
            // Only the cell matters in this key; the zeros are fillers, as equal_range has to
            // return the cell's pieces from every submesh.
            const Member::Piece key{cellKey(part.cellX, part.cellZ), 0, 0};
            const auto [from, to] = std::equal_range(m.pieces.begin(), m.pieces.end(), key);
            for (auto it = from; it != to; ++it) {
                if (m.materials[it->submesh] != part.material) continue;
                for (uint32_t k = 0; k < 3; ++k) {
                    const uint32_t v = src.indices[it->firstIndex + k];
                    if (remap[v] == UINT32_MAX) {
                        remap[v] = static_cast<uint32_t>(out.positions.size());
                        copyVertex(v);
                    }
                    out.indices.push_back(remap[v]);
                }
            }
            endRange(i, base, firstIndex);
            continue;
        }
        // Vertices are copied whole, and the material test picks only indices, so source index 3
        // with base 100 becomes 103.
        for (size_t v = 0; v < src.positions.size(); ++v) copyVertex(v);
        for (uint32_t s = 0; s < src.submeshCount(); ++s) {
            if (m.materials[s] != part.material) continue;
            const Submesh range = src.submesh(s);
            for (uint32_t k = 0; k < range.indexCount; ++k)
                out.indices.push_back(base + src.indices[range.indexStart + k]);
        }
        endRange(i, base, firstIndex);
    }
    out.markChanged();
    // Sizes are stored apart from the mesh, since update may release its arrays and stats still
    // reads them.
    part.vertexCount = static_cast<uint32_t>(out.positions.size());
    part.indexCount = static_cast<uint32_t>(out.indices.size());
    const GpuVertexLayout layout = gpuVertexLayout(out);
    part.vertexBytes = out.positions.size() * layout.vertexStride;
    part.indexBytes = out.indices.size() * layout.indexSize;
}

void StaticBatch::update(const std::vector<Ref<MeshRenderer>>& renderers, bool lookForNew,
                         Renderer* gpu, bool letGoBuilt) {
    gpu_ = gpu;
    bool anyMerged = false;
    for (uint32_t i = 0; i < members_.size(); ++i) {
        Member& m = members_[i];
        if (!m.merged) continue;
        const int state = check(m);
        if (state == kGone) {
            leave(i);
            continue;
        }
        if (state == kMoved) {
            // Still geometry that moves (a turning sign, a prop pushed by a
            // script) leaves its cell and rides on its hierarchy's root; the
            // next move finds the link that really moves.
            if (m.meshVertices > settings_.maxMemberVertices) {
                leave(i);
                continue;
            }
            reanchor(i, &m.renderer->transform().root());
            if (!m.merged) continue;
        }
        if (state >= 0) {
            // The link that moved carries the rider from now on.
            Transform* link = &m.renderer->transform();
            // Index 0 is the renderer's own transform and each step goes one parent up. check has
            // just walked these links, so they exist.
            for (int k = 0; k < state; ++k) link = link->parent();
            reanchor(i, link);
            if (!m.merged) continue;
        }
        anyMerged = true;
        const MeshAsset* asset = m.renderer->mesh.get();
        if (asset != m.mesh || asset->revision() != m.meshRevision) {
            // Dented, or given its own copy to dent: merged again as it is
            // now, unless it no longer fits.
            const Mesh& mesh = asset->mesh();
            // m.materials has one entry per submesh and is not read again here, so a different
            // submesh count can't be carried on.
            if (!mesh.validate().empty() || mesh.submeshCount() != m.materials.size() ||
                (m.anchored && mesh.positions.size() > settings_.maxMemberVertices)) {
                leave(i);
                continue;
            }
            m.mesh = asset;
            readMesh(m);
            sourcesChanged_ = true;
            // Must come before the parts are cleared below: the old cells need a rebuild to lose
            // the triangles that moved away.
            for (uint32_t p : m.parts) parts_[p]->stale = true;
            if (!m.anchored && (m.cut || cutUp(*m.renderer))) {
                // Its triangles may lie in other cells now.
                for (uint32_t p : m.parts) std::erase(parts_[p]->members, i);
                m.parts.clear();
                place(i, nullptr);
            }
        }
    }
    // Everything left (a scene change): start over rather than keep the husks.
    if (!anyMerged && !members_.empty()) clear();
    // New members join before the rebuild loop, so they are merged in this same call, and a part
    // that gained several is rebuilt once.
    if (lookForNew)
        for (const Ref<MeshRenderer>& ref : renderers)
            if (MeshRenderer* r = ref.get();
                r && r->batchState() == MeshRenderer::BatchState::Own && mayJoin(*r, settings_))
                join(*r, anchorOf(*r));
    for (const std::unique_ptr<Part>& p : parts_) {
        if (!p->stale) continue;
        rebuild(*p);
        // The CPU copy goes only after upload reports success; otherwise the arrays are kept.
        if (gpu && letGoBuilt && p->indexCount > 0 && gpu->upload(p->mesh))
            p->mesh.releaseCpuCopy();
    }
    gpu_ = nullptr;
}

// Hands merged renderers back as Own, so a later update can join them again. Those that had left
// keep their state.
void StaticBatch::clear() {
    for (Member& m : members_)
        if (MeshRenderer* r = m.renderer.get(); r && m.merged)
            r->setBatchState(MeshRenderer::BatchState::Own);
    members_.clear();
    parts_.clear();
}

// Only marks the parts; the work happens in the next update.
void StaticBatch::rebuildAll() {
    for (const std::unique_ptr<Part>& p : parts_) p->stale = true;
}

StaticBatch::Stats StaticBatch::stats() const {
    Stats s;
    std::unordered_set<const MeshAsset*> sources;
    for (const Member& m : members_) {
        if (!m.merged) {
            ++s.left;
            continue;
        }
        ++s.members;
        // Members often share a mesh asset, so its bytes are counted once, at the first member
        // that uses it.
        if (sources.insert(m.mesh).second) {
            s.sourceVertexBytes += m.meshGpuBytes;
            if (m.mesh->arraysReleased()) ++s.releasedSources;
        }
    }
    for (const std::unique_ptr<Part>& p : parts_) {
        if (p->indexCount == 0) continue;
        ++s.parts;
        s.mergedVertexBytes += p->vertexBytes;
        s.mergedIndexBytes += p->indexBytes;
    }
    s.rebuilds = rebuilds_;
    s.cuts = cuts_;
    return s;
}

}  // namespace engine
