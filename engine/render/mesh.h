#pragma once
// A writable triangle mesh in the game's coordinates. Callers edit the
// vectors and then call markChanged(): the renderer re-uploads a mesh whose
// revision moved on (bodies dent at run time), and otherwise keeps the GPU
// copy it made the first time the mesh was drawn.

#include "engine/render/aabb.h"
#include "engine/render/color.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct Submesh {
    uint32_t indexStart = 0;  ///< first index of this part in `indices`
    uint32_t indexCount = 0;  ///< a multiple of 3
};

class Mesh {
public:
    Mesh();
    ~Mesh();
    // A copy is a new mesh with its own GPU copy.
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);
    // A move hands the GPU copy over with the data.
    Mesh(Mesh&& other) noexcept;
    Mesh& operator=(Mesh&& other) noexcept;

    std::vector<glm::vec3> positions;  ///< m, local space
    std::vector<glm::vec3> normals;    ///< unit, same count as positions
    std::vector<Color> colors;         ///< optional: empty or one per vertex
    std::vector<glm::vec2> uvs;        ///< optional: empty or one per vertex
    // Winding: the outward normal of (a, b, c) is cross(b - a, c - a), which
    // in the game's left-handed frame looks clockwise from outside.
    std::vector<uint32_t> indices;
    std::vector<Submesh> submeshes;  ///< empty means one part holding every index

    // Recomputes the bounds and bumps the revision so the GPU copy is redone.
    void markChanged();
    /// The same for a caller that worked out the new bounds itself (a dent
    /// that moved a few vertices of a large mesh).
    void markChanged(const Aabb& bounds);
    void recalculateBounds();
    const Aabb& bounds() const { return bounds_; }

    uint32_t submeshCount() const;
    Submesh submesh(uint32_t index) const;  ///< an empty part when out of range
    size_t triangleCount() const { return indices.size() / 3; }

    // Empty when the arrays agree and every index is in range; otherwise
    // the reason. The renderer draws nothing for a mesh that fails this.
    std::string validate() const;

    void clear();
    /// Gives back the room the arrays grew into while being built.
    void shrinkToFit();

    // Lets go of the arrays once a renderer holds the GPU copy: the parts,
    // bounds and revision stay, so that renderer draws it as before. The
    // owner must fill it again (and markChanged) before anything else reads
    // it or a new GL context needs it; merged level geometry is rebuilt
    // from its sources.
    void releaseCpuCopy();
    bool cpuReleased() const { return cpuReleased_; }
    /// Bytes its arrays hold on the CPU, spare capacity included.
    size_t cpuBytes() const;
    /// Fills a released mesh again with arrays made the same way as the ones
    /// it let go: id, revision and any GPU copy stay, as nothing changed.
    void restoreCpuCopy(Mesh&& same);
    /// Takes indices [first, first + count) out of the parts of a released
    /// mesh whose GPU copy had them taken out too (Renderer::cutIndices),
    /// with the bounds of what is left. The revision stays, so the GPU copy
    /// is kept.
    void cutReleasedIndices(uint32_t first, uint32_t count, const Aabb& bounds);

    uint64_t id() const { return id_; }
    uint64_t revision() const { return revision_; }

    // Set by the renderer once it holds GPU buffers for this mesh, so the
    // destructor knows to hand the id back for freeing.
    void setGpuResident() const { gpuResident_.store(true, std::memory_order_relaxed); }

private:
    /// The six arrays moved over from `from`, nothing else.
    void takeArrays(Mesh& from);

    uint64_t id_;
    uint64_t revision_ = 1;
    Aabb bounds_;
    mutable std::atomic<bool> gpuResident_{false};
    bool cpuReleased_ = false;
};

}  // namespace engine
