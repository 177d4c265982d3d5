/*
 * Keeps a grid of heights and a separate grid of layer weights over the same ground, and answers
 * point queries on both. Setters and loading check that each array's length matches its
 * dimensions, and the lookups index on the strength of that. Height queries take local
 * coordinates, while layer queries start from a world position, pick a cell and then read its
 * weights.
 */
#include "engine/physics/terrain_collider.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"

#include <algorithm>
#include <cmath>

namespace engine {

void TerrainCollider::setHeights(int samplesX, int samplesZ, std::vector<float> heights,
                                 const Vec3& size) {
    // The counts are tested first, so a negative one never reaches the cast to size_t. A rejected
    // call leaves the previous terrain in place.
    if (samplesX < 2 || samplesZ < 2 ||
        heights.size() != static_cast<size_t>(samplesX) * static_cast<size_t>(samplesZ)) {
        Log::error("[{0}] Terrain needs at least 2 × 2 samples and one height per sample", name());
        return;
    }
    samplesX_ = samplesX;
    samplesZ_ = samplesZ;
    heights_ = std::move(heights);
    // Width and depth stay above zero because heightAt and alphamapCellAt divide by them.
    size_ = Vec3(std::max(size.x, 1e-3f), 0.0f, std::max(size.z, 1e-3f));
    markShapeDirty();
}

float TerrainCollider::heightAt(float localX, float localZ) const {
    if (samplesX_ < 2 || samplesZ_ < 2) return 0;
    // Points off the terrain take the height of its edge. With 5 samples over 8 m, x = 3 gives
    // 1.5: cell 1, halfway across.
    float fx = std::clamp(localX / size_.x, 0.0f, 1.0f) * (samplesX_ - 1);
    float fz = std::clamp(localZ / size_.z, 0.0f, 1.0f) * (samplesZ_ - 1);
    // On the far edge fx equals samplesX_ - 1; stepping back one cell keeps x0 + 1 inside the
    // grid, and tx becomes 1.
    int x0 = std::min(static_cast<int>(fx), samplesX_ - 2);
    int z0 = std::min(static_cast<int>(fz), samplesZ_ - 2);
    float tx = fx - x0, tz = fz - z0;
    auto h = [&](int x, int z) { return heights_[static_cast<size_t>(z) * samplesX_ + x]; };
    // Bullet splits each cell along the same diagonal, so this matches the collision surface.
    if (tx + tz <= 1.0f)
        return h(x0, z0) + (h(x0 + 1, z0) - h(x0, z0)) * tx + (h(x0, z0 + 1) - h(x0, z0)) * tz;
    // The far triangle is measured back from its own corner, and both formulas agree where tx + tz
    // = 1.
    return h(x0 + 1, z0 + 1) + (h(x0, z0 + 1) - h(x0 + 1, z0 + 1)) * (1 - tx) +
           (h(x0 + 1, z0) - h(x0 + 1, z0 + 1)) * (1 - tz);
}

// The shape is not marked dirty, since paint changes no geometry.
void TerrainCollider::setAlphamap(int width, int depth, int layers, std::vector<float> weights) {
    if (width < 1 || depth < 1 || layers < 1 ||
        weights.size() != static_cast<size_t>(width) * depth * layers) {
        Log::error("[{0}] Alphamap needs width × depth × layers weights", name());
        return;
    }
    alphaWidth_ = width;
    alphaDepth_ = depth;
    alphaLayers_ = layers;
    alpha_ = std::move(weights);
}

const float* TerrainCollider::alphamapWeights(int x, int z) const {
    if (x < 0 || z < 0 || x >= alphaWidth_ || z >= alphaDepth_) return nullptr;
    // Points into alpha_, so replacing the map invalidates it. With width 4 and 3 layers, cell (1,
    // 2) starts at (2 · 4 + 1) · 3 = 27.
    return &alpha_[(static_cast<size_t>(z) * alphaWidth_ + x) * alphaLayers_];
}

float TerrainCollider::alphamapWeight(int x, int z, int layer) const {
    const float* w = alphamapWeights(x, z);
    return w && layer >= 0 && layer < alphaLayers_ ? w[layer] : 0.0f;
}

void TerrainCollider::alphamapCellAt(const Vec3& worldPosition, int& x, int& z) const {
    Vec3 local = transform().inverseTransformPoint(worldPosition);
    float fx = alphaWidth_ > 0 ? local.x / size_.x * alphaWidth_ : 0;
    float fz = alphaDepth_ > 0 ? local.z / size_.z * alphaDepth_ : 0;
    // Without a map the upper bound is held at 0, so the result is cell (0, 0).
    x = std::clamp(static_cast<int>(std::floor(fx)), 0, std::max(0, alphaWidth_ - 1));
    z = std::clamp(static_cast<int>(std::floor(fz)), 0, std::max(0, alphaDepth_ - 1));
}

int TerrainCollider::dominantLayerAt(const Vec3& worldPosition) const {
    if (alpha_.empty()) return -1;
    int x, z;
    alphamapCellAt(worldPosition, x, z);
    const float* w = alphamapWeights(x, z);
    // On a tie the lowest layer wins: weights 0.2, 0.5, 0.5 give 1.
    return static_cast<int>(std::max_element(w, w + alphaLayers_) - w);
}

void TerrainCollider::describeShape(ShapeDesc& out) const {
    out.kind = ShapeKind::Heightfield;
    out.terrain = this;
}

void TerrainCollider::reflect(Reflector& r) {
    r("samplesX", samplesX_);
    r("samplesZ", samplesZ_);
    r("size", size_);
    r("heights", heights_);
    r("alphamapWidth", alphaWidth_);
    r("alphamapDepth", alphaDepth_);
    r("alphamapLayers", alphaLayers_);
    r("alphamap", alpha_);
    reflectCollider(r);
    if (!r.loading()) return;
    // Checked once all fields are read, as the length depends on several. A mismatch empties the
    // grid, after which heightAt returns 0.
    if (heights_.size() != static_cast<size_t>(samplesX_) * std::max(samplesZ_, 0)) {
        r.context().error(r.pointer() + "/heights", "needs samplesX × samplesZ heights");
        samplesX_ = samplesZ_ = 0;
        heights_.clear();
    }
    // Judged apart from the heights, so a bad paint map costs only the paint.
    if (alpha_.size() !=
        static_cast<size_t>(alphaWidth_) * std::max(alphaDepth_, 0) * std::max(alphaLayers_, 0)) {
        r.context().error(r.pointer() + "/alphamap", "needs width × depth × layers weights");
        alphaWidth_ = alphaDepth_ = alphaLayers_ = 0;
        alpha_.clear();
    }
}

}  // namespace engine
