/*
 * Packs small coverage bitmaps into one texture, left to right in rows as tall as their tallest
 * bitmap. add() advances a cursor that marks the next free corner. clear() wipes the pixels and
 * puts the cursor back, so uv cells handed out earlier no longer hold their glyphs.
 */
#include "engine/render/glyph_atlas.h"

#include <algorithm>

namespace engine {

GlyphAtlas::GlyphAtlas(int width, int height)
    : texture_(Image(std::max(width, 1), std::max(height, 1)), TextureFilter::Linear,
               TextureWrap::Clamp, false) {
    texture_.alphaOnly = true;  // glyphs are white coverage
}

std::optional<glm::vec4> GlyphAtlas::add(int width, int height, const uint8_t* alpha, int stride) {
    if (width <= 0 || height <= 0 || !alpha || stride < width) return std::nullopt;
    Image& img = texture_.image();
    // Starts a new row when bitmap and gap don't fit: in a 64-pixel atlas, 10-wide glyphs sit at x
    // = 1, 12, 23, 34 and 45, and the sixth wraps.
    if (cursorX_ + width + 1 > img.width()) {
        cursorX_ = 1;
        cursorY_ += rowHeight_ + 1;
        rowHeight_ = 0;
    }
    // Tested again after the wrap, as the bitmap may be wider than a whole row or taller than what
    // is left.
    if (cursorX_ + width + 1 > img.width() || cursorY_ + height + 1 > img.height()) {
        return std::nullopt;
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            img.setPixel(cursorX_ + x, cursorY_ + y, 255, 255, 255,
                         alpha[static_cast<size_t>(y) * stride + x]);
        }
    }
    const float w = static_cast<float>(img.width()), h = static_cast<float>(img.height());
    const glm::vec4 uv(static_cast<float>(cursorX_) / w, static_cast<float>(cursorY_) / h,
                       static_cast<float>(cursorX_ + width) / w,
                       static_cast<float>(cursorY_ + height) / h);
    cursorX_ += width + 1;
    rowHeight_ = std::max(rowHeight_, height);
    texture_.markChanged();
    return uv;
}

void GlyphAtlas::clear() {
    Image& img = texture_.image();
    img.resize(img.width(), img.height());
    cursorX_ = cursorY_ = 1;
    rowHeight_ = 0;
    texture_.markChanged();
}

}  // namespace engine
