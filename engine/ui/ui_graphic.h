#pragma once
// Base of everything the UI draws (images, texts). A graphic adds its quads
// to the frame's draw list and, when it is a raycast target, catches
// pointers over its rect.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class UIDrawList;
class UISystem;
class RectTransform;
struct UIGeometry;

class UIGraphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    /// A second colour multiplied in by a button's state (pressed, disabled).
    void setTint(const Color& tint) { tint_ = tint; }
    const Color& tint() const { return tint_; }
    Color finalColor() const;

    RectTransform& rectTransform() const;
    virtual void populate(UISystem& ui, const UIGeometry& geometry, UIDrawList& out) = 0;
    /// Whether a pointer at this screen point hits the graphic.
    virtual bool hitTest(Vec2 screenPoint) const;

    void onCreated() override;

protected:
    void reflectGraphic(Reflector& r);

private:
    Color tint_ = Color::white();
};

}  // namespace engine
