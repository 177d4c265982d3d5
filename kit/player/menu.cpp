/*
 * Connects buttons to scene loads on creation and shows or hides the menu and help panels by key.
 * clicks_ runs parallel to ButtonScenes: entry i is the subscription of button i, which onRemoved
 * needs to undo it, so the rows must keep their order in between.
 */
#include "kit/player/menu.h"

#include "engine/core/game_object.h"
#include "engine/core/prefs.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui_button.h"

namespace Torvek {

void Menu::ButtonScene::reflect(engine::Reflector& r) {
    r("Btn", Btn);
    r("Scene", Scene);
}

// Gives 0 while nothing has been stored.
int Menu::LastSelectedGamepadP1() {
    return engine::Prefs::GetInt("GamePadP1", 0);
}
void Menu::SetLastSelectedGamepadP1(int value) {
    engine::Prefs::SetInt("GamePadP1", value);
}
int Menu::LastSelectedGamepadP2() {
    return engine::Prefs::GetInt("GamePadP2", 0);
}
void Menu::SetLastSelectedGamepadP2(int value) {
    engine::Prefs::SetInt("GamePadP2", value);
}

void Menu::onCreated() {
    if (CanHideMainMenu)
        if (auto* m = MainParent.get()) m->setActive(false);
    engine::World* w = world();
    // Sized for all rows up front, so a row without a button still takes its slot and later
    // indices match.
    clicks_.assign(ButtonScenes.size(), engine::Subscription{});
    for (size_t i = 0; i < ButtonScenes.size(); ++i) {
        engine::UIButton* b = ButtonScenes[i].Btn.get();
        if (!b) continue;
        std::string scene = ButtonScenes[i].Scene.SceneName;
        // The handler holds its own copies of the world pointer and the name, so it does not
        // depend on the row staying in place.
        clicks_[i] = b->onClick.subscribe([w, scene] { w->scenes().load(scene); });
    }
    if (engine::Input::of(*w).isMobilePlatform())
        if (auto* h = HelpUIParent.get()) h->setActive(false);
}

void Menu::onFrame() {
    engine::Input& input = engine::Input::of(*world());
    if (input.getKeyDown(engine::Key::F1))
        if (auto* h = HelpUIParent.get()) h->setActive(!h->activeSelf());
    if (CanHideMainMenu && input.getKeyDown(engine::Key::Escape)) {
        if (auto* m = MainParent.get()) {
            // With one scene there is nothing to go back to.
            if (world()->scenes().sceneCount() >= 2)
                m->setActive(!m->activeSelf());
            else
                m->setActive(false);
        }
    }
}

void Menu::onRemoved() {
    // Both bounds are checked in case the rows changed in number after onCreated.
    for (size_t i = 0; i < clicks_.size() && i < ButtonScenes.size(); ++i)
        if (auto* b = ButtonScenes[i].Btn.get()) b->onClick.unsubscribe(clicks_[i]);
    clicks_.clear();
}

void Menu::reflect(engine::Reflector& r) {
    r("ButtonScenes", ButtonScenes);
    r("CanHideMainMenu", CanHideMainMenu);
    r("MainParent", MainParent);
    r("HelpUIParent", HelpUIParent);
}

}  // namespace Torvek
