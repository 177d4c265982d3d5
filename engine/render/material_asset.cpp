/*
 * Keeps a material's authored fields beside the Material that is drawn, and copies the first into
 * the second through apply(). Loading reads the fields, loads the named PNG and then applies them.
 * The asset owns that texture, and the drawn material only points to it.
 */
#include "engine/render/material_asset.h"

#include "engine/core/reflect.h"
#include "engine/core/resources.h"
#include "engine/render/texture.h"

#include <span>

namespace engine {

inline constexpr EnumEntry<MaterialBlend> kMaterialBlendNames[] = {
    {MaterialBlend::Opaque, "Opaque"},
    {MaterialBlend::Alpha, "Alpha"},
    {MaterialBlend::Additive, "Additive"}};
inline auto enumEntries(MaterialBlend) {
    return std::span(kMaterialBlendNames);
}

MaterialAsset::MaterialAsset() {
    apply();
}

// Takes the given material whole, texture pointer included, so no apply() is needed here. The
// authored texture name stays empty, and a later apply() points the material at texture_ instead.
MaterialAsset::MaterialAsset(const Material& m)
    : color(m.baseColor),
      vertexColors(m.useVertexColor),
      textureOffset(m.textureOffset),
      textureScale(m.textureScale),
      emission(m.emission),
      unlit(m.unlit),
      transparent(m.blend == BlendMode::Alpha),
      blend(m.blend == BlendMode::Additive ? MaterialBlend::Additive
            : m.blend == BlendMode::Alpha  ? MaterialBlend::Alpha
                                           : MaterialBlend::Opaque),
      doubleSided(m.doubleSided),
      fog(m.fog),
      specular(m.specular),
      material_(m) {}

// Defined here because the header only declares Texture, and the unique_ptr needs the full type to
// delete it.
MaterialAsset::~MaterialAsset() = default;

void MaterialAsset::apply() {
    material_.baseColor = color;
    material_.useVertexColor = vertexColors;
    material_.textureOffset = textureOffset;
    material_.textureScale = textureScale;
    material_.emission = emission;
    material_.unlit = unlit;
    material_.fog = fog;
    material_.doubleSided = doubleSided;
    material_.specular = specular;
    // Additive wins over the transparent flag; otherwise either the flag or Alpha gives Alpha. To
    // make an Alpha material opaque, clear both: transparent = true with blend Opaque still draws
    // as Alpha.
    material_.blend = blend == MaterialBlend::Additive               ? BlendMode::Additive
                      : transparent || blend == MaterialBlend::Alpha ? BlendMode::Alpha
                                                                     : BlendMode::Opaque;
    material_.texture = texture_.get();
}

void MaterialAsset::reflect(Reflector& r) {
    r("color", color)("vertexColors", vertexColors)("texture", texture);
    r("textureOffset", textureOffset)("textureScale", textureScale)("emission", emission);
    r("unlit", unlit)("transparent", transparent)("blend", blend)("doubleSided", doubleSided);
    r("fog", fog)("specular", specular);
    // Saving ends here; what follows rebuilds state from fields just read.
    if (!r.loading()) return;
    // Leaves material_.texture pointing at the old texture until apply() below, so no path may
    // return before it.
    texture_.reset();
    if (!texture.empty()) {
        std::string why;
        const auto file = Resources::find(texture, ".png", why);
        if (file.empty()) {
            // The material stays usable after a texture error: texture_ is null, which samples
            // white, and the other fields still apply.
            r.context().error(r.pointer() + "/texture", why.empty() ? "no such texture" : why);
        } else {
            texture_ = Texture::loadPng(file.string(), why);
            if (!texture_) r.context().error(r.pointer() + "/texture", why);
        }
    }
    apply();
}

}  // namespace engine
