/*
 * Gives drawable elements their tinted colour, a hit test on their rect, and a rect transform that
 * is ensured at creation and again on each access.
 */
#include "engine/ui/ui_graphic.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/ui/rect_transform.h"

namespace engine {

Color UIGraphic::finalColor() const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
}

RectTransform& UIGraphic::rectTransform() const {
    return ensureRectTransform(gameObject());
}

bool UIGraphic::hitTest(Vec2 screenPoint) const {
    return rectTransform().containsScreenPoint(screenPoint);
}

void UIGraphic::onCreated() {
    ensureRectTransform(gameObject());
}

// Leaves tint_ out: it is run-time state set through setTint.
void UIGraphic::reflectGraphic(Reflector& r) {
    r("color", color);
    r("raycastTarget", raycastTarget);
}

}  // namespace engine
