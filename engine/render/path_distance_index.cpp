/*
 * Finds how far a point lies from a path in the xz plane by measuring only the legs filed near it.
 * The constructor copies the path, lays a grid over its bounds and lists in each bucket the legs
 * whose bounding rectangle touches it. A query walks the buckets around the point and keeps the
 * smallest leg distance. The shorter overloads forward to the one that also yields height and
 * side, and queries read the grid without changing it.
 */
#include "engine/render/path_distance_index.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
constexpr int kMaxCellsPerSide = 512;
}

PathDistanceIndex::PathDistanceIndex(const std::vector<Vec3>& path, bool closed, float limit)
    : path_(path), closed_(closed), limit_(std::max(limit, 1e-3f)) {
    // An empty path leaves the grid without buckets and start_ empty, so distance() has to test
    // for it too before reading either.
    if (path_.empty()) return;
    float maxX = path_[0].x, maxZ = path_[0].z;
    minX_ = maxX;
    minZ_ = maxZ;
    for (const Vec3& p : path_) {
        minX_ = std::min(minX_, p.x);
        minZ_ = std::min(minZ_, p.z);
        maxX = std::max(maxX, p.x);
        maxZ = std::max(maxZ, p.z);
    }
    // Buckets as wide as the limit: a query looks at the few around it.
    const float extent = std::max(maxX - minX_, maxZ - minZ_);
    // The floor on the limit keeps this above zero even when all points coincide. With a limit of
    // 5, a path 1000 m across gets 5 m buckets; one 10240 m across gets 20 m buckets, 513 per
    // side.
    cell_ = std::max(limit_, extent / kMaxCellsPerSide);
    cellsX_ = static_cast<int>((maxX - minX_) / cell_) + 1;
    cellsZ_ = static_cast<int>((maxZ - minZ_) / cell_) + 1;

    const size_t legCount = closed_ ? path_.size() : path_.size() - 1;
    auto cellRange = [this](uint32_t leg, int& x0, int& x1, int& z0, int& z1) {
        const Vec3& a = path_[leg];
        const Vec3& b = path_[(leg + 1) % path_.size()];
        auto cx = [this](float x) {
            return std::clamp(static_cast<int>((x - minX_) / cell_), 0, cellsX_ - 1);
        };
        auto cz = [this](float z) {
            return std::clamp(static_cast<int>((z - minZ_) / cell_), 0, cellsZ_ - 1);
        };
        x0 = cx(std::min(a.x, b.x));
        x1 = cx(std::max(a.x, b.x));
        z0 = cz(std::min(a.z, b.z));
        z1 = cz(std::max(a.z, b.z));
    };
    // Two passes: count per bucket, then fill, so the buckets are one array.
    std::vector<uint32_t> counts(static_cast<size_t>(cellsX_) * cellsZ_ + 1, 0);
    int x0, x1, z0, z1;
    for (uint32_t leg = 0; leg < legCount; ++leg) {
        cellRange(leg, x0, x1, z0, z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) ++counts[static_cast<size_t>(z) * cellsX_ + x];
    }
    start_.assign(counts.size(), 0);
    // Running sum: counts 2, 0, 3 and the spare zero give starts 0, 2, 2, 5, so bucket 1 is the
    // empty range 2 to 2 and the last entry is the total.
    for (size_t i = 1; i < counts.size(); ++i) start_[i] = start_[i - 1] + counts[i - 1];
    legs_.resize(start_.back());
    // The fill pass advances these copies as it writes; start_ itself must stay put, since queries
    // read it.
    std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
    for (uint32_t leg = 0; leg < legCount; ++leg) {
        cellRange(leg, x0, x1, z0, z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                legs_[fill[static_cast<size_t>(z) * cellsX_ + x]++] = leg;
    }
}

// The same arithmetic as distanceToPath, so the two agree to the bit.
float PathDistanceIndex::legDistance(uint32_t leg, float x, float z) const {
    float height = 0.0f;
    int side = 0;
    return legDistance(leg, x, z, height, side);
}

// Projects the point onto the leg. For a leg from (0, 0) to (10, 0) whose y goes from 2 to 4, the
// point (3, 4) gives t 0.3, height 2.6, distance 4 and side -1.
float PathDistanceIndex::legDistance(uint32_t leg, float x, float z, float& height,
                                     int& side) const {
    const Vec3& pa = path_[leg];
    const Vec3& pb = path_[(leg + 1) % path_.size()];
    const glm::vec2 p(x, z);
    const glm::vec2 a(pa.x, pa.z);
    const glm::vec2 b(pb.x, pb.z);
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // Two equal points in a row make a leg of no length; t = 0 measures to its start instead of
    // dividing by zero.
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    height = pa.y + (pb.y - pa.y) * t;
    side = ab.x * (p.y - a.y) - ab.y * (p.x - a.x) < 0.0f ? 1 : -1;
    return glm::length(p - (a + ab * t));
}

float PathDistanceIndex::distance(float x, float z) const {
    float height = 0.0f;
    return distance(x, z, height);
}

float PathDistanceIndex::distance(float x, float z, float& height) const {
    int side = 0;
    return distance(x, z, height, side);
}

float PathDistanceIndex::distance(float x, float z, float& height, int& side) const {
    height = 0.0f;
    side = 0;
    if (path_.empty()) return 1e9f;
    // The first leg (or the only point) to start from, with its height and side.
    float best = glm::length(glm::vec2(x, z) - glm::vec2(path_[0].x, path_[0].z));
    height = path_[0].y;
    if (path_.size() > 1) best = legDistance(0, x, z, height, side);
    // A leg nearer than the limit passes through a bucket within the limit
    // (a little more, against rounding at a bucket's edge).
    const float reach = limit_ + 0.01f * cell_;
    // Rounds down, not towards zero, so that a point just off the low edge gets bucket -1 and not
    // 0.
    const int x0 = static_cast<int>(std::floor((x - reach - minX_) / cell_));
    const int x1 = static_cast<int>(std::floor((x + reach - minX_) / cell_));
    const int z0 = static_cast<int>(std::floor((z - reach - minZ_) / cell_));
    const int z1 = static_cast<int>(std::floor((z + reach - minZ_) / cell_));
    // No bucket is in reach, so the path is at least the limit away; max() keeps rounding from
    // returning less.
    if (x1 < 0 || z1 < 0 || x0 >= cellsX_ || z0 >= cellsZ_) return std::max(best, limit_);
    for (int cz = std::max(z0, 0); cz <= std::min(z1, cellsZ_ - 1); ++cz)
        for (int cx = std::max(x0, 0); cx <= std::min(x1, cellsX_ - 1); ++cx) {
            const size_t cell = static_cast<size_t>(cz) * cellsX_ + cx;
            for (uint32_t i = start_[cell]; i < start_[cell + 1]; ++i) {
                float y = 0.0f;
                int s = 0;
                const float d = legDistance(legs_[i], x, z, y, s);
                // The first leg found wins a tie, as the plain minimum does.
                if (d < best) {
                    best = d;
                    height = y;
                    side = s;
                }
            }
        }
    return best;
}

}  // namespace engine
