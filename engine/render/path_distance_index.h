#pragma once
// Distance in the xz plane from a point to a polyline, through a grid of
// buckets over the path's legs, so a terrain of a hundred thousand vertices
// does not measure every vertex against every leg. Below `limit` the answer
// is the same number distanceToPath gives (the same formula, leg by leg);
// at or past it, some value no smaller than `limit`.

#include "engine/core/math.h"

#include <cstdint>
#include <vector>

namespace engine {

class PathDistanceIndex {
public:
    /// `limit`: m, the distance past which callers no longer care how far.
    PathDistanceIndex(const std::vector<Vec3>& path, bool closed, float limit);

    /// m, as distanceToPath below the limit; otherwise at least the limit.
    float distance(float x, float z) const;
    /// The same distance, and in `height` the path's y at the nearest point
    /// (along its leg); past the limit the height is of no use.
    float distance(float x, float z, float& height) const;
    /// The same, and in `side` which side of the path the point is: +1 on
    /// the right going along it, −1 on the left.
    float distance(float x, float z, float& height, int& side) const;

private:
    float legDistance(uint32_t leg, float x, float z) const;
    float legDistance(uint32_t leg, float x, float z, float& height, int& side) const;

    std::vector<Vec3> path_;
    bool closed_ = false;
    float limit_ = 0;
    float cell_ = 1;  ///< m, a bucket's side
    float minX_ = 0, minZ_ = 0;
    int cellsX_ = 0, cellsZ_ = 0;
    std::vector<uint32_t> start_;  ///< per bucket, into legs_; one more than buckets
    std::vector<uint32_t> legs_;   ///< leg indices, bucket after bucket
};

}  // namespace engine
