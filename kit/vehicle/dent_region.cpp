/*
 * Keeps a mesh's positions, bounds and normals in step with a working copy of its vertices. Bind
 * builds a table from vertex to triangles, Touch gathers moved vertices, Commit copies them and
 * records their normals as owed, and Finish settles the normals, either for the whole mesh or
 * through Reshade. Bind must come first, and again whenever the triangles change, because Reshade
 * reads the table without checking it against the mesh.
 */
#include "kit/vehicle/dent_region.h"

#include "engine/render/mesh.h"

#include <algorithm>

namespace Torvek {

namespace {

// A normal this short is taken as no normal at all.
constexpr float kMinNormalLength = 1e-12f;

// Returns false when a corner lies outside the vertex list. Bind and RecomputeNormals both skip
// such a triangle, so partial and whole passes sum the same faces.
bool Corners(const engine::Mesh& mesh, size_t triangle, uint32_t& a, uint32_t& b, uint32_t& c) {
    a = mesh.indices[3 * triangle];
    b = mesh.indices[3 * triangle + 1];
    c = mesh.indices[3 * triangle + 2];
    const size_t n = mesh.positions.size();
    return a < n && b < n && c < n;
}

// Left at full length, twice the triangle's area, which gives the area weighting: legs of 2 and 3
// at a right angle add a vector of length 6.
engine::Vec3 Face(const std::vector<engine::Vec3>& p, uint32_t a, uint32_t b, uint32_t c) {
    return glm::cross(p[b] - p[a], p[c] - p[a]);
}

// A vertex with no triangles, or whose faces cancel out, gets +Y instead of a division by almost
// zero.
engine::Vec3 Unit(const engine::Vec3& v) {
    const float len = glm::length(v);
    return len > kMinNormalLength ? v / len : engine::Vec3(0, 1, 0);
}

// The box a whole-mesh pass gives (Mesh::recalculateBounds, point by point).
engine::Aabb WholeBounds(const engine::Mesh& mesh) {
    engine::Aabb box;
    for (const engine::Vec3& p : mesh.positions) box.grow(p);
    return box;
}

bool OnFace(const engine::Vec3& p, const engine::Aabb& box) {
    for (int k = 0; k < 3; ++k)
        if (p[k] == box.min[k] || p[k] == box.max[k]) return true;
    return false;
}

}  // namespace

void DentRegion::RecomputeNormals(engine::Mesh& mesh) {
    mesh.normals.resize(mesh.positions.size());
    std::fill(mesh.normals.begin(), mesh.normals.end(), engine::Vec3(0));
    const size_t triangles = mesh.indices.size() / 3;
    for (size_t t = 0; t < triangles; ++t) {
        uint32_t a, b, c;
        if (!Corners(mesh, t, a, b, c)) continue;
        const engine::Vec3 face = Face(mesh.positions, a, b, c);
        mesh.normals[a] += face;
        mesh.normals[b] += face;
        mesh.normals[c] += face;
    }
    for (engine::Vec3& v : mesh.normals) v = Unit(v);
}

void DentRegion::Bind(const engine::Mesh& mesh) {
    const size_t n = mesh.positions.size();
    moved_.clear();
    moved_.reserve(n);
    isMoved_.assign(n, 0);
    owed_.clear();
    owed_.reserve(n);
    isOwed_.assign(n, 0);
    reshade_.clear();
    reshade_.reserve(n);
    isReshaded_.assign(n, 0);
    bounds_ = mesh.bounds();
    // Normals still owed are dropped here, not worked out, and the next Commit writes the whole
    // mesh.
    owedUploads_ = 0;
    owedWhole_ = false;
    owedNormals_ = false;
    wholeDone_ = false;
    // Counted first, then filled, so each vertex's triangles stay in mesh order.
    firstTriangle_.assign(n + 1, 0);
    const size_t triangles = mesh.indices.size() / 3;
    for (size_t t = 0; t < triangles; ++t) {
        uint32_t a, b, c;
        if (!Corners(mesh, t, a, b, c)) continue;
        for (uint32_t v : {a, b, c}) ++firstTriangle_[v + 1];
    }
    // Counts sit one place up, so the running sum turns them into starts. Triangles 0 1 2 and 0 2
    // 3 give starts 0, 2, 3, 5 and the end 6.
    for (size_t v = 0; v < n; ++v) firstTriangle_[v + 1] += firstTriangle_[v];
    triangles_.assign(firstTriangle_[n], 0);
    std::vector<uint32_t> fill(firstTriangle_.begin(), firstTriangle_.end() - 1);
    for (size_t t = 0; t < triangles; ++t) {
        uint32_t a, b, c;
        if (!Corners(mesh, t, a, b, c)) continue;
        for (uint32_t v : {a, b, c}) triangles_[fill[v]++] = static_cast<uint32_t>(t);
    }
}

void DentRegion::Touch(uint32_t vertex) {
    if (vertex >= isMoved_.size() || isMoved_[vertex]) return;
    isMoved_[vertex] = 1;
    moved_.push_back(vertex);
}

// Clears just the flags that were set, so the cost follows the moved vertices and not the mesh
// size.
void DentRegion::Forget() {
    for (uint32_t v : moved_) isMoved_[v] = 0;
    moved_.clear();
}

void DentRegion::WriteBack(const std::vector<engine::Vec3>& verts, engine::Mesh& mesh,
                           bool normals) {
    Commit(verts, mesh, normals);
    Finish(mesh);
}

void DentRegion::Commit(const std::vector<engine::Vec3>& verts, engine::Mesh& mesh, bool normals) {
    // One normals switch serves all owed commits, so a commit with the other setting cannot join
    // them.
    if (owedUploads_ > 0 && owedNormals_ != normals) Finish(mesh);
    const size_t n = verts.size();
    const bool bound = isMoved_.size() == n && mesh.positions.size() == n;
    // An owed whole upload with normals leaves one normal per vertex.
    const bool normalsSized = mesh.normals.size() == n || (owedWhole_ && wholeDone_);
    if (!bound || !wholeDone_ || !normals || !normalsSized) {
        mesh.positions.assign(verts.begin(), verts.end());
        bounds_ = WholeBounds(mesh);
        // A commit without normals leaves the old ones stale. Clearing the flag makes the next
        // commit with normals take the whole mesh again.
        wholeDone_ = normals && !mesh.indices.empty();
        owedWhole_ = true;
        ForgetOwed();  // the whole mesh is re-shaded
    } else {
        // Bounds: a vertex leaving a face of the old box may shrink it.
        bool again = false;
        for (uint32_t v : moved_) {
            // Tested before the copy, while the mesh still has the old position. The box may have
            // grown in this loop, which does no harm: if one vertex pushed max x from 2 to 3,
            // another leaving x = 2 no longer decides that face.
            if (OnFace(mesh.positions[v], bounds_)) again = true;
            mesh.positions[v] = verts[v];
            bounds_.grow(verts[v]);
            // An owed whole pass covers every vertex already; otherwise the flag keeps a vertex
            // moved by two commits from being listed twice.
            if (owedWhole_ || isOwed_[v]) continue;
            isOwed_[v] = 1;
            owed_.push_back(v);
        }
        if (again) bounds_ = WholeBounds(mesh);
    }
    mesh.markChanged(bounds_);
    owedNormals_ = normals;
    ++owedUploads_;
    Forget();
}

void DentRegion::ForgetOwed() {
    for (uint32_t v : owed_) isOwed_[v] = 0;
    owed_.clear();
}

void DentRegion::Finish(engine::Mesh& mesh) {
    if (owedUploads_ == 0) return;
    if (owedWhole_) {
        if (owedNormals_ && !mesh.indices.empty()) RecomputeNormals(mesh);
    } else if (owedNormals_) {
        Reshade(mesh);
    }
    ForgetOwed();
    owedUploads_ = 0;
    owedWhole_ = false;
}

void DentRegion::Reshade(engine::Mesh& mesh) {
    // Normals of every vertex sharing a triangle with a moved one.
    for (uint32_t v : owed_)
        for (uint32_t i = firstTriangle_[v]; i < firstTriangle_[v + 1]; ++i)
            for (int k = 0; k < 3; ++k) {
                const uint32_t u = mesh.indices[3 * size_t(triangles_[i]) + k];
                if (isReshaded_[u]) continue;
                isReshaded_[u] = 1;
                reshade_.push_back(u);
            }
    for (uint32_t u : reshade_) {
        // Summed from zero over all the vertex's triangles, moved or not, because the stored
        // normal is unit length and has lost the weights needed to correct it.
        engine::Vec3 sum(0);
        for (uint32_t i = firstTriangle_[u]; i < firstTriangle_[u + 1]; ++i) {
            const size_t t = triangles_[i];
            sum += Face(mesh.positions, mesh.indices[3 * t], mesh.indices[3 * t + 1],
                        mesh.indices[3 * t + 2]);
        }
        mesh.normals[u] = Unit(sum);
        isReshaded_[u] = 0;
    }
    reshade_.clear();
}

}  // namespace Torvek
