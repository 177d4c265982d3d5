#include "game/flow/level_selection.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_text.h"
#include "game/flow/progress_store.h"

#include <cmath>
#include <string>

using engine::Prefs;

int level_selection::SceneToStart() {
    const int chosen = Prefs::GetInt(ProgressStore::LevelIndexNumber);
    return chosen != 0 ? chosen : kFirstLevelScene;
}

void level_selection::onFirstFrame() {
    const int lock = Prefs::GetInt(ProgressStore::CurrentLevelNumberLock);
    for (int i = 0; i < static_cast<int>(Lock_imgs.size()); ++i)
        if (i <= lock)
            if (auto* img = Lock_imgs[i].get()) img->setActive(false);
    markChoice();
}

void level_selection::onFrame() {
    if (!load_) return;
    showProgress(load_->progress);
    if (load_->done && load_->failed) {
        // The level did not come (a newer request replaced it, or it failed):
        // give the menu back instead of a loading screen for ever.
        load_.reset();
        if (auto* s = loadingScreen.get()) s->setActive(false);
    }
}

void level_selection::Select_Level(int Level_index) {
    Prefs::SetInt(ProgressStore::LevelIndexNumber, Level_index);
    markChoice();
}

void level_selection::Lvl_srt() {
    const int scene = SceneToStart();
    // A level of the list that is not in the game yet would leave the player
    // on an empty screen: stay in the menu instead.
    if (!world()->scenes().available(scene)) {
        engine::Log::error("[level_selection] Level scene {0} is not in the game", scene);
        return;
    }
    if (auto* s = loadingScreen.get()) s->setActive(true);
    showProgress(0);
    load_ = world()->scenes().loadAsync(scene);
}

void level_selection::markChoice() {
    // Slot i holds the level of scene i + 1.
    const int chosenSlot = SceneToStart() - 1;
    for (int i = 0; i < static_cast<int>(Level_btns.size()); ++i)
        if (auto* img = Level_btns[i].get())
            img->color = i == chosenSlot ? chosenColor : normalColor;
}

void level_selection::showProgress(float progress) {
    if (auto* bar = loadingBar.get()) bar->setValue(progress);
    if (auto* t = loadingText.get())
        t->setText("LOADING  " + std::to_string(static_cast<int>(std::lround(progress * 100))) +
                   "%");
}

void level_selection::reflect(engine::Reflector& r) {
    r("loadingScreen", loadingScreen);
    r("Lock_imgs", Lock_imgs);
    r("loadingBar", loadingBar);
    r("loadingText", loadingText);
    r("Level_btns", Level_btns);
    r("chosenColor", chosenColor);
    r("normalColor", normalColor);
}
