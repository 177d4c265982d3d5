/*
 * Stateless helpers for ending a level: they find and hide the player's car by reference, tag or
 * object name, and choose which scene index to load. Missing objects are skipped, so a scene need
 * not contain every slot. Callers pass the slot count and must handle a negative scene index.
 */
#include "game/flow/level_flow.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "kit/player/game_controller.h"
#include "kit/vehicle/car_controller.h"

#include <fmt/format.h>

void LevelFlow::SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.get()) o->setActive(active);
}

bool LevelFlow::IsPlayer(const engine::GameObject& object) {
    // A car put back on its wheels is a fresh copy of its template, which
    // carries no tag: the game controller's player car counts as well.
    const Torvek::GameController* game = Torvek::GameController::Instance();
    const Torvek::CarController* playerCar = game ? game->PlayerCar1() : nullptr;
    // Starts at the touched object and climbs to the root, so a hit on a wheel collider below the
    // car still finds the car above it.
    for (const engine::Transform* t = &object.transform(); t; t = t->parent()) {
        const engine::GameObject& o = t->gameObject();
        if (o.compareTag("Player")) return true;
        if (playerCar && &playerCar->gameObject() == &o) return true;
    }
    return false;
}

engine::GameObject* LevelFlow::PlayerCarObject(engine::World& world) {
    // The controller's car comes first since a replaced car may carry no tag; the tag search
    // serves when there is no controller or it has no car.
    if (const Torvek::GameController* game = Torvek::GameController::Instance())
        if (Torvek::CarController* car = game->PlayerCar1()) return &car->gameObject();
    return world.findWithTag("Player");
}

int LevelFlow::NextLevelIndex(int current) {
    // Level 3 leads to 4 and level 10 back to 1; the menu's index 0 gives 1.
    return current == kLastLevel ? kFirstLevel : current + 1;
}

void LevelFlow::HidePlayerSlots(engine::World& world, int n, bool gameOverLog) {
    for (int i = 0; i < n; ++i) {
        if (gameOverLog) {
            engine::Log::info("car_Claim{0}", n);
            engine::Log::info("car_Claim----i==={0}", i);
        }
        engine::GameObject* hud =
            world.find(fmt::format("PlayerController_Car_{0}/GamePanelUI", i));
        // The HUD decides for the whole slot: when its path is not found, Car_i is left as it is.
        if (!hud) continue;
        if (gameOverLog) engine::Log::info("car_Claim----i==={0}", i);
        hud->setActive(false);
        if (engine::GameObject* car = world.find(fmt::format("Car_{0}", i))) car->setActive(false);
    }
}

void LevelFlow::HidePlayerControllers(engine::World& world, int n) {
    for (int i = 0; i < n; ++i)
        if (engine::GameObject* c = world.find(fmt::format("PlayerController_Car_{0}", i)))
            c->setActive(false);
}

int LevelFlow::LoadableScene(engine::World& world, int wanted, std::string_view who) {
    engine::SceneManager& scenes = world.scenes();
    // If level 4 is wanted but unavailable, the result is 0 when the menu is available and -1 when
    // it is not.
    if (scenes.available(wanted)) return wanted;
    if (scenes.available(kMenuScene)) {
        engine::Log::error("[{0}] Scene {1} is not made yet; going to the menu", who, wanted);
        return kMenuScene;
    }
    engine::Log::error("[{0}] Scene {1} is not made yet and there is no menu to go to", who,
                       wanted);
    return -1;
}
