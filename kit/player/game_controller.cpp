/*
 * Builds the level's car lists at the first frame, then keeps the player rig in step with the
 * chosen car. The first choice, a switch and a respawn all store the car in playerCar1_ and then
 * call UpdateSelectedCars, which reuses or rebuilds the rig. allVehicles_ and vehiclePrefabs_ run
 * in parallel: an index found in the first is used in the second, so entries are replaced in place
 * and not erased. AllCars has an order of its own, which switching follows.
 */
#include "kit/player/game_controller.h"

#include "engine/audio/audio_listener.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/prefs.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_text.h"
#include "kit/core/extensions.h"
#include "kit/core/settings.h"
#include "kit/player/display_settings.h"
#include "kit/player/initialize_player.h"
#include "kit/player/mobile_ui.h"
#include "kit/vehicle/car_controller.h"
#include "kit/vehicle/vehicle_controller.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

namespace Torvek {

namespace {

// Compares by pointer. A null item gives -1 at once, so it cannot match an empty reference in the
// list.
template <class T>
int indexOf(const std::vector<engine::Ref<T>>& list, const T* item) {
    if (!item) return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == item) return static_cast<int>(i);
    return -1;
}

}  // namespace

void GameController::onFirstFrame() {
    engine::World& w = *world();
    // The scale outlives a restart of the level, and so does its label.
    ShowTimeScale(w.time().timeScale);

    if (IsMobilePlatform(w))
        if (MobileUI* ui = MobileUI::Instance()) {
            // The handles are kept for onRemoved: the handlers capture `this` and must not run
            // once the controller is gone.
            if (auto* b = ui->SelectNextCarButton.get())
                nextCarClick_ = b->onClick.subscribe([this] { SetNextCar(); });
            if (auto* b = ui->RestartSceneButton.get())
                restartClick_ = b->onClick.subscribe([this] { RestartScene(); });
        }

    // Empty references go first, so a list of nothing but missing markers still falls back to the
    // tagged objects.
    StartPositions.erase(std::remove(StartPositions.begin(), StartPositions.end(), nullptr),
                         StartPositions.end());
    if (StartPositions.empty())
        for (engine::GameObject* o : w.findObjectsWithTag("Respawn"))
            StartPositions.emplace_back(&o->transform());

    AllCars.erase(std::remove(AllCars.begin(), AllCars.end(), nullptr), AllCars.end());

    for (VehicleController* v : w.findObjectsOfType<VehicleController>())
        allVehicles_.emplace_back(v);
    // Cars listed in the scene data keep their places at the front and the rest are appended, so a
    // stored index still means the same listed car.
    for (CarController* c : w.findObjectsOfType<CarController>())
        if (indexOf(AllCars, c) < 0) AllCars.emplace_back(c);

    GameBalance::GameSettings* game = B::GameSettings();
    if (!AllCars.empty()) {
        if (!playerCar1_) {
            // At most ten cars take part in the choice: 14 cars give 9 here, 3 cars give 2. Cars
            // beyond that index are not hidden.
            const int last = std::min(9, static_cast<int>(AllCars.size()) - 1);
            const int chosen = ChosenCar(last);
            for (int k = 0; k <= last; ++k) {
                if (k == chosen)
                    playerCar1_ = AllCars[static_cast<size_t>(k)];
                else
                    OtherExtentions::SetActive(AllCars[static_cast<size_t>(k)].get(), false);
            }
        }
    } else if (game) {
        // For a level without cars: the first template that is a car gets spawned, and the loop
        // ends there even if spawning fails.
        for (const auto& prefab : game->AvailableVehicles) {
            const CarController* templ = prefab.get<CarController>();
            if (!templ) continue;
            engine::GameObject* spawned =
                StartPositions.empty()
                    ? w.instantiate(templ->gameObject())
                    : w.instantiate(templ->gameObject(), StartPositions.front()->position(),
                                    StartPositions.front()->rotation());
            if (CarController* car = spawned ? spawned->getComponent<CarController>() : nullptr) {
                playerCar1_ = car;
                // The lists were filled before this car existed, so it is added by hand and gets
                // its template in the loop below.
                allVehicles_.emplace_back(car);
                AllCars.emplace_back(car);
            }
            break;
        }
    }

    // Pushes exactly one entry per vehicle, even for an empty reference, which keeps the two lists
    // aligned. Templates are matched by VehicleName and the first match wins.
    for (const auto& v : allVehicles_) {
        engine::Ref<VehicleController> source;
        if (game && v)
            for (const auto& prefab : game->AvailableVehicles)
                if (VehicleController* t = prefab.get<VehicleController>();
                    t && t->VehicleName == v->VehicleName) {
                    source = t;
                    break;
                }
        // Without a template of its own a vehicle comes back as a copy of itself.
        vehiclePrefabs_.push_back(source ? source : v);
    }

    UpdateSelectedCars();
    DisplaySettings::of(w).setKeepScreenOn(true);
}

// `last` is the highest valid index. With last = 2 a stored 1 is used, while 7 or -1 is logged and
// becomes 0; the stored value itself is not rewritten.
int GameController::ChosenCar(int last) const {
    const int chosen = engine::Prefs::GetInt("Current_Car", 0);
    if (chosen >= 0 && chosen <= last) return chosen;
    engine::Log::error(
        "[GameController] Current_Car {0} is not one of this level's cars (0 to {1}); "
        "car 0 is used",
        chosen, last);
    return 0;
}

void GameController::onFrame() {
    engine::Input& input = engine::Input::of(*world());
    if (input.getKeyDown(engine::Key::F2)) TryResetCar();
    if (input.getKeyDown(engine::Key::F3)) RestartScene();
    if (input.getKeyDown(engine::Key::N)) SetNextCar();
    if (input.getKeyDown(engine::Key::KeypadPlus)) ChangeTimeScale(0.1f);
    if (input.getKeyDown(engine::Key::KeypadMinus)) ChangeTimeScale(-0.1f);
}

void GameController::onRemoved() {
    // The UI is looked up again here, as it may be gone before this controller is.
    if (MobileUI* ui = MobileUI::Instance()) {
        if (auto* b = ui->SelectNextCarButton.get()) b->onClick.unsubscribe(nextCarClick_);
        if (auto* b = ui->RestartSceneButton.get()) b->onClick.unsubscribe(restartClick_);
    }
}

// Returns the rig to keep: the given one when it already serves `car`, else a new one from the
// platform's template, or null when none can be made. The caller has to store the result, since
// the rig passed in may have been destroyed.
InitializePlayer* GameController::UpdateSelectedCar(InitializePlayer* player, CarController* car) {
    engine::World& w = *world();
    GameBalance::ResourcesSettings* res = B::ResourcesSettings();
    const engine::GameObject* templ = nullptr;
    if (res)
        templ = (IsMobilePlatform(w) ? res->PlayerControllerPrefab_ForMobile
                                     : res->PlayerControllerPrefab)
                    .object.get();
    // A rig is not moved to another car but replaced. A respawned car is a new object, so it takes
    // this path too.
    if (player && player->Car() != car) {
        w.destroy(&player->gameObject());
        player = nullptr;
    }
    if (!player) {
        if (!templ) {
            engine::Log::error("[GameController] No player controller template in the settings");
            return nullptr;
        }
        engine::GameObject* spawned = w.instantiate(*templ);
        player = spawned ? spawned->getComponent<InitializePlayer>() : nullptr;
        if (!player) {
            engine::Log::error(
                "[GameController] Player controller template without PlayerController");
            // Nothing else holds this object, so it would stay in the world unused.
            if (spawned) w.destroy(spawned);
            return nullptr;
        }
    }
    // Runs for a reused rig as well. With a null car it returns false, and the rig stays unbound
    // and is not renamed.
    if (player->Initialize(car)) {
        const std::string& carName = car->gameObject().name();
        player->gameObject().setName(fmt::format("PlayerController_{0}", carName));
        engine::Log::info("Player for {0} is initialized", carName);
    }
    if (car) {
        // The sound is heard from the player's car. One driven earlier still has its listener,
        // switched off by SetNextCar, so it is reused and switched on again.
        auto* listener = car->gameObject().getComponent<engine::AudioListener>();
        if (!listener) listener = car->gameObject().addComponent<engine::AudioListener>();
        listener->setEnabled(true);
    }
    return player;
}

void GameController::UpdateSelectedCars() {
    player1_ = UpdateSelectedCar(player1_.get(), playerCar1_.get());
}

void GameController::SetNextCar() {
    // The old car stops listening before the next one starts. If the list holds just this car,
    // UpdateSelectedCar switches it back on.
    if (CarController* car = playerCar1_.get())
        if (auto* listener = car->gameObject().getComponent<engine::AudioListener>())
            listener->setEnabled(false);
    // An empty list has nothing to switch to.
    if (AllCars.empty()) return;
    // Steps one on and wraps round: of three cars, index 2 leads to 3, which becomes 0. A current
    // car missing from the list counts as -1, so the step lands on 0.
    const int at = indexOf(AllCars, playerCar1_.get());
    const int n =
        MathExtentions::Repeat(playerCar1_ ? at + 1 : 1, 0, static_cast<int>(AllCars.size()) - 1);
    playerCar1_ = AllCars[static_cast<size_t>(n)];
    // A car hidden at the start wakes when it is handed over.
    if (CarController* car = playerCar1_.get()) car->gameObject().setActive(true);
    UpdateSelectedCars();
}

// Swaps the player's car for a fresh copy in the same place. Whatever can fail is checked before
// the old car is destroyed, so a failed respawn leaves the player with it.
void GameController::TryResetCar() {
    engine::World& w = *world();
    engine::Vec3 p{0, 0, 0};
    engine::Quat r = engine::rot::identity;
    // This pose is used when the player's car no longer exists; a living car's own pose replaces
    // it below.
    if (!StartPositions.empty() && StartPositions.front()) {
        p = StartPositions.front()->position();
        r = StartPositions.front()->rotation();
    }
    CarController* fresh = nullptr;
    if (CarController* old = playerCar1_.get()) {
        p = old->transform().position();
        r = old->transform().rotation();
        // The cast gives both arguments the same element type, without which the template could
        // not be deduced.
        const int i = indexOf(allVehicles_, static_cast<VehicleController*>(old));
        // A car that was hidden at the start has no template to come back from.
        if (i < 0) return;
        VehicleController* source = vehiclePrefabs_[static_cast<size_t>(i)].get();
        engine::GameObject* spawned = source ? w.instantiate(source->gameObject()) : nullptr;
        fresh = spawned ? spawned->getComponent<CarController>() : nullptr;
        if (!fresh) {
            if (spawned) w.destroy(spawned);
            return;
        }
        // The new car takes the old one's slot in both lists, which keeps the index into
        // vehiclePrefabs_ and the switching order valid.
        allVehicles_[static_cast<size_t>(i)] = fresh;
        if (int c = indexOf(AllCars, old); c >= 0) AllCars[static_cast<size_t>(c)] = fresh;
        w.destroy(&old->gameObject());
    } else {
        // Without an old car there is no index to look up, so the first template that is a car
        // serves. The list can also hold vehicles that are not cars, hence the cast.
        for (const auto& v : vehiclePrefabs_) {
            auto* templ = dynamic_cast<CarController*>(v.get());
            if (!templ) continue;
            engine::GameObject* spawned = w.instantiate(templ->gameObject());
            fresh = spawned ? spawned->getComponent<CarController>() : nullptr;
            break;
        }
        if (!fresh) return;
    }
    playerCar1_ = fresh;
    // A copy of a hidden template or car would be hidden and frozen too.
    fresh->gameObject().setActive(true);
    // Lifted by 2 along the world's up: a car lost at height 1.5 comes back at 3.5, with its
    // rotation unchanged.
    fresh->transform().setPositionAndRotation(p + engine::vec::up * 2.0f, r);
    UpdateSelectedCars();
}

void GameController::ChangeTimeScale(float delta) {
    engine::World& w = *world();
    // Kept to tenths, so steps add up to 0.8 and not 0.79999995.
    const float s =
        std::round(MathExtentions::Clamp(w.time().timeScale + delta, 0.1f, 2.0f) * 10) / 10;
    w.setTimeScale(s);
    ShowTimeScale(s);
}

void GameController::ShowTimeScale(float scale) {
    engine::UIText* label = TimeScaleText.get();
    if (!label) return;
    const bool show = !engine::mathf::approximately(1.0f, scale);
    label->gameObject().setActive(show);
    if (show) label->setText(fmt::format("Time scale: {0}", std::round(scale * 10) / 10));
}

void GameController::RestartScene() {
    engine::World& w = *world();
    w.scenes().load(w.scenes().activeIndex());
}

void GameController::reflect(engine::Reflector& r) {
    Singleton<GameController>::reflect(r);
    r("TimeScaleText", TimeScaleText);
    r("StartPositions", StartPositions);
    r("AllCars", AllCars);
}

}  // namespace Torvek
