/*
 * Runs the garage screen, where one car of Car_prefabs at a time stands on a turning stand with
 * its stats, price and lock. car_index is the car on view: step moves it and refreshes panels,
 * bars and model, while onFrame keeps the coin total, price colour and rotation up to date. Coins,
 * the current car and ownership are kept in Prefs under the same keys that CarClaim uses, so a
 * change to their meaning affects both.
 */
#include "game/flow/car_select.h"

#include "engine/core/game_object.h"
#include "engine/core/prefs.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/platform_services.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game/ads/google_admob_controller.h"
#include "game/flow/progress_store.h"
#include "game/flow/store_links.h"

#include <algorithm>
#include <string>

using engine::Prefs;

// The leading :: sets the engine namespace apart from this struct's own member called engine.
void CarPrefab::reflect(::engine::Reflector& r) {
    r("vehicle", vehicle);
    r("title", title);
    r("price", price);
    r("speed", speed);
    r("Break", Break);
    r("engine", engine);
    r("nitro", nitro);
}

namespace {

void setActive(const engine::Ref<engine::GameObject>& o, bool on) {
    if (auto* g = o.get()) g->setActive(on);
}

void fill(const engine::Ref<engine::UIImage>& bar, int stat) {
    // The cast comes before the division: a stat of 75 fills 0.75 of the bar, where whole-number
    // division would give 0.
    if (auto* b = bar.get()) b->setFillAmount(static_cast<float>(stat) / 100.0f);
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

// Car 0 counts as owned here whatever the store says, whereas CarClaim looks at its stored flag
// alone.
bool Car_Select::Owned(int carIndex) {
    return carIndex == 0 || Prefs::GetInt(ProgressStore::PurchasedVehicleKey(carIndex)) == 1;
}

void Car_Select::onFirstFrame() {
    if (auto* t = Total_Coin.get())
        t->setText(std::to_string(Prefs::GetInt(ProgressStore::TotalCoin)));
    const int n = static_cast<int>(Car_prefabs.size());
    car_index = Prefs::GetInt(ProgressStore::CurrentCar);
    // A stored index past the garage's cars (a list that shrank, a damaged
    // file) shows car 0 rather than nothing; the stored value is kept.
    if (car_index < 0 || car_index >= n) car_index = 0;
    // Only switches this model on; the others keep the state the scene gave them.
    showModel(car_index, true);
    setActive(Buy_Panel, false);
    setActive(Next_btn, true);
    setActive(Lock_icon, false);
    if (auto* t = Car_name.get(); t && n > 0) t->setText(Car_prefabs[car_index].title);
    ShowStats();
}

void Car_Select::onFrame() {
    if (auto* t = Total_Coin.get())
        t->setText(std::to_string(Prefs::GetInt(ProgressStore::TotalCoin)));
    refreshPrice();
    turntable(world()->time().deltaTime);
}

// Turns the stand by x, which is kept between frames and eased toward a target rather than set.
// With a step of 0.1 and a target of 10, x goes from 0 to 1 and then 1.9. The step is clamped to
// 1, so a very long frame lands on the target instead of overshooting it.
void Car_Select::turntable(float dt) {
    engine::Input& input = engine::Input::of(*world());
    engine::Camera* camera = engine::Camera::main(*world());
    // Off a handheld the mouse drags the turntable as a finger would.
    int fingers = input.touchCount();
    engine::TouchPhase phase = engine::TouchPhase::Stationary;
    float dragX = 0;
    if (fingers == 1) {
        phase = input.getTouch(0).phase;
        dragX = input.getTouch(0).deltaPosition.x;
    } else if (fingers == 0 && input.getMouseButton(engine::MouseButton::Left) &&
               !input.getMouseButtonDown(engine::MouseButton::Left)) {
        // From here on a held mouse button is treated as one finger. The frame of the press itself
        // is left out and still counts as idle.
        fingers = 1;
        dragX = input.mouseDelta().x;
        phase = dragX != 0 || input.mouseDelta().y != 0 ? engine::TouchPhase::Moved
                                                        : engine::TouchPhase::Stationary;
    }
    if (fingers == 1) {
        // A finger resting without moving changes neither x nor the field of view, so the stand
        // goes on turning at its last rate.
        if (phase == engine::TouchPhase::Moved) {
            const float drag = std::clamp(dragX, -kMaxDragPixels, kMaxDragPixels);
            x += (cameraRotateSpeed * drag - x) * clamp01(kTurnResponse * dt);
            if (camera) {
                // Brought into the range between the two views first, so the easing starts from a
                // sensible value whatever the camera was set to.
                camera->fieldOfView = std::clamp(camera->fieldOfView, kDragFov, kIdleFov);
                camera->fieldOfView += (kDragFov - camera->fieldOfView) * clamp01(dt);
            }
        }
    } else {
        // Taken with no finger and also with two or more: the stand drifts back to its idle turn
        // and the camera to its idle view.
        x += (cameraRotateSpeed * kIdleTurnInput - x) * clamp01(kTurnResponse * dt);
        if (camera) camera->fieldOfView += (kIdleFov - camera->fieldOfView) * clamp01(dt);
    }
    const engine::Transform* pivot = vehicleRoot.get();
    // Without a vehicleRoot the object spins about its own position.
    const engine::Vec3 at = pivot ? pivot->position() : transform().position();
    transform().rotateAround(at, engine::vec::up, x);
}

void Car_Select::showModel(int index, bool on) {
    if (index < 0 || index >= static_cast<int>(Car_prefabs.size())) return;
    setActive(Car_prefabs[index].vehicle, on);
}

void Car_Select::ShowStats() {
    if (car_index < 0 || car_index >= static_cast<int>(Car_prefabs.size())) return;
    const CarPrefab& car = Car_prefabs[car_index];
    fill(spec_speed, car.speed);
    fill(spec_break, car.Break);
    fill(spec_engine, car.engine);
    fill(spec_nitro, car.nitro);
}

// Expects car_index to be in range and does not check it; step, its caller, has just wrapped the
// index into the list.
void Car_Select::applyPanelRule() {
    const bool owned = Owned(car_index);
    setActive(Buy_Panel, !owned);
    setActive(Next_btn, owned);
    setActive(Lock_icon, !owned);
    if (!owned)
        if (auto* t = vehicle_cost.get()) t->setText(std::to_string(Car_prefabs[car_index].price));
    if (auto* t = Car_name.get()) t->setText(Car_prefabs[car_index].title);
    refreshPrice();
}

void Car_Select::refreshPrice() {
    auto* t = vehicle_cost.get();
    if (!t || car_index < 0 || car_index >= static_cast<int>(Car_prefabs.size())) return;
    // A balance equal to the price is enough, the same test Buy_Vehicle makes, so the colour
    // agrees with what a purchase would do.
    const bool affordable = Prefs::GetInt(ProgressStore::TotalCoin) >= Car_prefabs[car_index].price;
    t->color = affordable ? affordableColor : unaffordableColor;
}

void Car_Select::step(int delta) {
    const int n = static_cast<int>(Car_prefabs.size());
    if (n == 0) return;
    // The old model is hidden while car_index still names it; after the next line there would be
    // no record of which one to switch off.
    showModel(car_index, false);
    // Adding n before the second remainder handles steps below zero, as % keeps the sign in C++.
    // With n = 5, going back from car 0 gives (-1 + 5) % 5 = 4, and going on from car 4 gives 0.
    car_index = ((car_index + delta) % n + n) % n;
    applyPanelRule();
    ShowStats();
    showModel(car_index, true);
}

void Car_Select::Next_Vehicle() {
    step(+1);
}

void Car_Select::Pre_Vehicle() {
    step(-1);
}

void Car_Select::Buy_Vehicle() {
    if (car_index < 0 || car_index >= static_cast<int>(Car_prefabs.size())) return;
    const int price = Car_prefabs[car_index].price;
    const int balance = Prefs::GetInt(ProgressStore::TotalCoin);
    // Too few coins leaves both the panels and the store as they were.
    if (balance < price) return;
    setActive(Buy_Panel, false);
    setActive(Next_btn, true);
    setActive(Lock_icon, false);
    Prefs::SetInt(ProgressStore::TotalCoin, balance - price);
    // Buying also makes the car the current one, without a separate Select_Car. The coin label is
    // not touched here, since onFrame rewrites it from the store.
    Prefs::SetInt(ProgressStore::CurrentCar, car_index);
    Prefs::SetInt(ProgressStore::PurchasedVehicleKey(car_index), 1);
}

void Car_Select::Select_Car() {
    Prefs::SetInt(ProgressStore::CurrentCar, car_index);
    // Stores what Owned takes for granted, so that CarClaim, which reads the flag, counts car 0 as
    // owned too.
    if (car_index == 0) Prefs::SetInt(ProgressStore::PurchasedVehicleKey(0), 1);
}

void Car_Select::Next_Scene() {
    setActive(Mainmenu, false);
    setActive(Level_selection_panel, true);
}

void Car_Select::Back_menu() {
    setActive(Level_selection_panel, false);
    setActive(Mainmenu, true);
}

void Car_Select::Free_coins() {
    // Only raises the request; the advert controller shows the advert in its own onFrame and
    // clears the flag. No coins are added here.
    GoogleAdMobController::adcounter(*world()) = 1;
}

void Car_Select::Quit_Game() {
    // Written out before the quit is requested, so a purchase or selection just made is not left
    // only in memory.
    Prefs::flushIfDirty();
    engine::PlatformServices::of(*world()).requestQuit();
}

void Car_Select::more_games() {
    // Without the links asset the button does nothing.
    if (const StoreLinks* links = StoreLinks::Get())
        StoreLinks::Open(*world(), links->moreGames, "more games");
}

void Car_Select::Privacy_policy() {
    if (const StoreLinks* links = StoreLinks::Get())
        StoreLinks::Open(*world(), links->privacyPolicy, "the privacy policy");
}

void Car_Select::reflect(engine::Reflector& r) {
    r("Total_Coin", Total_Coin);
    r("Buy_Panel", Buy_Panel);
    r("Next_btn", Next_btn);
    r("Mainmenu", Mainmenu);
    r("Level_selection_panel", Level_selection_panel);
    r("cameraRotateSpeed", cameraRotateSpeed);
    r("vehicleRoot", vehicleRoot);
    r("vehicle_cost", vehicle_cost);
    r("Car_prefabs", Car_prefabs);
    r("spec_speed", spec_speed);
    r("spec_break", spec_break);
    r("spec_engine", spec_engine);
    r("spec_nitro", spec_nitro);
    r("Car_name", Car_name);
    r("Lock_icon", Lock_icon);
    r("affordableColor", affordableColor);
    r("unaffordableColor", unaffordableColor);
}
