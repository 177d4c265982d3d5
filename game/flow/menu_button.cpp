/*
 * Passes a click of the button on its own object on to an event whose operations are set in the
 * scene.
 */
#include "game/flow/menu_button.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/ui/ui_button.h"

void MenuButton::onFirstFrame() {
    auto* b = gameObject().getComponent<engine::UIButton>();
    if (!b) {
        engine::Log::error("[MenuButton] {0} has no button", gameObject().name());
        return;
    }
    click_ = b->onClick.subscribe([this] { onClick.invoke(); });
    subscribed_ = true;
}

void MenuButton::onRemoved() {
    // Without a button nothing was subscribed; otherwise the handler, which captures this, must
    // not outlive the component.
    if (!subscribed_) return;
    if (auto* b = gameObject().getComponent<engine::UIButton>()) b->onClick.unsubscribe(click_);
    subscribed_ = false;
}

void MenuButton::reflect(engine::Reflector& r) {
    reflectSceneEvent(r, "onClick", onClick);
}
