#pragma once
// What the UI hands to the renderer each frame: screen-space quads in draw
// order, each with its texture, uvs and colour (fill already applied). The
// renderer's 2D batch draws them as they come, merging neighbours that share
// a texture; it needs nothing else from the UI.
//
// Positions are screen pixels, origin bottom-left, y up. Corners go round
// the quad (0-1-2 and 0-2-3 are its two triangles) counter-clockwise; a
// quad may be a triangle with two equal corners (radial fill).

#include "engine/core/math.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// 0: no texture (plain colour); 1: the font atlas; 2 and up: named textures.
using UITextureId = uint32_t;
inline constexpr UITextureId kUITextureNone = 0;
inline constexpr UITextureId kUITextureFont = 1;

struct UIQuad {
    std::array<Vec2, 4> position{};
    std::array<Vec2, 4> uv{};  ///< 0..1; v = 0 is the texture's first (top) row, as stored
    Color color;
    UITextureId texture = kUITextureNone;

    float area() const;  ///< pixels², for tests and statistics
};

class UIDrawList {
public:
    /// Room for a busy HUD, so a text or panel first shown mid-race adds its
    /// quads without growing the list.
    static constexpr size_t kReservedQuads = 1024;
    UIDrawList() { quads_.reserve(kReservedQuads); }

    void clear() { quads_.clear(); }
    void add(const UIQuad& q) { quads_.push_back(q); }
    const std::vector<UIQuad>& quads() const { return quads_; }
    size_t size() const { return quads_.size(); }

    /// Name of a texture id handed out by textureId(); empty for the built-in ids.
    const std::string& textureName(UITextureId id) const;
    /// The id that stands for a named texture; the same name always gets the same id.
    UITextureId textureId(const std::string& name);

private:
    std::vector<UIQuad> quads_;
    std::vector<std::string> textureNames_;  ///< index + 2 = id
};

}  // namespace engine
