/*
 * Treats the stored balance as the truth and _itemQuantity as a copy for noticing changes; show
 * writes that copy to the label.
 */
#include "game/flow/item_displayer.h"

#include "engine/core/game_object.h"
#include "engine/core/prefs.h"
#include "engine/core/reflect.h"
#include "engine/ui/ui_text.h"
#include "game/flow/progress_store.h"

#include <string>

void ItemDisplayer::reflect(engine::Reflector& r) {
    r("_itemDisplay", _itemDisplay);
}

void ItemDisplayer::show() {
    engine::UIText* label = _itemDisplay.get();
    // An unset reference falls back to a label on this object; with neither, nothing is drawn but
    // the balance still counts.
    if (!label) label = gameObject().getComponent<engine::UIText>();
    if (!label) return;
    // Only a changed balance makes a new string.
    const std::string text = std::to_string(_itemQuantity);
    if (label->text != text) label->setText(text);
}

void ItemDisplayer::onFirstFrame() {
    _itemQuantity = engine::Prefs::GetInt(ProgressStore::TotalCoin);
    show();
}

void ItemDisplayer::onFrame() {
    const int balance = engine::Prefs::GetInt(ProgressStore::TotalCoin);
    if (balance == _itemQuantity) return;
    _itemQuantity = balance;
    show();
}

void ItemDisplayer::AddItem(int quantity) {
    // Adds to the stored balance, not the shown one: with 100 shown, 120 stored and 5 added, the
    // result is 125.
    _itemQuantity = engine::Prefs::GetInt(ProgressStore::TotalCoin) + quantity;
    show();
    engine::Prefs::SetInt(ProgressStore::TotalCoin, _itemQuantity);
}
