#pragma once
// A text label. Laid out in canvas units with glyphs baked at the size they
// cover on the screen, so it stays sharp at any canvas scale. Lines break at
// '\n' and, with wrap on, between words that would cross the rect's width.

#include "engine/core/reflect.h"
#include "engine/ui/ui_graphic.h"

#include <span>
#include <string>
#include <vector>

namespace engine {

enum class TextAlignment : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class FontAtlas;

class UIText : public UIGraphic {
public:
    UIText();

    std::string text;
    float fontSize = 36;  ///< canvas units (the em size)
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool wrap = true;
    float lineSpacing = 1.0f;  ///< multiple of the font's line height

    void setText(std::string t) { text = std::move(t); }

    /// Size of the laid-out text in canvas units at `pixelsPerUnit`; unwrapped
    /// when `maxWidth` is 0.
    Vec2 measure(UISystem& ui, float pixelsPerUnit, float maxWidth = 0);
    /// Number of lines in the last layout.
    int lineCount() const { return static_cast<int>(lines_.size()); }

    void populate(UISystem& ui, const UIGeometry& geometry, UIDrawList& out) override;
    void reflect(Reflector& r) override;
    void onCreated() override;

private:
    struct Line {
        size_t begin, end;  ///< code point range
        float width;        ///< pixels
    };
    void layout(FontAtlas& font, int pixelSize, float maxWidthPx);

    std::vector<Line> lines_;
    std::vector<uint32_t> codepoints_;
};

// clang-format off
inline auto enumEntries(TextAlignment) {
    static constexpr EnumEntry<TextAlignment> kNames[] = {
        {TextAlignment::UpperLeft, "UpperLeft"}, {TextAlignment::UpperCenter, "UpperCenter"},
        {TextAlignment::UpperRight, "UpperRight"}, {TextAlignment::MiddleLeft, "MiddleLeft"},
        {TextAlignment::MiddleCenter, "MiddleCenter"}, {TextAlignment::MiddleRight, "MiddleRight"},
        {TextAlignment::LowerLeft, "LowerLeft"}, {TextAlignment::LowerCenter, "LowerCenter"},
        {TextAlignment::LowerRight, "LowerRight"}};
    return std::span(kNames);
}
// clang-format on

}  // namespace engine
