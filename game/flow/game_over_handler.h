#pragma once
// The leaner game-over screen: the scene opens it through Game_Over (a
// hazard volume wired to it, for instance). It takes the player's car away
// and offers skip (progress, next level), a claim offer then a reload
// (Yes_btn, claim_panel, Loose), or the next level without progress
// (No_btn, Loss_Me). It has no way home.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_manager.h"

#include <memory>
#include <vector>

namespace engine {
class GameObject;
class UIProgressBar;
}  // namespace engine

class Game_over_handler : public engine::Component {
public:
    static constexpr float kOfferScale = 0.6f;  ///< the offered car is shown at this size

    /// The scene's request for the screen (1 = open it at the next frame).
    static int& Gameover_var(engine::World& world);

    int checked_var = 0;
    engine::Ref<engine::GameObject> Loading_panel;
    engine::Ref<engine::UIProgressBar> Loading_bar;  ///< shown, not driven
    std::shared_ptr<const engine::SceneLoad> async;
    engine::Ref<engine::GameObject> Gameover_panel, Skip_retry_panel;
    engine::Ref<engine::GameObject> vehicle_available_panel, vehicle_unlock_panel;
    std::vector<engine::Ref<engine::GameObject>> Vehicle_Claim;
    engine::Ref<engine::GameObject> Car_claim_position;
    engine::Ref<engine::GameObject> Particle_1, Particle_2, Particle_3;
    engine::Ref<engine::GameObject> After_Finish_camera_1, After_Finish_camera_2;
    engine::Ref<engine::GameObject> ControlPanel;
    int Unlocked_car_counter = 0;
    int j = 0;

    void onFirstFrame() override;
    void onFrame() override;
    void reflect(engine::Reflector& r) override;

    void Game_Over();
    void Yes_btn();
    void Show_vehicle_available_panel();
    void claim_panel();
    void Loose();
    void Skip_level();
    void No_btn();
    void Loss_Me();
    void Retry() {}

    engine::GameObject* OfferedCar() const { return offered_.get(); }

private:
    engine::Routine LoadLevelGame(float waitTime, bool sameScene, float loadDelay);
    bool Leave();
    int carCount() const { return static_cast<int>(Vehicle_Claim.size()); }

    bool leaving_ = false;
    engine::Ref<engine::GameObject> offered_;
};
