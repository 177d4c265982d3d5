#pragma once
// A texture that glyph bitmaps (or any small alpha images) are packed into,
// row by row, for the UI's text. Rasterising and layout belong to the UI;
// this only stores coverage as white with alpha and hands back uv cells for
// UiQuad::uv.

#include "engine/render/texture.h"

#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>

namespace engine {

class GlyphAtlas {
public:
    GlyphAtlas(int width, int height);

    // Copies a width × height coverage bitmap (one byte per pixel, rows top
    // first, `stride` bytes apart) in with a one-pixel gap. Returns the uv
    // cell (u0, v0, u1, v1), or nothing when the atlas is full.
    std::optional<glm::vec4> add(int width, int height, const uint8_t* alpha, int stride);

    const Texture& texture() const { return texture_; }
    void clear();

private:
    Texture texture_;
    int cursorX_ = 1, cursorY_ = 1, rowHeight_ = 0;
};

}  // namespace engine
