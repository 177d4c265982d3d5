#pragma once
// A material resource, authored in a ".asset.json" file:
//
//   { "type": "Material", "fields": { "color": [1, 0.2, 0.1, 1], "emission": [2, 0, 0, 1] } }
//
// A texture is a PNG under content/ named without its extension.

#include "engine/core/asset.h"
#include "engine/render/material.h"

#include <memory>
#include <string>

namespace engine {

class Texture;

enum class MaterialBlend { Opaque, Alpha, Additive };

class MaterialAsset : public Asset {
public:
    MaterialAsset();
    explicit MaterialAsset(const Material& material);
    ~MaterialAsset() override;

    /// What the renderer draws with; follows the authored fields.
    const Material& material() const { return material_; }
    /// Changes made in code: call apply() after editing the fields below.
    void apply();

    void reflect(Reflector& r) override;

    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool vertexColors = true;                ///< multiply by the mesh's per-vertex paint
    std::string texture;                     ///< resource name of a PNG, empty for none
    Vec2 textureOffset{0, 0};                ///< uv units
    Vec2 textureScale{1, 1};                 ///< uv units
    Color emission{0.0f, 0.0f, 0.0f, 1.0f};  ///< added after lighting; above 1 glows
    bool unlit = false;
    bool transparent = false;                     ///< alpha-blended, drawn after the opaque world
    MaterialBlend blend = MaterialBlend::Opaque;  ///< Additive for glows; transparent means Alpha
    bool doubleSided = false;
    bool fog = true;
    float specular = 0.0f;  ///< 0..1

private:
    Material material_;
    std::unique_ptr<Texture> texture_;
};

}  // namespace engine
