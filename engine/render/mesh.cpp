/*
 * Holds triangle geometry on the CPU with the identity that ties it to its GPU copy. The id names
 * that copy and moves along with it, while the revision counts content changes. After an upload
 * the arrays may be let go and later restored without counting as a change. A mesh flagged as
 * resident posts its id to the release queue when it dies or is overwritten by a move.
 */
#include "engine/render/mesh.h"

#include "engine/render/gpu_release_queue.h"

#include <fmt/format.h>

#include <algorithm>

namespace engine {
namespace {

// Meshes may be made on any thread; relaxed order is enough, as the ids need only be unique.
uint64_t nextMeshId() {
    static std::atomic<uint64_t> counter{1};
    return counter.fetch_add(1, std::memory_order_relaxed);
}

template <class T>
size_t heldBytes(const std::vector<T>& v) {
    // Counts capacity, not size, so memory reserved but unused shows up too.
    return v.capacity() * sizeof(T);
}

}  // namespace

Mesh::Mesh() : id_(nextMeshId()) {}

Mesh::~Mesh() {
    if (gpuResident_.load(std::memory_order_relaxed)) {
        GpuReleaseQueue::instance().post(GpuReleaseQueue::Kind::Mesh, id_);
    }
}

// The copy gets its own id and takes no GPU state, so two meshes never release the same GPU
// object.
Mesh::Mesh(const Mesh& other)
    : positions(other.positions),
      normals(other.normals),
      colors(other.colors),
      uvs(other.uvs),
      indices(other.indices),
      submeshes(other.submeshes),
      id_(nextMeshId()),
      bounds_(other.bounds_) {}

Mesh& Mesh::operator=(const Mesh& other) {
    if (this == &other) return *this;
    positions = other.positions;
    normals = other.normals;
    colors = other.colors;
    uvs = other.uvs;
    indices = other.indices;
    submeshes = other.submeshes;
    bounds_ = other.bounds_;
    // Keeps its own id, so the raised revision is what tells that the GPU copy is out of date.
    ++revision_;
    return *this;
}

Mesh::Mesh(Mesh&& other) noexcept
    : positions(std::move(other.positions)),
      normals(std::move(other.normals)),
      colors(std::move(other.colors)),
      uvs(std::move(other.uvs)),
      indices(std::move(other.indices)),
      submeshes(std::move(other.submeshes)),
      id_(other.id_),
      revision_(other.revision_),
      bounds_(other.bounds_),
      gpuResident_(other.gpuResident_.load(std::memory_order_relaxed)),
      cpuReleased_(other.cpuReleased_) {
    // The GPU copy now belongs to this mesh; a fresh id and a cleared flag keep the emptied one
    // from releasing it.
    other.id_ = nextMeshId();
    other.gpuResident_.store(false, std::memory_order_relaxed);
    other.clear();
}

Mesh& Mesh::operator=(Mesh&& other) noexcept {
    if (this == &other) return *this;
    // The id is about to be overwritten, so this is the last chance to release this mesh's own GPU
    // copy.
    if (gpuResident_.load(std::memory_order_relaxed)) {
        GpuReleaseQueue::instance().post(GpuReleaseQueue::Kind::Mesh, id_);
    }
    takeArrays(other);
    id_ = other.id_;
    revision_ = other.revision_;
    bounds_ = other.bounds_;
    gpuResident_.store(other.gpuResident_.load(std::memory_order_relaxed),
                       std::memory_order_relaxed);
    cpuReleased_ = other.cpuReleased_;
    other.id_ = nextMeshId();
    other.gpuResident_.store(false, std::memory_order_relaxed);
    other.clear();
    return *this;
}

void Mesh::markChanged() {
    cpuReleased_ = false;
    recalculateBounds();
    ++revision_;
}

// Spares the walk over all positions; the caller answers for bounds that hold every one of them.
void Mesh::markChanged(const Aabb& bounds) {
    cpuReleased_ = false;
    bounds_ = bounds;
    ++revision_;
}

void Mesh::recalculateBounds() {
    bounds_ = Aabb{};
    for (const glm::vec3& p : positions) bounds_.grow(p);
}

// An empty list stands for one submesh spanning all indices, as submesh() also has it.
uint32_t Mesh::submeshCount() const {
    return submeshes.empty() ? 1u : static_cast<uint32_t>(submeshes.size());
}

Submesh Mesh::submesh(uint32_t index) const {
    if (submeshes.empty()) {
        return index == 0 ? Submesh{0, static_cast<uint32_t>(indices.size())} : Submesh{};
    }
    return index < submeshes.size() ? submeshes[index] : Submesh{};
}

std::string Mesh::validate() const {
    // Comes first because the released arrays are empty and would otherwise pass as a valid empty
    // mesh.
    if (cpuReleased_) return "its vertices were let go after upload";
    const size_t n = positions.size();
    if (normals.size() != n) {
        return fmt::format("{0} normals for {1} positions", normals.size(), n);
    }
    if (!colors.empty() && colors.size() != n) {
        return fmt::format("{0} colours for {1} positions", colors.size(), n);
    }
    if (!uvs.empty() && uvs.size() != n) {
        return fmt::format("{0} uvs for {1} positions", uvs.size(), n);
    }
    if (indices.size() % 3 != 0)
        return fmt::format("{0} indices is not whole triangles", indices.size());
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] >= n)
            return fmt::format("index {0} is {1}, past {2} vertices", i, indices[i], n);
    }
    for (size_t i = 0; i < submeshes.size(); ++i) {
        const Submesh& s = submeshes[i];
        // Added in 64 bits: a start of 4294967295 plus 3 would wrap to 2 in 32 bits and pass.
        if (s.indexCount % 3 != 0 ||
            static_cast<uint64_t>(s.indexStart) + s.indexCount > indices.size()) {
            return fmt::format("submesh {0} runs outside the index list", i);
        }
    }
    return {};
}

void Mesh::releaseCpuCopy() {
    // Writes the implicit submesh down while the index count is still known; 36 indices become {0,
    // 36}. Afterwards submesh() would otherwise report a count of 0.
    if (submeshes.empty()) submeshes.push_back({0, static_cast<uint32_t>(indices.size())});
    // Swapped with empty vectors so the memory really goes back.
    std::vector<glm::vec3>().swap(positions);
    std::vector<glm::vec3>().swap(normals);
    std::vector<Color>().swap(colors);
    std::vector<glm::vec2>().swap(uvs);
    std::vector<uint32_t>().swap(indices);
    cpuReleased_ = true;
}

size_t Mesh::cpuBytes() const {
    return heldBytes(positions) + heldBytes(normals) + heldBytes(colors) + heldBytes(uvs) +
           heldBytes(indices) + heldBytes(submeshes);
}

// Moves the arrays only; id, revision, bounds and flags are left to the caller.
void Mesh::takeArrays(Mesh& from) {
    positions = std::move(from.positions);
    normals = std::move(from.normals);
    colors = std::move(from.colors);
    uvs = std::move(from.uvs);
    indices = std::move(from.indices);
    submeshes = std::move(from.submeshes);
}

// The arrays must match what was uploaded, because the revision stays put and so nothing marks the
// GPU copy as stale.
void Mesh::restoreCpuCopy(Mesh&& same) {
    takeArrays(same);
    bounds_ = same.bounds_;
    cpuReleased_ = false;
}

// Takes the index range [first, first + count) out of the submesh table, for a mesh whose index
// array is gone. Cutting 6 indices at 6 turns {0, 9}, {9, 9}, {18, 6} into {0, 6}, {6, 6}, {12,
// 6}: the first loses its tail, the second its head and moves to the cut, the third slides down by
// 6.
void Mesh::cutReleasedIndices(uint32_t first, uint32_t count, const Aabb& bounds) {
    const uint32_t end = first + count;
    for (Submesh& s : submeshes) {
        const uint32_t sEnd = s.indexStart + s.indexCount;
        const uint32_t from = std::max(s.indexStart, first), to = std::min(sEnd, end);
        // Compared before subtracting, as the unsigned difference would wrap when the ranges don't
        // meet.
        const uint32_t inside = to > from ? to - from : 0;
        if (s.indexStart >= end)
            s.indexStart -= count;
        else if (s.indexStart > first)
            s.indexStart = first;
        s.indexCount -= inside;
    }
    bounds_ = bounds;
}

void Mesh::shrinkToFit() {
    positions.shrink_to_fit();
    normals.shrink_to_fit();
    colors.shrink_to_fit();
    uvs.shrink_to_fit();
    indices.shrink_to_fit();
    submeshes.shrink_to_fit();
}

// Keeps the arrays' capacity for refilling. markChanged() then resets the bounds, drops the
// released flag and raises the revision.
void Mesh::clear() {
    positions.clear();
    normals.clear();
    colors.clear();
    uvs.clear();
    indices.clear();
    submeshes.clear();
    markChanged();
}

}  // namespace engine
