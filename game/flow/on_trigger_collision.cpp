/*
 * Ends a level: one accepted contact or volume entry starts a chain of timed steps that leads to
 * the next scene. Finish schedules Show_Particles, which schedules Show_Victory_panel, which
 * schedules Show_Coin_panel; there the chain rests until Call_Claim_cars is called.
 * Show_Claim_cars then stores the offer in j, and Claim_car or LossIt starts the loading routine.
 * Flags keep the steps from repeating: finished_ admits one finish, leaving_ one way out and
 * toldNoTrailer_ one log line.
 */
#include "game/flow/on_trigger_collision.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/ui/ui_text.h"
#include "game/ads/google_admob_controller.h"
#include "game/flow/car_claim.h"
#include "game/flow/level_flow.h"
#include "game/flow/progress_store.h"
#include "game/flow/race_tracker.h"
#include "kit/vehicle/car_controller.h"

namespace {
constexpr float kParticlesDelay = 2.0f;     ///< s from the contact to the victory image
constexpr float kVictoryPanelDelay = 1.0f;  ///< s
constexpr float kCoinPanelDelay = 0.01f;    ///< s
constexpr float kClaimOfferDelay = 2.0f;    ///< s from the coin control to the offer
constexpr float kLeaveDelay = 2.0f;         ///< s from claim or decline to the loading screen
constexpr float kLoadDelay = 0.6f;          ///< s of loading screen before the load starts
// Progress that a finished, unfailed load must also have reached before LoadLevelAsync stops
// waiting.
constexpr float kLoadDoneProgress = 0.9f;
}  // namespace

void On_trigger_collision::reflect(engine::Reflector& r) {
    r("NeedsTrailer", NeedsTrailer);
    r("loadingScreen", loadingScreen)("car_Claim", car_Claim)("Complete_Panel", Complete_Panel);
    r("Victory_Img", Victory_Img)("Coin_panel", Coin_panel)("Total_Coin_panel", Total_Coin_panel);
    r("Car_Claim_panel", Car_Claim_panel)("Car_Unlocked_panel", Car_Unlocked_panel);
    r("Controls_Panel", Controls_Panel)("Coin_position", Coin_position);
    r("Car_claim_position", Car_claim_position)("Particle_1", Particle_1);
    r("Particle_2", Particle_2)("Particle_3", Particle_3)("Particle_4", Particle_4);
    r("Particle_5", Particle_5)("level_sound", level_sound);
    r("After_Finish_camera", After_Finish_camera)("After_Finish_camera_2", After_Finish_camera_2);
    r("Claps_sound", Claps_sound)("Result_text", Result_text)("Claim_car_name", Claim_car_name);
}

void On_trigger_collision::onFirstFrame() {
    LevelFlow::SetActive(Complete_Panel, false);
}

void On_trigger_collision::onContactBegan(const engine::Collision& collision) {
    if (collision.gameObject) Finish(*collision.gameObject);
}

void On_trigger_collision::onVolumeEntered(engine::Collider& other) {
    Finish(other.gameObject());
}

void On_trigger_collision::Finish(engine::GameObject& other) {
    // This flag closes the finish even where the object has no BoxCollider to switch off below, or
    // where a second contact arrives in the same step.
    if (finished_ || !LevelFlow::IsPlayer(other)) return;
    if (NeedsTrailer) {
        // Looked up through the parents, so an object below the car in the hierarchy still leads
        // to its controller.
        auto* car = other.getComponentInParent<Torvek::CarController>();
        if (!car || !car->ConnectedTrailer()) {
            if (!toldNoTrailer_)
                engine::Log::info("[On_trigger_collision] {0} came without its trailer",
                                  other.name());
            // finished_ is still false here, so the car can come back with a trailer and finish;
            // only the log line is limited to one.
            toldNoTrailer_ = true;
            return;
        }
    }
    finished_ = true;
    // Once per scene load: the car's other colliders and a later lap find it closed.
    if (auto* box = gameObject().getComponent<engine::BoxCollider>()) box->setEnabled(false);
    engine::World& w = *world();
    // Stored at the contact rather than after the screens, so a Restart during them does not lose
    // the finished level.
    ProgressStore::UpdateLevelProgress(w.scenes().activeIndex());
    engine::Log::info("[On_trigger_collision] {0} finished level {1}", other.name(),
                      w.scenes().activeIndex());
    // Steps are scheduled by name: a renamed method needs its string changed here and in its
    // registration. Counted from the contact, the three steps fall at 2 s, 3 s and 3.01 s.
    invoke("Show_Particles", kParticlesDelay);
    LevelFlow::SetActive(Controls_Panel, false);
    LevelFlow::HidePlayerSlots(w, carCount());
    // Switched on in the pass over the player-car slots: a level without
    // claimable cars has none.
    if (carCount() > 0) {
        LevelFlow::SetActive(Particle_5, true);
        LevelFlow::SetActive(Claps_sound, true);
    }
}

void On_trigger_collision::Show_Particles() {
    LevelFlow::HidePlayerControllers(*world(), carCount());
    Call_Interstitial();
    LevelFlow::SetActive(Complete_Panel, true);
    LevelFlow::SetActive(Victory_Img, true);
    LevelFlow::SetActive(level_sound, false);
    LevelFlow::SetActive(Particle_1, true);
    LevelFlow::SetActive(Particle_2, true);
    invoke("Show_Victory_panel", kVictoryPanelDelay);
}

void On_trigger_collision::Show_Victory_panel() {
    LevelFlow::HidePlayerControllers(*world(), carCount());
    LevelFlow::SetActive(After_Finish_camera, true);
    LevelFlow::SetActive(Total_Coin_panel, true);
    LevelFlow::SetActive(Complete_Panel, true);
    LevelFlow::SetActive(Victory_Img, false);
    ShowResult();
    invoke("Show_Coin_panel", kCoinPanelDelay);
}

void On_trigger_collision::ShowResult() {
    engine::UIText* text = Result_text.get();
    const RaceTracker* race = world()->findObjectOfType<RaceTracker>(true);
    // Without a label or a tracker the panel still appears, with its text left as it was.
    if (text && race) text->setText(race->ResultText());
}

void On_trigger_collision::Show_Coin_panel() {
    LevelFlow::SetActive(Particle_1, false);
    LevelFlow::SetActive(Particle_2, false);
    LevelFlow::SetActive(Coin_position, true);
    LevelFlow::SetActive(Particle_3, true);
    LevelFlow::SetActive(Victory_Img, false);
    LevelFlow::SetActive(Coin_panel, true);
}

void On_trigger_collision::Call_Claim_cars() {
    invoke("Show_Claim_cars", kClaimOfferDelay);
}

void On_trigger_collision::Show_Claim_cars() {
    LevelFlow::SetActive(After_Finish_camera, false);
    LevelFlow::SetActive(After_Finish_camera_2, true);
    LevelFlow::SetActive(Particle_3, false);
    LevelFlow::SetActive(Particle_4, true);
    LevelFlow::SetActive(Car_claim_position, true);
    LevelFlow::SetActive(Coin_panel, false);
    LevelFlow::SetActive(Car_Claim_panel, true);

    const CarClaim::Offer offer = CarClaim::Find(carCount());
    // Claim_car assigns whatever j holds, so the offer has to be stored here before the claim
    // panel's control is used.
    j = offer.j;
    Unlocked_car_counter = offer.Unlocked_car_counter;
    std::string name;
    // The label is rewritten only when Show reports success; otherwise it keeps its earlier text.
    if (CarClaim::Show(*world(), j, car_Claim, Car_claim_position.get(), offered_, &name))
        if (engine::UIText* label = Claim_car_name.get()) label->setText(name);
}

void On_trigger_collision::Claim_car() {
    if (leaving_) return;
    // Shared with LossIt and set first: during the 2 s wait a second press, on either control,
    // neither assigns a car again nor starts a second load.
    leaving_ = true;
    LevelFlow::SetActive(Car_Claim_panel, false);
    LevelFlow::SetActive(Car_Unlocked_panel, true);
    LevelFlow::SetActive(Particle_5, true);
    Call_Interstitial();
    CarClaim::Assign(j, carCount());
    startRoutine(LoadLevelGame(kLeaveDelay));
}

void On_trigger_collision::LossIt() {
    if (leaving_) return;
    leaving_ = true;
    // Declining skips the assignment, the unlocked panel and the interstitial, but leaves by the
    // same routine after the same delay.
    startRoutine(LoadLevelGame(kLeaveDelay));
}

void On_trigger_collision::Restart() {
    engine::World& w = *world();
    // Reloads the running scene by its own index; the progress stored at the finish stays.
    w.scenes().load(w.scenes().activeIndex());
}

void On_trigger_collision::Call_Interstitial() {
    // Sets the ad controller's counter and returns at once, so the screens do not wait here.
    GoogleAdMobController::adcounter(*world()) = 1;
}

engine::Routine On_trigger_collision::LoadLevelGame(float waitTime) {
    co_await engine::WaitSeconds{waitTime};
    LevelFlow::SetActive(loadingScreen, true);
    co_await LoadLevelAsync();
}

engine::Routine On_trigger_collision::LoadLevelAsync() {
    co_await engine::WaitSeconds{kLoadDelay};
    engine::World& w = *world();
    // A negative result means there is no scene to load: the loading screen goes and the routine
    // ends before async is touched.
    const int target = LevelFlow::LoadableScene(
        w, LevelFlow::NextLevelIndex(w.scenes().activeIndex()), "On_trigger_collision");
    if (target < 0) {
        LevelFlow::SetActive(loadingScreen, false);
        co_return;
    }
    async = w.scenes().loadAsync(target);
    // The wait ends once the load is done and has either failed or reached 0.9. A load that fails
    // at 0.4 therefore gets out of the loop, while one reported done at 0.4 without failing is
    // polled again next frame.
    while (!async->done || (!async->failed && async->progress < kLoadDoneProgress))
        co_await engine::NextFrame{};
    // A load that failed leaves this scene running: take the loading screen
    // away rather than show it for ever.
    if (async->failed) LevelFlow::SetActive(loadingScreen, false);
}
