#include "kit/player/custom_button.h"

// Counted per pointer by the base button, so a second finger that leaves
// does not end the boost the first one still holds.
void CustomButton::onPointerEnter(const engine::PointerEvent& e) {
    UIButton::onPointerEnter(e);
    isPointerInside_ = isHighlighted();
}

void CustomButton::onPointerExit(const engine::PointerEvent& e) {
    UIButton::onPointerExit(e);
    isPointerInside_ = isHighlighted();
}
