#pragma once
// The game-over screen a hazard opens. The entry hides the controls and the
// car, shows the wrecked image, and 2 s later the choices:
//   skip   counts as progress and loads the next level
//   retry  offers a car to claim; claim or decline, then the level reloads
//   home   loads the menu
// The entry runs once per scene load, on the frame after the hazard request.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_manager.h"

#include <memory>
#include <vector>

namespace engine {
class GameObject;
class UIProgressBar;
class UIText;
}  // namespace engine

class gameover_script : public engine::Component {
public:
    /// The hazard request of this world (1 = a hazard was hit).
    static int& gameover_panel_var(engine::World& world);

    int checked_var = 0;
    engine::Ref<engine::GameObject> loadingScreen;
    engine::Ref<engine::UIProgressBar> loadingBar;
    std::shared_ptr<const engine::SceneLoad> async;
    std::vector<engine::Ref<engine::GameObject>> car_claim;
    engine::Ref<engine::GameObject> Wrecked_img, Skip_retry_panel, Yes_No_panel, Gameover_panel;
    engine::Ref<engine::GameObject> Car_Unlocked_panel, Car_Claim_panel, Car_claim_position;
    engine::Ref<engine::GameObject> particle_1, particle_4, particle_5;
    engine::Ref<engine::GameObject> Hide_controls;
    engine::Ref<engine::UIText> level_number;
    int Unlocked_car_counter = 0;
    int j = 0;
    engine::Ref<engine::GameObject> After_Finish_camera, After_Finish_camera_2;
    /// Names the offered car on the claim panel; optional.
    engine::Ref<engine::UIText> Claim_car_name;

    void onFirstFrame() override;
    void onFrame() override;
    void reflect(engine::Reflector& r) override;

    void Show_particles();
    void Skip_level();
    void Retry();
    void Show_Claim_cars();
    void Claim_car();
    void Lose_it();
    void Restart();
    void Home();

    engine::Routine LoadLevelGame(float waitTime);
    engine::Routine LoadLevelAsync();
    engine::Routine Retry_LoadLevelGame(float waittime);
    engine::Routine Retry_LoadLevelAsync();
    engine::Routine Home_LoadLevelGame(float waitTime);
    engine::Routine Home_LoadLevelAsync();

    engine::GameObject* OfferedCar() const { return offered_.get(); }

private:
    void GameOver();
    engine::Routine SkipLoadLevelGame(float waittime);
    engine::Routine SkipLoadLevelAsync();
    engine::Routine LoadScene(int index, float wait);
    bool Leave();
    int carCount() const { return static_cast<int>(car_claim.size()); }

    bool leaving_ = false;
    engine::Ref<engine::GameObject> offered_;
};
