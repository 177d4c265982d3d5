/*
 * Runs the game-over screen from a request to the next scene load. onFrame serves a pending
 * request once through Game_Over, which removes the car and shows the retry and skip choices.
 * Yes_btn leads to a car offer, which claim_panel accepts; the other exits skip the claim. All
 * exits shown pass through Leave, directly or through No_btn, so one of them wins, and end in
 * LoadLevelGame.
 */
#include "game/flow/game_over_handler.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/ui/ui_progress_bar.h"
#include "game/flow/car_claim.h"
#include "game/flow/flow_requests.h"
#include "game/flow/level_flow.h"
#include "game/flow/progress_store.h"

namespace {
// Seconds before the loading panel appears, then seconds until the load starts: 2.1 in all for a
// reload, 1.4 for the next level.
constexpr float kReloadWait = 2.0f, kReloadDelay = 0.1f;
constexpr float kNextWait = 1.0f, kNextDelay = 0.4f;
}  // namespace

int& Game_over_handler::Gameover_var(engine::World& world) {
    return FlowRequests::of(world).Gameover_var;
}

void Game_over_handler::reflect(engine::Reflector& r) {
    r("Loading_panel", Loading_panel)("Loading_bar", Loading_bar);
    r("Gameover_panel", Gameover_panel)("Skip_retry_panel", Skip_retry_panel);
    r("vehicle_available_panel", vehicle_available_panel);
    r("vehicle_unlock_panel", vehicle_unlock_panel)("Vehicle_Claim", Vehicle_Claim);
    r("Car_claim_position", Car_claim_position)("Particle_1", Particle_1);
    r("Particle_2", Particle_2)("Particle_3", Particle_3);
    r("After_Finish_camera_1", After_Finish_camera_1);
    r("After_Finish_camera_2", After_Finish_camera_2)("ControlPanel", ControlPanel);
}

void Game_over_handler::onFirstFrame() {
    // The request lives in the world, not in this component, so one left from before this scene's
    // first frame is dropped.
    Gameover_var(*world()) = 0;
}

void Game_over_handler::onFrame() {
    int& request = Gameover_var(*world());
    if (request == 1 && checked_var == 0) {
        // Cleared before it is served, so the same request is not seen again on the next frame.
        request = 0;
        Game_Over();
    }
}

void Game_over_handler::Game_Over() {
    // Once per scene load, however many hazards the car touches.
    if (checked_var == 1) return;
    checked_var = 1;
    engine::World& w = *world();
    // A scene without a player car still gets the screen.
    if (engine::GameObject* car = LevelFlow::PlayerCarObject(w)) w.destroy(car);
    LevelFlow::SetActive(Gameover_panel, true);
    LevelFlow::SetActive(Skip_retry_panel, true);
    LevelFlow::SetActive(After_Finish_camera_1, true);
    LevelFlow::SetActive(Particle_1, true);
    LevelFlow::SetActive(ControlPanel, false);
    engine::Log::info("[Game_over_handler] Game over in level {0}", w.scenes().activeIndex());
}

void Game_over_handler::Yes_btn() {
    Show_vehicle_available_panel();
}

void Game_over_handler::Show_vehicle_available_panel() {
    LevelFlow::SetActive(After_Finish_camera_1, false);
    LevelFlow::SetActive(After_Finish_camera_2, true);
    LevelFlow::SetActive(Car_claim_position, true);
    LevelFlow::SetActive(vehicle_available_panel, true);
    LevelFlow::SetActive(Particle_1, false);
    LevelFlow::SetActive(Particle_2, true);
    LevelFlow::SetActive(Skip_retry_panel, false);
    const CarClaim::Offer offer = CarClaim::Find(carCount());
    // The offer is kept in members because claim_panel uses j later. This method has to run before
    // a claim so that the car assigned is the one shown.
    j = offer.j;
    Unlocked_car_counter = offer.Unlocked_car_counter;
    // The copy is shown smaller; the template itself is shared and stays as authored.
    if (engine::GameObject* copy =
            CarClaim::Show(*world(), j, Vehicle_Claim, Car_claim_position.get(), offered_))
        copy->transform().setLocalScale({kOfferScale, kOfferScale, kOfferScale});
}

// Lets the first exit through and turns later ones away, so a double press cannot start two loads
// or record progress twice. LoadLevelGame opens it again if loading fails.
bool Game_over_handler::Leave() {
    if (leaving_) return false;
    leaving_ = true;
    return true;
}

void Game_over_handler::claim_panel() {
    if (!Leave()) return;
    LevelFlow::SetActive(vehicle_unlock_panel, true);
    LevelFlow::SetActive(Particle_3, true);
    LevelFlow::SetActive(vehicle_available_panel, false);
    // Passes the same car count that the offer was searched with.
    CarClaim::Assign(j, carCount());
    startRoutine(LoadLevelGame(kReloadWait, true, kReloadDelay));
}

void Game_over_handler::Loose() {
    if (!Leave()) return;
    startRoutine(LoadLevelGame(kReloadWait, true, kReloadDelay));
}

void Game_over_handler::Skip_level() {
    if (!Leave()) return;
    // Progress is recorded before the wait, while this level is still the active scene. No_btn
    // goes to the same next level without recording anything.
    ProgressStore::UpdateLevelProgress(world()->scenes().activeIndex());
    startRoutine(LoadLevelGame(kNextWait, false, kNextDelay));
}

void Game_over_handler::No_btn() {
    if (!Leave()) return;
    startRoutine(LoadLevelGame(kNextWait, false, kNextDelay));
}

void Game_over_handler::Loss_Me() {
    No_btn();
}

engine::Routine Game_over_handler::LoadLevelGame(float waitTime, bool sameScene, float loadDelay) {
    co_await engine::WaitSeconds{waitTime};
    LevelFlow::SetActive(Loading_panel, true);
    co_await engine::WaitSeconds{loadDelay};
    engine::World& w = *world();
    // Both waits are over by now, so the index is that of the scene active when the load begins.
    const int current = w.scenes().activeIndex();
    const int target = LevelFlow::LoadableScene(
        w, sameScene ? current : LevelFlow::NextLevelIndex(current), "Game_over_handler");
    // A negative target means there is no scene to load; the load is then not started and the
    // failure branch below runs.
    if (target >= 0) async = w.scenes().loadAsync(target);
    while (async && !async->done) co_await engine::NextFrame{};
    if (target < 0 || (async && async->failed)) {
        // With no new scene coming, the loading panel is taken down and the buttons work again.
        // checked_var stays set, so the game-over screen is not opened a second time.
        LevelFlow::SetActive(Loading_panel, false);
        leaving_ = false;
    }
}
