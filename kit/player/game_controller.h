#pragma once
// Decides which car the player drives in a level. At the first frame it
// gathers the scene's cars, keeps the one stored under "Current_Car" among
// the first ten and hides the other selectable ones, remembers for each
// vehicle the template it respawns from, and spawns the player rig bound to
// the chosen car. Afterwards it switches car (N), respawns the player's car
// (F2), reloads the level (F3) and changes the time scale (keypad + and −),
// from keys on desktop and from on-screen buttons on phones.

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "kit/core/singleton.h"

#include <vector>

namespace engine {
class Transform;
class UIText;
}  // namespace engine

namespace Torvek {

class CarController;
class InitializePlayer;
class VehicleController;

class GameController : public Singleton<GameController> {
public:
    engine::Ref<engine::UIText> TimeScaleText;  ///< shown while the time scale is not 1
    std::vector<engine::Ref<engine::Transform>> StartPositions;  ///< the first is used
    std::vector<engine::Ref<CarController>> AllCars;  ///< selectable cars first, garage order

    InitializePlayer* Player1() const { return player1_.get(); }
    CarController* PlayerCar1() const { return playerCar1_.get(); }
    const std::vector<engine::Ref<VehicleController>>& AllVehicles() const { return allVehicles_; }
    /// For each entry of AllVehicles, the template it respawns from.
    const std::vector<engine::Ref<VehicleController>>& VehiclePrefabs() const {
        return vehiclePrefabs_;
    }

    /// The platform is a handheld device.
    static bool IsMobilePlatform(engine::World& world) {
        return engine::Input::of(world).isMobilePlatform();
    }

    void SetNextCar();
    void TryResetCar();

    void onFirstFrame() override;
    void onFrame() override;
    void onRemoved() override;
    void reflect(engine::Reflector& r) override;

private:
    InitializePlayer* UpdateSelectedCar(InitializePlayer* player, CarController* car);
    void UpdateSelectedCars();
    void ChangeTimeScale(float delta);
    /// Shows the label while the scale is not 1, in tenths.
    void ShowTimeScale(float scale);
    void RestartScene();
    /// The stored car when the level has it, else car 0 (logged).
    int ChosenCar(int last) const;

    engine::Ref<InitializePlayer> player1_;
    engine::Ref<CarController> playerCar1_;
    std::vector<engine::Ref<VehicleController>> allVehicles_;
    std::vector<engine::Ref<VehicleController>> vehiclePrefabs_;
    engine::Subscription nextCarClick_, restartClick_;
};

}  // namespace Torvek
