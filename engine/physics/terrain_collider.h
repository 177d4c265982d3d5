#pragma once
// A heightfield for open ground. The object's position is the terrain's
// corner at sample (0, 0); samples run along +x and +z. The surface also
// carries a paint map: per cell of the alphamap grid, one weight per
// texture layer, which the tyres read to know what they roll on.

#include "engine/physics/collider.h"

#include <vector>

namespace engine {

class TerrainCollider : public Collider {
public:
    /// Heights in metres, `samplesX` × `samplesZ` of them, row by row along z
    /// (index = z · samplesX + x), over `size.x` × `size.z` metres.
    void setHeights(int samplesX, int samplesZ, std::vector<float> heights, const Vec3& size);
    int samplesX() const { return samplesX_; }
    int samplesZ() const { return samplesZ_; }
    const Vec3& size() const { return size_; }  ///< m; y unused
    const std::vector<float>& heights() const { return heights_; }
    /// Height of the surface above the object's origin at a local x, z, m.
    float heightAt(float localX, float localZ) const;

    /// The paint map: `width` × `depth` cells over the terrain, `layers`
    /// weights each (index = (z · width + x) · layers + layer).
    void setAlphamap(int width, int depth, int layers, std::vector<float> weights);
    int alphamapWidth() const { return alphaWidth_; }
    int alphamapDepth() const { return alphaDepth_; }
    int alphamapLayers() const { return alphaLayers_; }
    /// Weight of one layer in one cell; 0 outside the map.
    float alphamapWeight(int x, int z, int layer) const;
    /// Pointer to the `alphamapLayers()` weights of a cell, or null outside.
    const float* alphamapWeights(int x, int z) const;
    /// The alphamap cell under a world position (clamped to the map).
    void alphamapCellAt(const Vec3& worldPosition, int& x, int& z) const;
    /// The layer with the largest weight under a world position; -1 without a map.
    int dominantLayerAt(const Vec3& worldPosition) const;

    void describeShape(ShapeDesc& out) const override;
    void reflect(Reflector& r) override;

private:
    int samplesX_ = 0;
    int samplesZ_ = 0;
    Vec3 size_{1, 0, 1};
    std::vector<float> heights_;
    int alphaWidth_ = 0;
    int alphaDepth_ = 0;
    int alphaLayers_ = 0;
    std::vector<float> alpha_;
};

}  // namespace engine
