#pragma once
// A button that also says whether it is held and whether a pointer is over
// it, for on-screen controls that act while held (pedals, steering, boost)
// rather than on click.

#include "engine/ui/ui_button.h"

class CustomButton : public engine::UIButton {
public:
    /// A pointer is over the button; a finger leaves when it lifts or slides off.
    bool IsPointerInside() const { return isPointerInside_; }
    /// Active, interactable and held down by a pointer.
    bool Pressed() const { return isPressed(); }

    void onPointerEnter(const engine::PointerEvent& e) override;
    void onPointerExit(const engine::PointerEvent& e) override;

private:
    bool isPointerInside_ = false;
};
