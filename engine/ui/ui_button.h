#pragma once
// A button: tints its target graphic by state (normal, highlighted under a
// pointer, pressed, disabled) and raises click and pointer events. While not
// interactable it neither presses nor clicks.

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/pointer_handler.h"

#include <array>

namespace engine {

class UIGraphic;

class UIButton : public Component, public PointerHandler {
public:
    static constexpr int kMaxPointers = 10;

    bool interactable = true;
    Ref<UIGraphic> targetGraphic;  ///< empty: the graphic on the same object
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    Event<> onClick;
    Event<const PointerEvent&> onEnter, onExit, onDown, onUp;

    void setInteractable(bool on) { interactable = on; }
    bool isInteractable() const { return interactable && isActiveAndEnabled(); }
    /// Interactable and held down by at least one pointer.
    bool isPressed() const;
    /// At least one pointer is over it.
    bool isHighlighted() const { return insideCount_ > 0; }

    void onPointerEnter(const PointerEvent& e) override;
    void onPointerExit(const PointerEvent& e) override;
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onPointerClick(const PointerEvent& e) override;

    void onFrame() override;
    void reflect(Reflector& r) override;

private:
    static bool add(std::array<int, kMaxPointers>& set, int& count, int id);
    static bool remove(std::array<int, kMaxPointers>& set, int& count, int id);
    void applyTint();

    std::array<int, kMaxPointers> inside_{}, pressed_{};
    int insideCount_ = 0, pressedCount_ = 0;
};

}  // namespace engine
