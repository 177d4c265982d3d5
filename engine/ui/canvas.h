#pragma once
// The root of a UI tree. Laid out at a reference resolution (1920×1080,
// landscape) and scaled to the screen: the scale blends the width ratio and
// the height ratio in log space by matchWidthOrHeight (0 width, 1 height),
// so at 0.5 a wider phone screen gets a slightly bigger UI than its height
// alone would give and some extra room at the sides. Canvases draw in
// sortOrder (higher on top), then in the order they were created.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Canvas : public Component {
public:
    Vec2 referenceResolution{1920, 1080};  ///< canvas units across the reference screen
    float matchWidthOrHeight = 0.5f;       ///< 0 follow width, 1 follow height
    int sortOrder = 0;

    /// Screen pixels per canvas unit.
    float scaleFactor() const;
    static float scaleFactorFor(Vec2 screen, Vec2 reference, float match);
    /// The canvas's size in canvas units (the screen divided by the scale).
    Vec2 canvasSize() const;
    /// The screen the canvas is shown on, in pixels.
    Vec2 screenSize() const;

    void onCreated() override;
    void onRemoved() override;
    void reflect(Reflector& r) override;
};

}  // namespace engine
