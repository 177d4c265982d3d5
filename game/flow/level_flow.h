#pragma once
// Small pieces the level-end screens share: panel switching that skips
// missing objects, the player test, the HUD pass over the player-car slots,
// and the choice of the scene to load next.

#include "engine/core/object.h"

#include <string_view>

namespace engine {
class GameObject;
class World;
}  // namespace engine

struct LevelFlow {
    static constexpr int kMenuScene = 0;
    static constexpr int kFirstLevel = 1;
    static constexpr int kLastLevel = 10;

    /// Activates or deactivates the object; an unset or destroyed one is skipped.
    static void SetActive(const engine::Ref<engine::GameObject>& object, bool active);

    /// The object or one of its ancestors carries the tag "Player" (a car's
    /// colliders sit on its children) or is the game controller's player car.
    static bool IsPlayer(const engine::GameObject& object);

    /// The player's car: the game controller's, else the object tagged "Player".
    static engine::GameObject* PlayerCarObject(engine::World& world);

    /// Levels are played in order and after the last comes the first.
    static int NextLevelIndex(int current);

    /// Hides the HUD "PlayerController_Car_i/GamePanelUI" and the car "Car_i"
    /// of every slot below n whose HUD is active; with `logAs` set, writes the
    /// game-over screen's log lines as it goes.
    static void HidePlayerSlots(engine::World& world, int n, bool gameOverLog = false);

    /// Deactivates every active "PlayerController_Car_i" below n.
    static void HidePlayerControllers(engine::World& world, int n);

    /// The scene to load for `wanted`: itself when it has content; else the
    /// menu, so a level that is not made yet never strands the player; -1
    /// when neither can load (the current scene then stays).
    static int LoadableScene(engine::World& world, int wanted, std::string_view who);
};
