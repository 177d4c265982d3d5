/*
 * Clicks and movement are kept apart: Open and Close only set TargetY and swap which button is
 * visible, and the frame update moves the panel's anchored y until it equals TargetY. The first
 * frame sets up what both rely on, namely the transform, the closed position and the two click
 * subscriptions. Removal takes the subscriptions back.
 */
#include "kit/player/mobile_buttons_panel.h"

#include "engine/core/game_object.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_button.h"
#include "kit/core/extensions.h"

namespace Torvek {

void MobileButtonsPanel::onFirstFrame() {
    Show(OpenButton, true);
    Show(CloseButton, false);
    RectTR.reset(dynamic_cast<engine::RectTransform*>(&transform()));
    TransformExtensions::SetAnchoredY(RectTR.get(), CloseY);
    TargetY = CloseY;
    if (auto* b = OpenButton.get()) openClick_ = b->onClick.subscribe([this] { Open(); });
    if (auto* b = CloseButton.get()) closeClick_ = b->onClick.subscribe([this] { Close(); });
}

void MobileButtonsPanel::onFrame() {
    engine::RectTransform* rt = RectTR.get();
    if (!rt) return;
    const float y = rt->anchoredPosition().y;
    if (y == TargetY) return;
    // The step scales with frame time: at the default speed of 1000, a frame of 0.02 s moves the
    // panel by at most 20 units.
    const float step = OpenCloseSpeed * world()->time().deltaTime;
    TransformExtensions::SetAnchoredY(rt, engine::mathf::moveTowards(y, TargetY, step));
}

// Both click handlers capture this component, so they must not outlive it; a button that is
// already gone is skipped.
void MobileButtonsPanel::onRemoved() {
    if (auto* b = OpenButton.get()) b->onClick.unsubscribe(openClick_);
    if (auto* b = CloseButton.get()) b->onClick.unsubscribe(closeClick_);
}

void MobileButtonsPanel::Open() {
    TargetY = OpenY;
    Show(OpenButton, false);
    Show(CloseButton, true);
}

void MobileButtonsPanel::Close() {
    TargetY = CloseY;
    Show(OpenButton, true);
    Show(CloseButton, false);
}

void MobileButtonsPanel::Show(const engine::Ref<engine::UIButton>& button, bool show) {
    if (auto* b = button.get()) b->gameObject().setActive(show);
}

void MobileButtonsPanel::reflect(engine::Reflector& r) {
    r("CloseY", CloseY);
    r("OpenY", OpenY);
    r("OpenCloseSpeed", OpenCloseSpeed);
    r("OpenButton", OpenButton);
    r("CloseButton", CloseButton);
}

}  // namespace Torvek
