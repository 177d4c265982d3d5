/*
 * Links the button on its own object to the level list, passing a fixed Level_index on a click.
 */
#include "game/flow/level_button.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/ui/ui_button.h"
#include "game/flow/level_selection.h"

void LevelButton::onFirstFrame() {
    auto* b = gameObject().getComponent<engine::UIButton>();
    if (!b) {
        engine::Log::error("[LevelButton] {0} has no button", gameObject().name());
        return;
    }
    click_ = b->onClick.subscribe([this] {
        // The list is looked up at click time, so an unset or destroyed one makes the click do
        // nothing.
        if (auto* l = Level_selection.get()) l->Select_Level(Level_index);
    });
    subscribed_ = true;
}

void LevelButton::onRemoved() {
    // The handler captures this and must go with the component; without a button, click_ was never
    // filled.
    if (!subscribed_) return;
    if (auto* b = gameObject().getComponent<engine::UIButton>()) b->onClick.unsubscribe(click_);
    subscribed_ = false;
}

void LevelButton::reflect(engine::Reflector& r) {
    r("Level_selection", Level_selection);
    r("Level_index", Level_index);
}
