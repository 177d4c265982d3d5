/*
 * Keeps two small sets of pointer ids, those over the button and those holding it, and turns
 * pointer callbacks into events and a tint. Enter, exit, down and up change their set first, raise
 * the event if the set really changed, then recompute the tint. The tint is worked out afresh from
 * the current state, so no earlier tint has to be undone.
 */
#include "engine/ui/ui_button.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/ui/ui_graphic.h"

namespace engine {

bool UIButton::add(std::array<int, kMaxPointers>& set, int& count, int id) {
    for (int i = 0; i < count; ++i)
        if (set[i] == id) return false;
    // A full set refuses the id, so that pointer raises no event.
    if (count == kMaxPointers) return false;
    set[count++] = id;
    return true;
}

bool UIButton::remove(std::array<int, kMaxPointers>& set, int& count, int id) {
    for (int i = 0; i < count; ++i)
        if (set[i] == id) {
            // The last id fills the gap, so order is not kept: removing 4 from 4, 7, 9 leaves 9,
            // 7.
            set[i] = set[--count];
            return true;
        }
    return false;
}

bool UIButton::isPressed() const {
    return pressedCount_ > 0 && isInteractable();
}

void UIButton::onPointerEnter(const PointerEvent& e) {
    if (add(inside_, insideCount_, e.pointerId)) onEnter.invoke(e);
    applyTint();
}

void UIButton::onPointerExit(const PointerEvent& e) {
    if (remove(inside_, insideCount_, e.pointerId)) onExit.invoke(e);
    applyTint();
}

void UIButton::onPointerDown(const PointerEvent& e) {
    if (!isInteractable()) return;
    if (add(pressed_, pressedCount_, e.pointerId)) onDown.invoke(e);
    applyTint();
}

void UIButton::onPointerUp(const PointerEvent& e) {
    // Not gated by isInteractable(), so a press begun before the button was disabled is still
    // released.
    if (remove(pressed_, pressedCount_, e.pointerId)) onUp.invoke(e);
    applyTint();
}

void UIButton::onPointerClick(const PointerEvent& /*e*/) {
    if (isInteractable()) onClick.invoke();
}

void UIButton::onFrame() {
    applyTint();  // the interactable flag may have changed
}

void UIButton::applyTint() {
    UIGraphic* g = targetGraphic.get();
    if (!g) g = gameObject().getComponent<UIGraphic>();
    if (!g) return;
    g->setTint(!interactable     ? disabledColor
               : isPressed()     ? pressedColor
               : isHighlighted() ? highlightedColor
                                 : normalColor);
}

void UIButton::reflect(Reflector& r) {
    r("interactable", interactable);
    r("targetGraphic", targetGraphic);
    r("normalColor", normalColor);
    r("highlightedColor", highlightedColor);
    r("pressedColor", pressedColor);
    r("disabledColor", disabledColor);
}

}  // namespace engine
