#pragma once
// The finish line of a level. When the player's car crosses it the level is
// recorded as done and the level ends as a sequence of screens:
//
//   contact      progress update, controls and the car's HUD hidden
//   +2 s         victory image, level music off, first celebration effects
//   +1 s         victory panel with the finishing position and time
//   +0.01 s      coin panel; its control pays the coins and calls
//                Call_Claim_cars
//   +2 s         a car is offered (the claim rule of CarClaim)
//   claim/decline  +2 s the loading screen, +0.6 s the next level loads
//
// The car crosses a trigger volume rather than hitting a wall: a solid
// finish would crash every car that reaches it. A contact with a solid box
// starts the same sequence, for finishes built that way.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_manager.h"

#include <memory>
#include <vector>

namespace engine {
class GameObject;
class UIText;
}  // namespace engine

class On_trigger_collision : public engine::Component {
public:
    engine::Ref<engine::GameObject> loadingScreen;
    std::shared_ptr<const engine::SceneLoad> async;          ///< the running load of the next scene
    std::vector<engine::Ref<engine::GameObject>> car_Claim;  ///< display templates, by car index
    engine::Ref<engine::GameObject> Complete_Panel;
    engine::Ref<engine::GameObject> Victory_Img;
    engine::Ref<engine::GameObject> Coin_panel;
    engine::Ref<engine::GameObject> Total_Coin_panel;
    engine::Ref<engine::GameObject> Car_Claim_panel;
    engine::Ref<engine::GameObject> Car_Unlocked_panel;
    engine::Ref<engine::GameObject> Controls_Panel;
    engine::Ref<engine::GameObject> Coin_position;
    engine::Ref<engine::GameObject> Car_claim_position;
    engine::Ref<engine::GameObject> Particle_1, Particle_2, Particle_3, Particle_4, Particle_5;
    engine::Ref<engine::GameObject> level_sound;
    engine::Ref<engine::GameObject> After_Finish_camera, After_Finish_camera_2;
    engine::Ref<engine::GameObject> Claps_sound;
    int j = 0;                     ///< the offered car
    int Unlocked_car_counter = 0;  ///< owned cars counted by the last claim pass
    int i = 0;

    /// Shows "1st of 4 · 1:02.35" on the victory panel; optional.
    engine::Ref<engine::UIText> Result_text;
    /// Names the offered car on the claim panel; optional.
    engine::Ref<engine::UIText> Claim_car_name;
    /// A delivery: the finish counts only while the player's car tows a trailer.
    bool NeedsTrailer = false;

    void onFirstFrame() override;
    void onContactBegan(const engine::Collision& collision) override;
    void onVolumeEntered(engine::Collider& other) override;
    void reflect(engine::Reflector& r) override;

    void Show_Particles();
    void Show_Victory_panel();
    void Show_Coin_panel();
    void Call_Claim_cars();
    void Show_Claim_cars();
    void Claim_car();
    void LossIt();
    void Restart();
    void Call_Interstitial();

    engine::Routine LoadLevelGame(float waitTime);
    engine::Routine LoadLevelAsync();

    /// The finish has fired in this scene.
    bool Finished() const { return finished_; }
    /// The copy of the offered car on the stand, while it is shown.
    engine::GameObject* OfferedCar() const { return offered_.get(); }

private:
    void Finish(engine::GameObject& other);
    void ShowResult();
    int carCount() const { return static_cast<int>(car_Claim.size()); }

    bool finished_ = false;
    bool toldNoTrailer_ = false;
    bool leaving_ = false;  ///< a claim or decline is on its way to the next level
    engine::Ref<engine::GameObject> offered_;
};
