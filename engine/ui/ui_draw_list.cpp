/*
 * Measures a quad's area and maps texture names to ids and back, with ids below 2 kept for the
 * built-in textures.
 */
#include "engine/ui/ui_draw_list.h"

#include <cmath>

namespace engine {

float UIQuad::area() const {
    // Shoelace formula over the four corners.
    float twice = 0;
    for (int i = 0; i < 4; ++i) {
        const Vec2& a = position[i];
        const Vec2& b = position[(i + 1) % 4];
        twice += a.x * b.y - b.x * a.y;
    }
    // The sum's sign depends on the winding; fabs makes either direction give the same area.
    return std::fabs(twice) * 0.5f;
}

const std::string& UIDrawList::textureName(UITextureId id) const {
    static const std::string none;
    if (id < 2 || id - 2 >= textureNames_.size()) return none;
    return textureNames_[id - 2];
}

UITextureId UIDrawList::textureId(const std::string& name) {
    if (name.empty()) return kUITextureNone;
    for (size_t i = 0; i < textureNames_.size(); ++i)
        if (textureNames_[i] == name) return static_cast<UITextureId>(i + 2);
    textureNames_.push_back(name);
    // The name is already pushed, so size + 1 is its index + 2: the first name gets id 2.
    return static_cast<UITextureId>(textureNames_.size() + 1);
}

}  // namespace engine
