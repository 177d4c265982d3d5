/*
 * Rewrites the texture offset of the mesh's first material each frame, and does nothing without a
 * renderer or material.
 */
#include "game/props/scroll_texture.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_renderer.h"

void scroll_texture::reflect(engine::Reflector& r) {
    r("scrollSpeedX", scrollSpeedX)("scrollSpeedY", scrollSpeedY);
}

void scroll_texture::onFirstFrame() {
    renderer_.reset(gameObject().getComponent<engine::MeshRenderer>());
}

void scroll_texture::onFrame() {
    engine::MeshRenderer* r = renderer_.get();
    if (!r || r->materials.empty()) return;
    engine::MaterialAsset* m = r->materials.front().get();
    if (!m) return;
    // The offset is speed times total time, not a running sum: 0.5 widths/s gives 5 after 10 s.
    const float t = static_cast<float>(world()->time().realtimeSinceStartup);
    m->textureOffset = {t * scrollSpeedX, t * scrollSpeedY};
}
